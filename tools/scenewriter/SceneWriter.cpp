/*
 * Builds a scene file in memory and writes it to disk. Each record is a four-character tag, an
 * int32 payload length and the payload. The version given to the constructor picks the header and
 * the layout Object uses for every object record. Encoding must come before Tree, whose names it
 * decides. BeginCycle and EndCycle nest through a stack of open block positions, so each EndCycle
 * closes the most recent BeginCycle.
 */
#include "SceneWriter.h"

#include <algorithm>
#include <fstream>

namespace scenewriter {

CommonFields CommonFields::Of(int32_t id, int32_t fieldId) {
    CommonFields common;
    common.id = id;
    common.fieldId = fieldId;
    return common;
}

// Layer 2 and textured both set bit 4. Example: fixed on layer 1, not textured, gives 1 | 2 = 3.
int32_t CommonFields::LegacyFlags() const {
    int32_t flags = fixed ? 1 : 0;
    if (layer == 1) {
        flags |= 2;
    } else if (layer == 2) {
        flags |= 4;
    }
    if (textured) {
        flags |= 4;
    }
    return flags;
}

// Items go out in id order, 1 to 8, each as {id, size, data}. The matrix item is 128 bytes, and
// fixed and textured are one byte each.
ItemBlock CommonFields::TaggedItems() const {
    auto wanted = [this](int32_t itemId) {
        return onlyItems.empty() || std::find(onlyItems.begin(), onlyItems.end(), itemId) != onlyItems.end();
    };
    ItemBlock items;
    if (wanted(1))
        items.Value(1, id);
    if (wanted(2))
        items.Value(2, fieldId);
    if (wanted(3))
        items.Item(3, matrix, sizeof(matrix));
    if (wanted(4))
        items.Value(4, scale);
    if (wanted(5))
        items.Value(5, alpha);
    if (wanted(6))
        items.Value(6, static_cast<uint8_t>(fixed ? 1 : 0));
    if (wanted(7))
        items.Value(7, layer);
    if (wanted(8))
        items.Value(8, static_cast<uint8_t>(textured ? 1 : 0));
    return items;
}

SceneWriter::SceneWriter(int32_t version, int32_t date) : m_version(version) {
    // Version 1 also writes the header, but Tagged() is false for it, so its objects use the
    // legacy layout.
    if (version != 0) {
        m_sink.Tag("OSFF").I32(version).I32(date);
    }
}

SceneWriter& SceneWriter::Encoding(int32_t textEncoding) {
    m_encoding = textEncoding;
    ByteSink payload;
    // The payload has the shape of one tagged item: id 500, size 4, then the value.
    payload.I32(500).I32(4).I32(textEncoding);
    return Record("ENCD", payload);
}

SceneWriter& SceneWriter::Record(const char* tag, const ByteSink& payload) {
    m_sink.Tag(tag).I32(static_cast<int32_t>(payload.Size())).Append(payload);
    return *this;
}

SceneWriter& SceneWriter::Record(const char* tag, const std::vector<uint8_t>& payload) {
    m_sink.Tag(tag).I32(static_cast<int32_t>(payload.size())).Raw(payload.data(), payload.size());
    return *this;
}

ByteSink SceneWriter::TaggedPayload(const CommonFields& common, const ItemBlock& classItems) {
    const ItemBlock header = common.TaggedItems();
    ByteSink payload;
    // Example: with onlyItems {1} the header is 12 bytes (id, size, value), so the payload starts
    // 0, 12.
    payload.I32(0).I32(static_cast<int32_t>(header.Size())).Append(header.Sink()).Append(classItems.Sink());
    return payload;
}

ByteSink SceneWriter::LegacyPayload(const CommonFields& common, const ByteSink& fields) {
    ByteSink payload;
    // The block is 4 + 128 + 4 + 4 + 4 = 144 bytes; fieldId has no place in it.
    payload.I32(common.id).Raw(common.matrix, sizeof(common.matrix)).F32(common.scale).F32(common.alpha);
    payload.I32(common.LegacyFlags()).Append(fields);
    return payload;
}

SceneWriter& SceneWriter::Object(const char* tag, const CommonFields& common, const ItemBlock& tagged,
                                 const ByteSink& legacy) {
    // Only the payload for this version is built, but the caller must still supply both arguments.
    return Record(tag, Tagged() ? TaggedPayload(common, tagged) : LegacyPayload(common, legacy));
}

SceneWriter& SceneWriter::BeginCycle() {
    // The length word is not read by the viewer; it is patched to the block's full payload
    // (block-size word plus records) so that a reader skipping by length also works.
    m_sink.Tag("CYC ").I32(0);
    // The recorded position is that of the block-size word, four bytes after the length word.
    m_openCycles.push_back(m_sink.Size());
    m_sink.I32(0);
    return *this;
}

SceneWriter& SceneWriter::EndCycle() {
    // Calling this with no cycle open is undefined. Example: one 12-byte record inside gives
    // blockSize 12 and a length word of 16.
    const size_t blockSize = m_sink.Size() - (m_openCycles.back() + 4);
    return EndCycle(static_cast<int32_t>(blockSize + 4));
}

SceneWriter& SceneWriter::EndCycle(int32_t lengthWord) {
    const size_t sizeAt = m_openCycles.back();
    m_openCycles.pop_back();
    const size_t blockSize = m_sink.Size() - (sizeAt + 4);
    m_sink.PatchI32(sizeAt, static_cast<int32_t>(blockSize));
    // The length word sits just before the block-size word, which BeginCycle wrote straight after
    // it.
    m_sink.PatchI32(sizeAt - 4, lengthWord);
    return *this;
}

ByteSink CountedText(const std::u16string& text, int32_t encoding) {
    ByteSink out;
    // The count is in UTF-16 code units, not bytes. Example: "é€" writes 2, then 0xE9 and '?'.
    out.I32(static_cast<int32_t>(text.size()));
    if (encoding == 1) {
        out.Raw(text.data(), text.size() * 2);
    } else {
        for (char16_t c : text) {
            out.U8(c < 256 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
        }
    }
    return out;
}

SceneWriter& SceneWriter::Tree(const std::vector<TreeNode>& nodes) {
    ByteSink payload;
    payload.I32(static_cast<int32_t>(nodes.size()));
    for (const TreeNode& node : nodes) {
        // A multibyte name is written as its byte count followed by those bytes, without
        // conversion.
        if (m_encoding != 1 && !node.multibyteName.empty()) {
            payload.I32(static_cast<int32_t>(node.multibyteName.size()))
                .Raw(node.multibyteName.data(), node.multibyteName.size());
        } else {
            payload.Append(CountedText(node.name, m_encoding));
        }
        payload.I32(node.data).I32(node.id).I32(node.parent).I32(node.icon);
    }
    return Record("TREE", payload);
}

bool SceneWriter::Save(const std::string& path) const {
    // Returns false when the file cannot be opened or the write fails.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(reinterpret_cast<const char*>(m_sink.Bytes().data()),
              static_cast<std::streamsize>(m_sink.Size()));
    return static_cast<bool>(out);
}

}  // namespace scenewriter
