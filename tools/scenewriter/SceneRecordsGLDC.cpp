/*
 * Writes "GLDC" screen texts. EncodedText turns a text into bytes and a count for a given
 * encoding. Write calls it twice per text: once with the writer's encoding for the tagged layout,
 * whose fixed records (item 502) are followed by a pool of all text bytes (item 503), and once
 * with encoding 0 for the legacy layout, where each text's bytes follow its own record.
 */
#include "SceneRecordsGLDC.h"

namespace scenewriter {

std::string EncodedText(const std::u16string& text, const std::string& multibyte, int32_t encoding,
                        int32_t& count) {
    if (encoding == 1) {
        count = static_cast<int32_t>(text.size());
        // Raw code units in the machine's byte order; the count is in code units, half the byte
        // length.
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    }
    if (!multibyte.empty()) {
        count = static_cast<int32_t>(multibyte.size());
        return multibyte;
    }
    std::string bytes;
    for (char16_t c : text) {
        // Latin-1 narrowing, one byte per code unit: U+00E9 becomes 0xE9, and anything from U+0100
        // up becomes '?'.
        bytes.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    count = static_cast<int32_t>(bytes.size());
    return bytes;
}

void ScreenTextRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    if (matrix) {
        tagged.Item(500, matrix->data(), 16 * sizeof(double));
    }
    if (fixedWord) {
        tagged.Value(501, *fixedWord);
    }
    ByteSink records;
    std::string pool;
    ByteSink legacy;
    legacy.I32(static_cast<int32_t>(texts.size()));
    for (const Text& t : texts) {
        int32_t count = 0;
        const std::string taggedBytes = EncodedText(t.text, t.multibyte, writer.Encoding(), count);
        // Seven four-byte fields, so each tagged record is 28 bytes; the text bytes go to the
        // pool, not here.
        records.F32(t.x).F32(t.y).F32(t.z).F32(t.size).I32(t.flags).U32(t.color).I32(
            t.lengthWord.value_or(count));
        pool += taggedBytes;

        int32_t legacyCount = 0;
        // Encoding 0 here: the legacy layout always carries code-page bytes, whatever the writer's
        // encoding.
        const std::string legacyBytes = EncodedText(t.text, t.multibyte, 0, legacyCount);
        legacy.F32(t.x).F32(t.y).F32(t.z).F32(t.size).I32(t.flags).U32(t.color);
        legacy.I32(t.lengthWord.value_or(legacyCount)).Raw(legacyBytes.data(), legacyBytes.size());
    }
    // poolTail comes after the last text's bytes, and no length word counts it.
    pool += poolTail;
    tagged.Bytes(502, records);
    tagged.Item(503, pool.data(), pool.size());
    writer.Object("GLDC", common, tagged, legacy);
}

}  // namespace scenewriter
