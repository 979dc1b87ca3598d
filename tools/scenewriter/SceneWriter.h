// A writer of scene files, used to make every test fixture, the benchmarks' inputs and the
// embedded sample scene. It writes both layouts: version 0 (no header, fixed fields after a
// 144-byte common block) and version 2 (tagged items).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace scenewriter {

// Little-endian byte buffer.
class ByteSink {
public:
    template <class T>
    ByteSink& Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "plain values only");
        Raw(&value, sizeof(T));
        return *this;
    }
    ByteSink& I32(int32_t v) { return Put(v); }
    ByteSink& U32(uint32_t v) { return Put(v); }
    ByteSink& U16(uint16_t v) { return Put(v); }
    ByteSink& U8(uint8_t v) { return Put(v); }
    ByteSink& F32(float v) { return Put(v); }
    ByteSink& F64(double v) { return Put(v); }
    ByteSink& Tag(const char* fourChars) { return Raw(fourChars, 4); }
    ByteSink& Raw(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    ByteSink& Append(const ByteSink& other) { return Raw(other.m_bytes.data(), other.m_bytes.size()); }
    template <class T>
    ByteSink& Array(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>, "plain values only");
        return Raw(values.data(), values.size() * sizeof(T));
    }
    void PatchI32(size_t at, int32_t v) { std::memcpy(m_bytes.data() + at, &v, 4); }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A run of tagged items {int32 id; int32 size; data}.
class ItemBlock {
public:
    ItemBlock& Item(int32_t id, const void* data, size_t size) {
        m_sink.I32(id).I32(static_cast<int32_t>(size)).Raw(data, size);
        return *this;
    }
    template <class T>
    ItemBlock& Value(int32_t id, const T& value) {
        return Item(id, &value, sizeof(T));
    }
    template <class T>
    ItemBlock& Array(int32_t id, const std::vector<T>& values) {
        return Item(id, values.data(), values.size() * sizeof(T));
    }
    ItemBlock& Bytes(int32_t id, const ByteSink& sink) { return Item(id, sink.Bytes().data(), sink.Size()); }
    // An item whose size field says sizeOverride while data bytes follow (hostile fixtures).
    ItemBlock& RawItem(int32_t id, int32_t sizeOverride, const void* data, size_t n) {
        m_sink.I32(id).I32(sizeOverride).Raw(data, n);
        return *this;
    }
    const ByteSink& Sink() const { return m_sink; }
    size_t Size() const { return m_sink.Size(); }

private:
    ByteSink m_sink;
};

// The eight common fields of every object record.
struct CommonFields {
    int32_t id = -1;
    int32_t fieldId = -1;  // tagged layout only
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float scale = 1.0f;
    float alpha = 1.0f;
    bool fixed = false;
    int32_t layer = 0;  // 0 scene, 1 foreground, 2 background
    bool textured = false;
    // Tagged layout: write only these ids of the eight common items (all when empty).
    std::vector<int32_t> onlyItems;

    // The fields of an object with this id in the field of fieldId (-1: none), all else default.
    static CommonFields Of(int32_t id, int32_t fieldId);

    // The legacy flags word for these fields (layer 1 and textured cannot both be written
    // with layer 2's bit, which also means textured).
    int32_t LegacyFlags() const;
    // The tagged common items.
    ItemBlock TaggedItems() const;
};

// One node of the object tree.
struct TreeNode {
    std::u16string name;
    int32_t data = -1;
    int32_t id = -1;
    int32_t parent = -1;
    int32_t icon = 0;
    // When not empty, written in place of name for multibyte files (already in the code page).
    std::string multibyteName;
};

class SceneWriter {
public:
    // version 0 writes no header (legacy layout); 2 and above write "OSFF", version, date.
    explicit SceneWriter(int32_t version = 2, int32_t date = 20120727);

    bool Tagged() const { return m_version >= 2; }
    int32_t Version() const { return m_version; }
    int32_t Encoding() const { return m_encoding; }

    // The "ENCD" record; call first so it stands right after the header.
    SceneWriter& Encoding(int32_t textEncoding);
    // Any record: tag, int32 length, payload.
    SceneWriter& Record(const char* tag, const ByteSink& payload);
    SceneWriter& Record(const char* tag, const std::vector<uint8_t>& payload);
    // An object record in the layout of this file: tagged items or legacy fields. Pass both;
    // the writer uses the one its version needs.
    SceneWriter& Object(const char* tag, const CommonFields& common, const ItemBlock& tagged,
                        const ByteSink& legacy);
    // Opens and closes a "CYC " block; records written in between are its contents.
    SceneWriter& BeginCycle();
    SceneWriter& EndCycle();
    // Closes the block with lengthWord in the record's length field in place of the block's
    // payload length (the viewer never reads that field; other exporters fill it differently).
    SceneWriter& EndCycle(int32_t lengthWord);
    SceneWriter& Tree(const std::vector<TreeNode>& nodes);

    // The tagged object payload {0, hdrLen, common, class items}.
    static ByteSink TaggedPayload(const CommonFields& common, const ItemBlock& classItems);
    // The legacy object payload {144-byte common block, fields}.
    static ByteSink LegacyPayload(const CommonFields& common, const ByteSink& fields);

    const std::vector<uint8_t>& Bytes() const { return m_sink.Bytes(); }
    // Writes the file; returns false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    ByteSink m_sink;
    int32_t m_version;
    int32_t m_encoding = 0;
    std::vector<size_t> m_openCycles;  // positions of the block-size words of open cycles
};

// Text in the file's encoding: UTF-16 code units when encoding is 1, else Latin-1 bytes
// (characters above 255 become '?'). Returns the count n written before the text.
ByteSink CountedText(const std::u16string& text, int32_t encoding);

}  // namespace scenewriter
