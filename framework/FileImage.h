// Bounded access to a scene file held in memory. Records and items may start at any byte,
// so values are copied out with memcpy, never read through a cast pointer; every read is
// checked against the readable size first.
#pragma once

#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "SceneTypes.h"

// A read-only byte range. size is how far readers may go: the parser hands each object a
// view whose size ends at its record's payload end, so no reader can run into the next record.
struct FileImage {
    const unsigned char* data = nullptr;
    int64 size = 0;

    // The same bytes, readable only up to end (which must not lie past size).
    FileImage Until(int64 end) const {
        FileImage limited = *this;
        if (end < limited.size) {
            limited.size = end < 0 ? 0 : end;
        }
        return limited;
    }
};

// Throws SceneFormatError unless [offset, offset + n) lies inside the image.
inline void RequireBytes(const FileImage& image, int64 offset, int64 n, const char* what) {
    if (n < 0 || offset < 0 || offset > image.size || n > image.size - offset) {
        throw SceneFormatError(std::string(what) + ": " + std::to_string(n) + " bytes at " +
                               std::to_string(offset) + " run past the end at " + std::to_string(image.size));
    }
}

// Copies n bytes from image + offset to dst and advances offset by n.
inline void ReadBytes(void* dst, int n, int64& offset, const FileImage& image) {
    RequireBytes(image, offset, n, "field");
    if (n > 0) {
        std::memcpy(dst, image.data + offset, static_cast<size_t>(n));
    }
    offset += n;
}

// Reads one little-endian value of a trivially copyable type.
template <class T>
T ReadValue(int64& offset, const FileImage& image) {
    static_assert(std::is_trivially_copyable_v<T>, "file values are plain bytes");
    T value{};
    ReadBytes(&value, static_cast<int>(sizeof(T)), offset, image);
    return value;
}

// The bytes of count values of valueBytes each. The count usually comes from the file: a
// negative one, or one too large to count in bytes, throws SceneFormatError.
inline int64 ArrayBytes(int64 count, int64 valueBytes, const char* what) {
    if (count < 0 || count > std::numeric_limits<int64>::max() / valueBytes) {
        throw SceneFormatError(std::string(what) + ": count " + std::to_string(count));
    }
    return count * valueBytes;
}

// Copies count values of T, packed one after the other at image + offset, into out and
// advances offset past them. A refused count, or values that run past the image, throw
// SceneFormatError before anything is written.
template <class T>
void ReadArray(T* out, int64 count, int64& offset, const FileImage& image, const char* what) {
    static_assert(std::is_trivially_copyable_v<T>, "file values are plain bytes");
    const int64 bytes = ArrayBytes(count, static_cast<int64>(sizeof(T)), what);
    RequireBytes(image, offset, bytes, what);
    if (bytes > 0) {
        std::memcpy(out, image.data + offset, static_cast<size_t>(bytes));
    }
    offset += bytes;
}

// The same into out, which then holds exactly the count values read; it is left as it was
// when the values are refused.
template <class T>
void ReadArray(std::vector<T>& out, int64 count, int64& offset, const FileImage& image, const char* what) {
    RequireBytes(image, offset, ArrayBytes(count, static_cast<int64>(sizeof(T)), what), what);
    out.resize(static_cast<size_t>(count));
    ReadArray(out.data(), count, offset, image, what);
}

// A position inside an image with an end of its own (a tagged block or an item); the
// tagged readers walk their blocks with it.
class ByteCursor {
public:
    ByteCursor(const FileImage& image, int64 pos) : m_image(image), m_pos(pos) {}

    int64 pos() const { return m_pos; }
    const FileImage& image() const { return m_image; }
    int64 remaining() const { return m_pos <= m_image.size ? m_image.size - m_pos : 0; }

    void Read(void* dst, int64 n, const char* what = "item") {
        RequireBytes(m_image, m_pos, n, what);
        if (n > 0) {
            std::memcpy(dst, m_image.data + m_pos, static_cast<size_t>(n));
        }
        m_pos += n;
    }
    template <class T>
    T Read(const char* what = "item") {
        static_assert(std::is_trivially_copyable_v<T>, "file values are plain bytes");
        T value{};
        Read(&value, static_cast<int64>(sizeof(T)), what);
        return value;
    }
    void Skip(int64 n, const char* what = "item") {
        RequireBytes(m_image, m_pos, n, what);
        m_pos += n;
    }
    // Moves to an absolute position inside the image (used to resume after an item).
    void Seek(int64 pos) {
        RequireBytes(m_image, pos, 0, "position");
        m_pos = pos;
    }

private:
    FileImage m_image;
    int64 m_pos;
};
