// Reader of one tagged item block: a run of items {int32 id; int32 size; size bytes}.
// A tagged reader registers one descriptor per id it understands (where the data goes and
// how wide it is) and walks the run once with ReadItems.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "CArray.h"
#include "FileImage.h"

// A fixed-size item: elemSize x count bytes copied to dest.
struct PlainItem {
    int id = 0;
    void* dest = nullptr;
    size_t elemSize = 0;
    size_t count = 0;
};

namespace ImportOrbiscopeClass {

// A variable-length item whose element count follows from its size.
class IArrayItem {
public:
    explicit IArrayItem(int itemId) : id(itemId) {}
    virtual ~IArrayItem() = default;
    // Reads size bytes at cursor into the destination; the cursor only reaches the item's
    // own bytes and is left at their end.
    virtual void Read(ByteCursor& cursor, int size) = 0;
    virtual std::unique_ptr<IArrayItem> Clone() const = 0;

    int id;
};

namespace detail {
// n = size / sizeof(Src) elements; a narrower Src is zero-extended into Dst. Trailing bytes
// that do not fill an element are skipped.
template <class Dst, class Src>
void ReadElements(ByteCursor& cursor, int size, Dst* (*resize)(void*, size_t), void* container) {
    static_assert(std::is_trivially_copyable_v<Src> && std::is_trivially_copyable_v<Dst>,
                  "file elements are plain bytes");
    const int64 start = cursor.pos();
    const size_t n = static_cast<size_t>(size) / sizeof(Src);
    RequireBytes(cursor.image(), start, size, "array item");
    Dst* out = resize(container, n);
    const unsigned char* in = cursor.image().data + start;
    if constexpr (std::is_same_v<Dst, Src>) {
        if (n > 0) {
            std::memcpy(out, in, n * sizeof(Src));
        }
    } else {
        static_assert(std::is_integral_v<Src> && std::is_unsigned_v<Src> && sizeof(Src) < sizeof(Dst),
                      "only unsigned widening is defined");
        for (size_t i = 0; i < n; ++i) {
            Src value;
            std::memcpy(&value, in + i * sizeof(Src), sizeof(Src));
            out[i] = static_cast<Dst>(value);
        }
    }
    cursor.Seek(start + size);
}
}  // namespace detail

template <class Dst, class Src = Dst>
class VectorItem : public IArrayItem {
public:
    VectorItem(int itemId, std::vector<Dst>& destination) : IArrayItem(itemId), dest(&destination) {}
    void Read(ByteCursor& cursor, int size) override {
        detail::ReadElements<Dst, Src>(
            cursor, size,
            [](void* c, size_t n) -> Dst* {
                auto* v = static_cast<std::vector<Dst>*>(c);
                v->resize(n);
                return v->data();
            },
            dest);
    }
    std::unique_ptr<IArrayItem> Clone() const override { return std::make_unique<VectorItem>(*this); }

    std::vector<Dst>* dest;  // not owned
};

template <class Dst, class Src = Dst>
class CArrayItem : public IArrayItem {
public:
    CArrayItem(int itemId, CArray<Dst>& destination) : IArrayItem(itemId), dest(&destination) {}
    void Read(ByteCursor& cursor, int size) override {
        detail::ReadElements<Dst, Src>(
            cursor, size,
            [](void* c, size_t n) -> Dst* {
                auto* a = static_cast<CArray<Dst>*>(c);
                a->SetSize(static_cast<int64_t>(n), -1);
                return a->GetData();
            },
            dest);
    }
    std::unique_ptr<IArrayItem> Clone() const override { return std::make_unique<CArrayItem>(*this); }

    CArray<Dst>* dest;  // not owned
};

}  // namespace ImportOrbiscopeClass

class ItemReader {
public:
    // Room for the common items and a typical object's own: a cycle step reads thousands of
    // records, each with a reader of its own.
    ItemReader() {
        plain.reserve(32);
        containers.reserve(8);
    }
    ItemReader(const ItemReader&) = delete;
    ItemReader& operator=(const ItemReader&) = delete;

    // Registers a plain item of count elements of elemSize bytes.
    void AddPlain(int id, void* dest, size_t elemSize, size_t count) {
        plain.push_back(PlainItem{id, dest, elemSize, count});
    }
    // Registers a plain item filling one trivially copyable value.
    template <class T>
    void AddPlain(int id, T& dest) {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>,
                      "read flags through a byte, then test it against 0");
        AddPlain(id, &dest, sizeof(T), 1);
    }
    // Registers a container item; the reader keeps its own copy of the descriptor.
    template <class T>
    void AddItem(const T& item) {
        containers.push_back(item.Clone());
    }

    // Walks the totalBytes-long item run at cursor. An item of unknown id is skipped; a
    // plain descriptor wins over a container of the same id; of two registrations of one id
    // the first serves; an id that occurs twice in the file is read twice. A plain item whose
    // size differs from its descriptor copies what both have and resumes after the item.
    // Fewer than 8 bytes left at the end of the run are padding and ignored. A negative
    // size, or an item or run that reaches past its block, raises SceneFormatError.
    // The cursor is left at the end of the run.
    void ReadItems(ByteCursor& cursor, int totalBytes);

    std::vector<PlainItem> plain;
    std::vector<std::unique_ptr<ImportOrbiscopeClass::IArrayItem>> containers;
};
