/*
 * Writes "STR " labels much as screen texts are written. The tagged layout has flags and colour as
 * items 500 and 501, one fixed record per label in item 502, and all text bytes in the writer's
 * encoding as a pool in item 503. The legacy layout writes flags, colour and label count, then
 * each record followed by its own code-page bytes.
 */
#include "SceneRecordsSTR.h"

#include "SceneRecordsGLDC.h"

namespace scenewriter {

void LabelRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    tagged.Value(500, flags);
    tagged.Value(501, color);
    ByteSink records;
    std::string pool;
    ByteSink legacy;
    legacy.I32(flags).U32(color).I32(countWord.value_or(static_cast<int32_t>(labels.size())));
    for (const Label& label : labels) {
        int32_t count = 0;
        const std::string taggedBytes = EncodedText(label.text, label.multibyte, writer.Encoding(), count);
        // Three floats, twelve extra bytes and the length word make a 28-byte record.
        records.F32(label.pos[0]).F32(label.pos[1]).F32(label.pos[2]).Raw(label.extra.data(), 12);
        records.I32(label.lengthWord.value_or(count));
        pool += taggedBytes;

        int32_t legacyCount = 0;
        // Encoding 0: legacy labels are always code-page bytes.
        const std::string legacyBytes = EncodedText(label.text, label.multibyte, 0, legacyCount);
        legacy.F32(label.pos[0]).F32(label.pos[1]).F32(label.pos[2]).Raw(label.extra.data(), 12);
        legacy.I32(label.lengthWord.value_or(legacyCount)).Raw(legacyBytes.data(), legacyBytes.size());
    }
    tagged.Bytes(502, records);
    tagged.Item(503, pool.data(), pool.size());
    writer.Object("STR ", common, tagged, legacy);
}

}  // namespace scenewriter
