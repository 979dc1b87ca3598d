#include "GLObjectPOLY.h"

#include <GL/gl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "AppState.h"
#include "PhaseTrace.h"

namespace surface {

Vec3 DecodePosition(uint16_t x, uint16_t y, uint16_t z, const float min[3], const float range[3]) {
    return Vec3(static_cast<float>(x) / 65535.0f * range[0] + min[0],
                static_cast<float>(y) / 65535.0f * range[1] + min[1],
                static_cast<float>(z) / 65535.0f * range[2] + min[2]);
}

Vec3 DecodeNormal(uint16_t theta, uint16_t phi) {
    // Single precision: the angles carry 16 bits and the normal is stored as floats anyway,
    // and a million-vertex record decodes noticeably faster.
    const float pi = 3.14159265358979f;
    const float t = static_cast<float>(theta) / 65535.0f * pi;
    const float p = static_cast<float>(phi) / 65535.0f * 2.0f * pi - pi;
    const float sinT = std::sin(t);
    return Vec3(std::cos(p) * sinT, std::sin(p) * sinT, std::cos(t));
}

void CheckPolygons(const CArray<int>& polygonSizes, const CArray<int>& indices, int64 vertexCount) {
    const int64 indexCount = indices.GetSize();
    int64 start = 0;
    for (int64 j = 0; j < polygonSizes.GetSize(); ++j) {
        const int size = polygonSizes[j];
        if (size < 0 || start + size > indexCount) {
            throw SceneFormatError("polygon " + std::to_string(j) + " runs past the " +
                                   std::to_string(indexCount) + " indices");
        }
        for (int64 i = start; i < start + size; ++i) {
            if (indices[i] < 0 || indices[i] >= vertexCount) {
                throw SceneFormatError("polygon " + std::to_string(j) + " uses vertex " +
                                       std::to_string(indices[i]) + " of " + std::to_string(vertexCount));
            }
        }
        start += size;
    }
}

namespace {

// The index at position i of a stored index run of Width bytes each.
template <int Width>
int StoredIndex(const unsigned char* indices, int64 i) {
    if constexpr (Width == 4) {
        int index;
        std::memcpy(&index, indices + 4 * i, 4);
        return index;
    } else {
        uint16_t index;
        std::memcpy(&index, indices + 2 * i, 2);
        return index;
    }
}

template <int Width>
int64 KeepDrawable(const StoredPolygons& stored, int64 vertexCount, CArray<int>& polygonSizes,
                   CArray<int>& indices) {
    // The first pass checks every polygon and counts what is kept, so that the kept arrays
    // are made once at their size; the second copies.
    int64 keptPolygons = 0;
    int64 keptIndices = 0;
    int64 start = 0;
    for (int64 j = 0; j < stored.polygonCount; ++j) {
        const int size = stored.sizes[j];
        if (start + size > stored.indexCount) {
            throw SceneFormatError("polygon " + std::to_string(j) + " runs past the " +
                                   std::to_string(stored.indexCount) + " indices");
        }
        for (int64 i = start; i < start + size; ++i) {
            const int index = StoredIndex<Width>(stored.indices, i);
            if (index < 0 || index >= vertexCount) {
                throw SceneFormatError("polygon " + std::to_string(j) + " uses vertex " +
                                       std::to_string(index) + " of " + std::to_string(vertexCount));
            }
        }
        if (size >= 3) {
            ++keptPolygons;
            keptIndices += size;
        }
        start += size;
    }
    polygonSizes.SetSize(keptPolygons);
    indices.SetSize(keptIndices);
    int* sizesOut = polygonSizes.GetData();
    int* indicesOut = indices.GetData();
    start = 0;
    for (int64 j = 0; j < stored.polygonCount; ++j) {
        const int size = stored.sizes[j];
        if (size >= 3) {
            *sizesOut++ = size;
            for (int64 i = start; i < start + size; ++i) {
                *indicesOut++ = StoredIndex<Width>(stored.indices, i);
            }
        }
        start += size;
    }
    return stored.polygonCount - keptPolygons;
}

// Notes where an item of elements of one width lies instead of copying it; trailing bytes
// that do not fill an element are not counted, as when an item is copied.
class StoredSpanItem : public ImportOrbiscopeClass::IArrayItem {
public:
    StoredSpanItem(int itemId, int width, const unsigned char*& data, int64& count, int* widthOut)
        : IArrayItem(itemId), m_width(width), m_data(&data), m_count(&count), m_widthOut(widthOut) {}
    void Read(ByteCursor& cursor, int size) override {
        const int64 start = cursor.pos();
        RequireBytes(cursor.image(), start, size, "array item");
        *m_data = cursor.image().data + start;
        *m_count = size / m_width;
        if (m_widthOut) {
            *m_widthOut = m_width;
        }
        cursor.Seek(start + size);
    }
    std::unique_ptr<IArrayItem> Clone() const override { return std::make_unique<StoredSpanItem>(*this); }

private:
    int m_width;
    const unsigned char** m_data;  // not owned
    int64* m_count;
    int* m_widthOut;
};

}  // namespace

void AddPolygonItems(ItemReader& items, StoredPolygons& stored) {
    items.AddItem(StoredSpanItem(505, 1, stored.sizes, stored.polygonCount, nullptr));
    items.AddItem(StoredSpanItem(506, 2, stored.indices, stored.indexCount, &stored.indexWidth));
    items.AddItem(StoredSpanItem(507, 4, stored.indices, stored.indexCount, &stored.indexWidth));
}

int64 KeepDrawablePolygons(const StoredPolygons& stored, int64 vertexCount, CArray<int>& polygonSizes,
                           CArray<int>& indices) {
    return stored.indexWidth == 4 ? KeepDrawable<4>(stored, vertexCount, polygonSizes, indices)
                                  : KeepDrawable<2>(stored, vertexCount, polygonSizes, indices);
}

int64 ReadLegacyPolygons(int64& offset, const FileImage& image, int vertexCount, CArray<int>& polygonSizes,
                         CArray<int>& indices) {
    const int polygonCount = ReadValue<int>(offset, image);
    if (polygonCount < 0) {
        throw SceneFormatError("negative polygon count " + std::to_string(polygonCount));
    }
    RequireBytes(image, offset, polygonCount, "polygon sizes");
    StoredPolygons stored;
    stored.sizes = image.data + offset;
    stored.polygonCount = polygonCount;
    for (int j = 0; j < polygonCount; ++j) {
        stored.indexCount += stored.sizes[j];
    }
    offset += polygonCount;
    stored.indexWidth = vertexCount > 65535 ? 4 : 2;
    RequireBytes(image, offset, stored.indexCount * stored.indexWidth, "polygon indices");
    stored.indices = image.data + offset;
    offset += stored.indexCount * stored.indexWidth;
    return KeepDrawablePolygons(stored, vertexCount, polygonSizes, indices);
}

FaceSelection FillSelection(int flags, int transparentPass) {
    const bool transparent = transparentPass == 1;
    FaceSelection s;
    s.back = (flags & kFillBack) && ((flags & kFillBackTransparent) != 0) == transparent;
    s.front = (flags & kFillFront) && ((flags & kFillFrontTransparent) != 0) == transparent;
    return s;
}

FaceSelection OutlineSelection(int flags, int transparentPass) {
    const bool transparent = transparentPass == 1;
    FaceSelection s;
    s.back = (flags & kOutlineBack) && ((flags & kOutlineBackTransparent) != 0) == transparent;
    s.front = (flags & kOutlineFront) && ((flags & kOutlineFrontTransparent) != 0) == transparent;
    return s;
}

Vec3 SilhouetteViewDirection(const double m[16]) {
    const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (length == 0.0) {
        return Vec3();
    }
    return Vec3(static_cast<float>(m[2] / length), static_cast<float>(m[6] / length),
                static_cast<float>(m[10] / length));
}

float SilhouetteFactor(const Vec3& w, const Vec3& n) {
    const float d = w.Dot(n);
    const float edge = 1.0f - d * d;
    const float edge2 = edge * edge;
    return edge2 * edge2;
}

bool TextureScroll(const CGLObjectTEX* tex, int frame, float translation[3]) {
    if (!tex || tex->scrollMode != 1) {
        return false;
    }
    const float* v = tex->scrollVector;
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    translation[0] = translation[1] = translation[2] = 0.0f;
    if (!(length > 0.0f)) {
        return true;
    }
    float g = static_cast<float>(frame) * length;
    const float limit = tex->scrollLimit;
    if (limit > 0.0f && limit < g) {
        g = g - std::trunc(g / limit) * limit;
        for (int i = 0; i < 3; ++i) {
            translation[i] = g * v[i] / length;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            translation[i] = static_cast<float>(frame) * v[i];
        }
    }
    return true;
}

void SetFillBlending(int transparentPass) {
    glDisable(GL_LINE_SMOOTH);
    if (transparentPass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void SetFillColour(bool lit, const unsigned char color[4], float alpha) {
    const float c[4] = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, alpha};
    if (lit) {
        const float specular[4] = {1.0f, 1.0f, 1.0f, alpha};
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    } else {
        glDisable(GL_LIGHTING);
        glColor4fv(c);
    }
}

void SetOutlineState(int transparentPass, float alpha) {
    glDisable(GL_LINE_SMOOTH);
    if (transparentPass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_LIGHTING);
    glColor4f(0.1f, 0.1f, 0.1f, alpha);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void SetSilhouetteBlending(bool brightBackground) {
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (brightBackground) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_ONE, GL_ONE);
    }
}

void SetCulling(const FaceSelection& selection) {
    if (selection.front && selection.back) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(selection.back ? GL_FRONT : GL_BACK);
}

CGLObjectTEX* FindTexture(IChildView* owner, int id, int textureFilter) {
    if (!owner) {
        return nullptr;
    }
    for (CGLObject* object : owner->GetObjects()) {
        if (!object || object->id != id || object->tag != L"TEX ") {
            continue;
        }
        auto* tex = dynamic_cast<CGLObjectTEX*>(object);
        if (tex && (textureFilter == -1 || tex->textureKey == textureFilter)) {
            return tex;
        }
    }
    return nullptr;
}

TextureIndex::TextureIndex(const std::vector<CGLObject*>& objects) {
    for (CGLObject* object : objects) {
        if (!object || object->tag != L"TEX ") {
            continue;
        }
        if (auto* tex = dynamic_cast<CGLObjectTEX*>(object)) {
            m_byId[object->id].push_back(tex);
        }
    }
}

CGLObjectTEX* TextureIndex::Find(int id, int textureFilter) const {
    const auto found = m_byId.find(id);
    if (found == m_byId.end()) {
        return nullptr;
    }
    for (CGLObjectTEX* tex : found->second) {
        if (textureFilter == -1 || tex->textureKey == textureFilter) {
            return tex;
        }
    }
    return nullptr;
}

void TextureLink::Link(const TextureIndex& index, unsigned revision, int id, int textureFilter) {
    m_texture = index.Find(id, textureFilter);
    m_revision = revision;
    m_id = id;
    m_filter = textureFilter;
    m_resolved = true;
}

CGLObjectTEX* TextureLink::Get(IChildView* owner, int id, int textureFilter) {
    if (!owner) {
        return nullptr;
    }
    const unsigned revision = owner->GetObjectListRevision();
    if (!m_resolved || revision != m_revision || id != m_id || textureFilter != m_filter) {
        m_texture = FindTexture(owner, id, textureFilter);
        m_revision = revision;
        m_id = id;
        m_filter = textureFilter;
        m_resolved = true;
    }
    return m_texture;
}

}  // namespace surface

using surface::FaceSelection;
using surface::Vec3;

CGLObjectPOLY::CGLObjectPOLY(IChildView* ownerView) : CGLObject(L"POLY", ownerView) {}

CGLObjectPOLY::~CGLObjectPOLY() {
    CGLObjectPOLY::ReleaseGL();
}

void CGLObjectPOLY::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    std::vector<polygoncoordinates> coords;
    surface::StoredPolygons stored;  // tagged layout: the polygon items, kept after the vertices
    float min[3] = {0, 0, 0};
    float range[3] = {0, 0, 0};
    const bool tagged = IsTaggedLayout();
    if (!tagged) {
        ReadCommon(offset, image);
        ReadBytes(&surfaceFlags, 4, offset, image);
        ReadBytes(color, 4, offset, image);
        const int vertexCount = ReadValue<int>(offset, image);
        ReadBytes(min, 12, offset, image);
        ReadBytes(range, 12, offset, image);
        if (vertexCount < 0) {
            throw SceneFormatError("negative vertex count " + std::to_string(vertexCount));
        }
        const int64 bytes = static_cast<int64>(vertexCount) * sizeof(polygoncoordinates);
        RequireBytes(image, offset, bytes, "surface vertices");
        coords.resize(static_cast<size_t>(vertexCount));
        if (bytes > 0) {
            std::memcpy(coords.data(), image.data + offset, static_cast<size_t>(bytes));
        }
        offset += bytes;
        m_leftOutPolygons = surface::ReadLegacyPolygons(offset, image, vertexCount, polygonSizes, indices);
    } else {
        offset -= 4;
        ItemReader items;
        items.AddPlain(500, surfaceFlags);
        items.AddPlain(501, color, 1, 4);
        items.AddPlain(502, min, 4, 3);
        items.AddPlain(503, range, 4, 3);
        items.AddItem(ImportOrbiscopeClass::VectorItem<polygoncoordinates>(504, coords));
        surface::AddPolygonItems(items, stored);
        items.AddItem(ImportOrbiscopeClass::VectorItem<UVCoordinate>(508, uvs));
        items.AddPlain(509, textureFilter);
        ReadTaggedRecord(offset, image, items);
    }
    DecodeVertices(coords, min, range);
    if (tagged) {
        m_leftOutPolygons = surface::KeepDrawablePolygons(stored, vertices.GetSize(), polygonSizes, indices);
    }
}

void CGLObjectPOLY::DecodeVertices(const std::vector<polygoncoordinates>& coords, const float min[3],
                                   const float range[3]) {
    const int64 n = static_cast<int64>(coords.size());
    vertices.SetSize(n);
    normals.SetSize(n);
    for (int64 k = 0; k < n; ++k) {
        const polygoncoordinates& c = coords[static_cast<size_t>(k)];
        vertices[k] = surface::DecodePosition(c.x, c.y, c.z, min, range);
        normals[k] = surface::DecodeNormal(c.theta, c.phi);
        GrowBBox(vertices[k].x, vertices[k].y, vertices[k].z);
    }
}

CGLObjectTEX* CGLObjectPOLY::FindTexture() const {
    return m_textureLink.Get(owner, id, textureFilter);
}

void CGLObjectPOLY::LinkTexture(const surface::TextureIndex& index, unsigned revision) {
    m_textureLink.Link(index, revision, id, textureFilter);
}

bool CGLObjectPOLY::IsAnimated() const {
    const CGLObjectTEX* tex = FindTexture();
    return tex && tex->scrollMode == 1 &&
           (tex->scrollVector[0] != 0.0f || tex->scrollVector[1] != 0.0f || tex->scrollVector[2] != 0.0f);
}

void CGLObjectPOLY::AdvanceFrame() {
    if (IsAnimated()) {
        StepAnimation();
    }
}

void CGLObjectPOLY::ReleaseGL() {
    // Only the GL names: a view whose context is made again draws the surface from its
    // arrays and records the lists again.
    DeleteLists();
}

void CGLObjectPOLY::DeleteLists() {
    for (ListInProgress* list : {&m_frontInProgress, &m_backInProgress}) {
        for (unsigned piece : list->pieces) {
            if (static_cast<int>(piece) != frontList && static_cast<int>(piece) != backList) {
                glDeleteLists(piece, 1);
            }
        }
        *list = ListInProgress{};
    }
    if (frontList >= 0) {
        glDeleteLists(static_cast<GLuint>(frontList), 1);
        frontList = -1;
    }
    if (backList >= 0) {
        glDeleteLists(static_cast<GLuint>(backList), 1);
        backList = -1;
    }
    m_listsHaveTexCoords = false;
    m_listsUseMapping = false;
}

bool CGLObjectPOLY::AllVerticesHaveStoredUV() const {
    const size_t n = static_cast<size_t>(vertices.GetSize());
    if (uvs.size() < n) {
        return false;
    }
    for (size_t k = 0; k < n; ++k) {
        if (!std::isfinite(uvs[k].u) || !std::isfinite(uvs[k].v)) {
            return false;
        }
    }
    return true;
}

bool CGLObjectPOLY::ListsNeedTexCoordsFor(const CGLObjectTEX& tex) const {
    if (!m_listsHaveTexCoords) {
        return true;
    }
    return m_listsUseMapping && tex.GetMappingKey() != m_listsMapping;
}

void CGLObjectPOLY::Merge(CGLObjectPOLY& other) {
    // Red, green and blue decide; the colour word's fourth byte carries nothing.
    if (&other == this || other.id != id || other.surfaceFlags != surfaceFlags ||
        std::memcmp(other.color, color, 3) != 0) {
        return;
    }
    const int64 base = vertices.GetSize();
    const int64 otherCount = other.vertices.GetSize();
    // Merged indices are ints (vertex numbers of both pieces together).
    if (base + otherCount > std::numeric_limits<int>::max()) {
        return;
    }
    // Keep one texture coordinate slot per vertex so that the appended ones stay with their
    // vertices; a piece without stored coordinates contributes NaN slots, which fall back to
    // the texture's planar mapping.
    if (!uvs.empty() || !other.uvs.empty()) {
        const float none = std::numeric_limits<float>::quiet_NaN();
        uvs.resize(static_cast<size_t>(base), UVCoordinate{none, none});
        other.uvs.resize(static_cast<size_t>(otherCount), UVCoordinate{none, none});
        uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    }
    std::vector<UVCoordinate>().swap(other.uvs);
    vertices.Append(other.vertices);
    normals.Append(other.normals);
    other.vertices.RemoveAll();
    other.normals.RemoveAll();
    // An index list may run on past what its polygons use; the reader checked only the used
    // indices. Only those are kept, of both pieces, so that the appended polygons start right
    // after this piece's last one and name only checked vertices.
    auto usedIndices = [](const CArray<int>& sizes, const CArray<int>& list) {
        int64 used = 0;
        for (const int size : sizes) {
            used += size;
        }
        return std::min(used, list.GetSize());
    };
    const int64 first = usedIndices(polygonSizes, indices);
    const int64 appended = usedIndices(other.polygonSizes, other.indices);
    indices.SetSize(first + appended);
    for (int64 i = 0; i < appended; ++i) {
        indices[first + i] = static_cast<int>(other.indices[i] + base);
    }
    other.indices.RemoveAll();
    polygonSizes.Append(other.polygonSizes);
    other.polygonSizes.RemoveAll();
    m_leftOutPolygons += other.m_leftOutPolygons;
    other.m_leftOutPolygons = 0;
    // The next draw sorts the polygons again, with the new ones (the counts differ).
}

namespace {

// The bits of a double as an unsigned number of the same order: negative values with every
// bit flipped, the others with the sign bit set. -0 is taken as +0, so that equal keys stay
// equal; NaNs land beyond the infinities instead of breaking the sort.
uint64_t OrderedBits(double key) {
    if (key == 0.0) {
        key = 0.0;
    }
    uint64_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
}

// Scratch memory of n elements, not initialised. Large blocks are mapped with transparent
// huge pages where the system offers them, as the scene image is: the sort of a million
// polygons touches some 24 MB of scratch, and faulting that in 4 kB pages can cost more
// than the sort itself.
template <class T>
class Scratch {
public:
    explicit Scratch(size_t n) : m_bytes(std::max<size_t>(n, 1) * sizeof(T)) {
        if (m_bytes >= (size_t(2) << 20)) {
            void* mapped =
                ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                ::madvise(mapped, m_bytes, MADV_HUGEPAGE);  // a hint; failure is harmless
                m_data = static_cast<T*>(mapped);
                return;
            }
        }
        m_heap.reset(new T[std::max<size_t>(n, 1)]);
        m_data = m_heap.get();
    }
    ~Scratch() {
        if (!m_heap) {
            ::munmap(m_data, m_bytes);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T* Data() { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }

private:
    size_t m_bytes;
    std::unique_ptr<T[]> m_heap;
    T* m_data = nullptr;
};

// Puts the positions 0..n-1 of keys into order by key with a stable radix sort over the key
// bytes, so that equal keys keep ascending positions. All byte counts come from one pass over
// the keys; bytes that all keys share cost no pass, and the last pass writes order itself.
// Returns false when the order is 0..n-1 (order is then left as it is). keys is used up.
bool RadixSortByKey(uint64_t* keys, size_t n, uint32_t* order) {
    if (n < 2) {
        return false;
    }
    std::vector<std::array<size_t, 256>> counts(8);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t key = keys[i];
        for (int b = 0; b < 8; ++b) {
            ++counts[static_cast<size_t>(b)][(key >> (8 * b)) & 0xFF];
        }
    }
    int passes[8];
    int passCount = 0;
    for (int b = 0; b < 8; ++b) {
        if (counts[static_cast<size_t>(b)][(keys[0] >> (8 * b)) & 0xFF] != n) {
            passes[passCount++] = b;
        }
    }
    if (passCount == 0) {
        return false;  // all keys equal
    }
    // Positions and keys go back and forth between order and scratch, the last pass into order.
    std::unique_ptr<Scratch<uint64_t>> otherKeysIn;
    std::unique_ptr<Scratch<uint32_t>> otherIndexIn;
    if (passCount > 1) {
        otherKeysIn = std::make_unique<Scratch<uint64_t>>(n);
        otherIndexIn = std::make_unique<Scratch<uint32_t>>(n);
    }
    uint64_t* keysFrom = keys;
    uint64_t* keysTo = otherKeysIn ? otherKeysIn->Data() : nullptr;
    const uint32_t* indexFrom = nullptr;  // the first pass reads positions 0..n-1
    for (int p = 0; p < passCount; ++p) {
        const int shift = 8 * passes[p];
        std::array<size_t, 256>& offset = counts[static_cast<size_t>(passes[p])];
        size_t sum = 0;
        for (size_t& c : offset) {
            const size_t here = c;
            c = sum;
            sum += here;
        }
        const bool last = p + 1 == passCount;
        uint32_t* indexTo = (passCount - 1 - p) % 2 == 0 ? order : otherIndexIn->Data();
        for (size_t i = 0; i < n; ++i) {
            const uint64_t key = keysFrom[i];
            const size_t to = offset[(key >> shift) & 0xFF]++;
            if (!last) {
                keysTo[to] = key;
            }
            indexTo[to] = indexFrom ? indexFrom[i] : static_cast<uint32_t>(i);
        }
        std::swap(keysFrom, keysTo);
        indexFrom = indexTo;
    }
    for (size_t i = 0; i < n; ++i) {
        if (order[i] != i) {
            return true;
        }
    }
    return false;  // already in order
}

// The same order as RadixSortByKey for a few keys: (key, position) pairs compared whole give
// the stable order. A radix sort's passes over 256 counters, and its scratch, cost a surface
// of some fifty polygons several times what sorting them does.
bool SortFewByKey(const uint64_t* keys, size_t n, uint32_t* order) {
    std::vector<std::pair<uint64_t, uint32_t>> pairs(n);
    for (size_t i = 0; i < n; ++i) {
        pairs[i] = {keys[i], static_cast<uint32_t>(i)};
    }
    std::sort(pairs.begin(), pairs.end());
    bool moves = false;
    for (size_t i = 0; i < n; ++i) {
        order[i] = pairs[i].second;
        moves = moves || order[i] != i;
    }
    return moves;
}

// Up to this many polygons sort by comparison (SortFewByKey), more by radix.
constexpr size_t kFewPolygons = 256;

// Puts the positions 0..n-1 of keys into order by key, equal keys keeping their stored order.
// Returns false when that order is 0..n-1 (order is then not necessarily written). keys is
// used up.
bool SortByKey(uint64_t* keys, size_t n, uint32_t* order) {
    return n <= kFewPolygons ? SortFewByKey(keys, n, order) : RadixSortByKey(keys, n, order);
}

// The sort key of each polygon: the dominant axis of its first normal and its first vertex's
// coordinate along it. Returns whether all polygons have one size (uniformSize then holds it).
bool PolygonKeys(const CGLObjectPOLY& poly, uint64_t* keys, int& uniformSize) {
    const size_t count = static_cast<size_t>(poly.polygonSizes.GetSize());
    const float* bbox = poly.bbox;
    const double spanX = static_cast<double>(bbox[1]) - bbox[0] + 1.0;
    const double spanY = static_cast<double>(bbox[3]) - bbox[2] + 1.0;
    const double spanZ = static_cast<double>(bbox[5]) - bbox[4] + 1.0;
    const int* sizes = poly.polygonSizes.GetData();
    uniformSize = count > 0 ? sizes[0] : 0;
    bool uniform = true;
    int64 start = 0;
    for (size_t j = 0; j < count; ++j) {
        const int size = sizes[j];
        uniform = uniform && size == uniformSize;
        keys[j] = OrderedBits(0.0);
        if (size > 0) {
            const int k = poly.indices[start];
            const Vec3& p = poly.vertices[k];
            const Vec3& n = poly.normals[k];
            const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
            double key;
            if (ax > ay && ax > az) {
                key = (p.x - bbox[0]) / spanX + 60.0;
            } else if (ay > ax && ay > az) {
                key = (p.y - bbox[2]) / spanY + 40.0;
            } else {
                key = (p.z - bbox[4]) / spanZ + 20.0;
            }
            keys[j] = OrderedBits(key);
        }
        start += size;
    }
    return uniform;
}

// Each polygon's start in indices (stored order).
void PolygonStarts(const CArray<int>& polygonSizes, uint32_t* starts) {
    int64 start = 0;
    for (int64 j = 0; j < polygonSizes.GetSize(); ++j) {
        starts[j] = static_cast<uint32_t>(start);
        start += polygonSizes[j];
    }
}

}  // namespace

namespace {

// Sorts of fewer polygons are not marked as a phase.
constexpr int64 kMarkedSortPolygons = 4096;

// The most vertices in one recorded piece of a list: some 20 ms of recording, and a bounded
// peak while the driver stores a piece.
constexpr int64 kPieceVertices = 131072;

}  // namespace

void CGLObjectPOLY::ComputePolygonOrder(std::vector<size_t>& order, std::vector<int>& starts) const {
    const size_t count = static_cast<size_t>(polygonSizes.GetSize());
    Scratch<uint64_t> keys(count);
    std::vector<uint32_t> sorted(count), begins(count);
    int uniformSize = 0;
    PolygonKeys(*this, keys.Data(), uniformSize);
    if (!SortByKey(keys.Data(), count, sorted.data())) {
        for (size_t j = 0; j < count; ++j) {
            sorted[j] = static_cast<uint32_t>(j);
        }
    }
    PolygonStarts(polygonSizes, begins.data());
    order.assign(sorted.begin(), sorted.end());
    starts.assign(begins.begin(), begins.end());
}

void CGLObjectPOLY::EnsurePolygonOrder() {
    const int64 count = polygonSizes.GetSize();
    if (m_sortedPolygons == count) {
        return;
    }
    // Marked for surfaces whose sort can matter: thousands of small surfaces (a cycle step)
    // would spend more time writing their marks than sorting.
    std::optional<phasetrace::Scope> phase;
    if (count >= kMarkedSortPolygons) {
        phase.emplace("sort");
    }
    {
        const size_t n = static_cast<size_t>(count);
        Scratch<uint32_t> order(n);
        int uniformSize = 0;
        bool uniform = false;
        bool moves = false;
        {
            Scratch<uint64_t> keys(n);
            uniform = PolygonKeys(*this, keys.Data(), uniformSize);
            moves = SortByKey(keys.Data(), n, order.Data());
        }
        if (moves) {
            // The sorted polygons are gathered into scratch memory and copied back over the
            // stored ones; polygons of one size need no table of starts and keep their sizes.
            int* data = indices.GetData();
            const int* sizes = polygonSizes.GetData();
            std::unique_ptr<Scratch<uint32_t>> startsIn;
            if (!uniform) {
                startsIn = std::make_unique<Scratch<uint32_t>>(n);
                PolygonStarts(polygonSizes, startsIn->Data());
            }
            const uint32_t* starts = startsIn ? startsIn->Data() : nullptr;
            auto startOf = [&](uint32_t j) -> int64 {
                return starts ? starts[j] : static_cast<int64>(j) * uniformSize;
            };
            int64 used = 0;
            for (size_t j = 0; j < n; ++j) {
                used += sizes[j];
            }
            Scratch<int> sorted(static_cast<size_t>(used));
            int* out = sorted.Data();
            for (size_t i = 0; i < n; ++i) {
                // The sorted order jumps about the stored polygons: ask for those a few steps
                // ahead while this one is copied.
                if (starts && i + 32 < n) {
                    const uint32_t ahead = order[i + 32];
                    __builtin_prefetch(sizes + ahead);
                    __builtin_prefetch(starts + ahead);
                }
                if (i + 16 < n) {
                    __builtin_prefetch(data + startOf(order[i + 16]));
                }
                const uint32_t j = order[i];
                const int size = sizes[j];
                const int64 from = startOf(j);
                std::copy(data + from, data + from + size, out);
                out += size;
            }
            // Indices that no polygon uses stay behind the polygons' ones.
            std::copy(sorted.Data(), sorted.Data() + used, data);
            if (!uniform) {
                Scratch<int> sortedSizes(n);
                for (size_t i = 0; i < n; ++i) {
                    sortedSizes[i] = sizes[order[i]];
                }
                std::copy(sortedSizes.Data(), sortedSizes.Data() + n, polygonSizes.GetData());
            }
        }
    }
    // Runs of triangles (and of quadrilaterals) that follow each other go into one primitive:
    // the same faces and edges as one polygon each, but far fewer primitives to draw. Larger
    // polygons stay polygons.
    m_runs.clear();
    int64 start = 0;
    for (int64 i = 0; i < count; ++i) {
        const int size = polygonSizes[i];
        const unsigned mode = size == 3 ? GL_TRIANGLES : (size == 4 ? GL_QUADS : GL_POLYGON);
        if (!m_runs.empty() && mode != GL_POLYGON && m_runs.back().mode == mode) {
            m_runs.back().count += size;
        } else {
            m_runs.push_back(Run{mode, start, size});
        }
        start += size;
    }
    m_runs.shrink_to_fit();
    m_sortedPolygons = count;
    m_polygonVertices = start;
}

void CGLObjectPOLY::Draw(POINT, const ViewportRecord*, int transparentPass) {
    if (surface::UsesPolygonOffset(surfaceFlags)) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    Fill(transparentPass);
    Outline(transparentPass);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (owner) {
        // The record's polygons, also those that draw nothing (they were never stored).
        owner->AddPolygonCount(static_cast<int>(polygonSizes.GetSize() + m_leftOutPolygons));
    }
}

void CGLObjectPOLY::Fill(int transparentPass) {
    const FaceSelection selection = surface::FillSelection(surfaceFlags, transparentPass);
    if (!selection.Any()) {
        return;
    }
    surface::SetFillBlending(transparentPass);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GetAppState().geForceMode ? GL_FALSE : GL_TRUE);
    surface::SetFillColour((surfaceFlags & surface::kLit) != 0, color, alpha);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!(surfaceFlags & surface::kSilhouette)) {
        DrawLists(selection.front, selection.back);
        return;
    }
    surface::SetCulling(selection);
    surface::SetSilhouetteBlending(owner && owner->GetBrightBackground());
    DrawSilhouette();
}

void CGLObjectPOLY::Outline(int transparentPass) {
    const FaceSelection selection = surface::OutlineSelection(surfaceFlags, transparentPass);
    if (!selection.Any()) {
        return;
    }
    surface::SetOutlineState(transparentPass, alpha);
    glLineWidth(1.0f);
    DrawLists(selection.front, selection.back);
}

void CGLObjectPOLY::PrepareGL() {
    EnsurePolygonOrder();
}

void CGLObjectPOLY::NeededLists(bool& needFront, bool& needBack) const {
    bool front = false;
    bool back = false;
    for (int pass = 0; pass < 2; ++pass) {
        const FaceSelection outline = surface::OutlineSelection(surfaceFlags, pass);
        front = front || outline.front;
        back = back || outline.back;
        if (!(surfaceFlags & surface::kSilhouette)) {
            const FaceSelection fill = surface::FillSelection(surfaceFlags, pass);
            front = front || fill.front;
            back = back || fill.back;
        }
    }
    // Outside GeForce mode one list serves both sides; in GeForce mode each side that some
    // drawing selects has its own.
    if (GetAppState().geForceMode) {
        needFront = front;
        needBack = back;
    } else {
        needFront = front || back;
        needBack = false;
    }
}

bool CGLObjectPOLY::ListComplete(const ListInProgress& list) const {
    return list.run >= m_runs.size();
}

bool CGLObjectPOLY::DrawsFromLists() const {
    bool needFront = false;
    bool needBack = false;
    NeededLists(needFront, needBack);
    return (needFront || needBack) && (!needFront || frontList >= 0) && (!needBack || backList >= 0);
}

int64 CGLObjectPOLY::PendingListVertices() const {
    bool needFront = false;
    bool needBack = false;
    NeededLists(needFront, needBack);
    if (polygonSizes.IsEmpty() || (!needFront && !needBack)) {
        return 0;
    }
    int64 perList = m_polygonVertices;
    if (m_sortedPolygons != polygonSizes.GetSize()) {
        perList = 0;
        for (int size : polygonSizes) {
            perList += size;
        }
    }
    // Lists of fewer polygons (a merge came after them) are recorded again.
    const bool stale = m_listedPolygons != polygonSizes.GetSize();
    int64 pending = 0;
    if (needFront && (frontList < 0 || stale)) {
        pending += perList - (stale ? 0 : m_frontInProgress.at);
    }
    if (needBack && (backList < 0 || stale)) {
        pending += perList - (stale ? 0 : m_backInProgress.at);
    }
    return pending;
}

void CGLObjectPOLY::DropStaleLists(CGLObjectTEX* tex) {
    const bool recording = !m_frontInProgress.pieces.empty() || !m_backInProgress.pieces.empty();
    if (frontList < 0 && backList < 0 && !recording) {
        return;
    }
    // A texture object that a cycle step brought in may map the vertices without stored
    // coordinates differently, or the lists may have none; pieces recorded with coordinates
    // for a texture that has gone would be finished without.
    if (m_listedPolygons != polygonSizes.GetSize() || (tex && ListsNeedTexCoordsFor(*tex)) ||
        (!tex && recording && m_listsHaveTexCoords)) {
        DeleteLists();
    }
}

int64 CGLObjectPOLY::CompileList(int64 vertexBudget) {
    bool needFront = false;
    bool needBack = false;
    NeededLists(needFront, needBack);
    if (polygonSizes.IsEmpty() || (!needFront && !needBack)) {
        return 0;
    }
    EnsurePolygonOrder();
    CGLObjectTEX* tex = textured ? FindTexture() : nullptr;
    DropStaleLists(tex);
    if (frontList < 0 && backList < 0 && m_frontInProgress.pieces.empty() &&
        m_backInProgress.pieces.empty()) {
        m_listedPolygons = polygonSizes.GetSize();
        m_listsHaveTexCoords = tex != nullptr;
        m_listsUseMapping = tex && !AllVerticesHaveStoredUV();
        m_listsMapping = tex ? tex->GetMappingKey() : CGLObjectTEX::MappingKey{};
    }
    struct Side {
        bool needed;
        int& list;
        ListInProgress& progress;
        bool negateNormals;
    };
    Side sides[] = {{needFront, frontList, m_frontInProgress, false},
                    {needBack, backList, m_backInProgress, true}};
    int64 recorded = 0;
    for (Side& side : sides) {
        if (!side.needed || side.list >= 0) {
            continue;
        }
        if (owner) {
            owner->SetSkipSlowFrameCheck(1);
        }
        while (recorded < vertexBudget || recorded == 0) {
            const int64 limit = std::min(kPieceVertices, std::max<int64>(vertexBudget - recorded, 1));
            const int64 piece = RecordPiece(side.progress, side.negateNormals, tex, limit);
            if (piece < 0) {
                return recorded;  // no list name now; the view asks again later
            }
            recorded += piece;
            if (ListComplete(side.progress)) {
                side.list = FinishList(side.progress);
                break;
            }
        }
        if (recorded >= vertexBudget) {
            break;
        }
    }
    return recorded;
}

int64 CGLObjectPOLY::RecordPiece(ListInProgress& list, bool negateNormals, CGLObjectTEX* tex, int64 limit) {
    const GLuint name = glGenLists(1);
    if (name == 0) {
        return -1;
    }
    const phasetrace::Scope phase("record");
    glNewList(name, GL_COMPILE);
    const bool withTexture = tex != nullptr;
    const float sign = negateNormals ? -1.0f : 1.0f;
    int64 recorded = 0;
    while (list.run < m_runs.size() && recorded < limit) {
        const Run& run = m_runs[list.run];
        const int64 runEnd = run.start + run.count;
        int64 end = runEnd;
        if (run.mode != GL_POLYGON) {
            // Whole triangles or quadrilaterals only.
            const int64 perPolygon = run.mode == GL_TRIANGLES ? 3 : 4;
            const int64 room = (limit - recorded + perPolygon - 1) / perPolygon * perPolygon;
            end = std::min(runEnd, list.at + room);
        }
        glBegin(run.mode);
        for (int64 i = list.at; i < end; ++i) {
            const int k = indices[i];
            const Vec3& n = normals[k];
            const Vec3& p = vertices[k];
            glNormal3f(sign * n.x, sign * n.y, sign * n.z);
            if (withTexture) {
                float u, v;
                surface::TexCoordOf(static_cast<size_t>(k), p, uvs, *tex, u, v);
                glTexCoord2f(u, v);
            }
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        recorded += end - list.at;
        list.at = end;
        if (end == runEnd && ++list.run < m_runs.size()) {
            list.at = m_runs[list.run].start;
        }
    }
    glEndList();
    list.pieces.push_back(name);
    return recorded;
}

int CGLObjectPOLY::FinishList(ListInProgress& list) {
    if (list.pieces.size() == 1) {
        return static_cast<int>(list.pieces.front());
    }
    const GLuint name = glGenLists(1);
    if (name == 0) {
        return -1;  // drawn from the arrays meanwhile; the pieces go with the next DeleteLists
    }
    glNewList(name, GL_COMPILE);
    for (unsigned piece : list.pieces) {
        glCallList(piece);
    }
    glEndList();
    return static_cast<int>(name);
}

void CGLObjectPOLY::DrawLists(bool front, bool back) {
    CGLObjectTEX* tex = textured ? FindTexture() : nullptr;
    const bool geForce = GetAppState().geForceMode;
    if (polygonSizes.IsEmpty()) {
        return;
    }
    EnsurePolygonOrder();
    DropStaleLists(tex);
    const bool frontArrays = (geForce ? front : true) && frontList < 0;
    const bool backArrays = geForce && back && backList < 0;
    if ((frontArrays || backArrays) && owner) {
        // Drawn before its lists, the surface takes longer than the frames that call them.
        owner->SetSkipSlowFrameCheck(1);
    }

    // The texture is bound here, not in the lists: whichever texture object is found now
    // (a cycle step replaces them) gets its texture created and drawn.
    if (tex) {
        tex->CreateTexture();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex->textureName);
    }

    float shift[3];
    const bool scrolls = surface::TextureScroll(tex, anim.frame, shift);
    GLint previousMode = GL_MODELVIEW;
    if (scrolls) {
        glGetIntegerv(GL_MATRIX_MODE, &previousMode);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(shift[0], shift[1], shift[2]);
        glMatrixMode(static_cast<GLenum>(previousMode));
    }

    if (geForce) {
        glEnable(GL_CULL_FACE);
        if (front) {
            glCullFace(GL_BACK);
            frontList >= 0 ? glCallList(static_cast<GLuint>(frontList)) : DrawArrays(false, tex);
        }
        if (back) {
            glCullFace(GL_FRONT);
            backList >= 0 ? glCallList(static_cast<GLuint>(backList)) : DrawArrays(true, tex);
        }
    } else {
        surface::SetCulling(FaceSelection{front, back});
        frontList >= 0 ? glCallList(static_cast<GLuint>(frontList)) : DrawArrays(false, tex);
    }

    glDisable(GL_CULL_FACE);
    if (scrolls) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(previousMode));
    }
}

void CGLObjectPOLY::DrawArrays(bool negateNormals, CGLObjectTEX* tex) {
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "vertex arrays of packed floats");
    const int64 n = vertices.GetSize();
    if (m_runs.empty() || n == 0) {
        return;
    }
    std::vector<Vec3> negated;
    const Vec3* normalData = normals.GetData();
    if (negateNormals) {
        negated.resize(static_cast<size_t>(n));
        for (int64 k = 0; k < n; ++k) {
            const Vec3& v = normals[k];
            negated[static_cast<size_t>(k)] = Vec3(-1.0f * v.x, -1.0f * v.y, -1.0f * v.z);
        }
        normalData = negated.data();
    }
    std::vector<float> texCoords;
    if (tex) {
        texCoords.resize(static_cast<size_t>(2 * n));
        for (int64 k = 0; k < n; ++k) {
            surface::TexCoordOf(static_cast<size_t>(k), vertices[k], uvs, *tex, texCoords[2 * k],
                                texCoords[2 * k + 1]);
        }
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.GetData());
    glNormalPointer(GL_FLOAT, 0, normalData);
    // Long runs go in parts of whole triangles or quadrilaterals (the same faces in the same
    // order): the driver copies each drawing's indices, and a copy of a whole large surface's
    // would stay with the process as its peak.
    constexpr int64 kIndicesPerDrawing = 3 * 4 * 16384;
    // Every index names one of the n vertices (the reader and the merge check them): with the
    // range given, the driver need not scan each drawing's indices for it.
    const GLuint lastVertex = static_cast<GLuint>(n - 1);
    const int* last = nullptr;
    for (const Run& run : m_runs) {
        for (int64 at = run.start; at < run.start + run.count; at += kIndicesPerDrawing) {
            const int64 count = std::min(kIndicesPerDrawing, run.start + run.count - at);
            glDrawRangeElements(run.mode, 0, lastVertex, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                indices.GetData() + at);
            last = indices.GetData() + at + count - 1;
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // A list leaves its last vertex's normal and texture coordinate current; so does this.
    if (last) {
        const Vec3& v = normalData[*last];
        glNormal3f(v.x, v.y, v.z);
        if (tex) {
            glTexCoord2f(texCoords[2 * static_cast<size_t>(*last)],
                         texCoords[2 * static_cast<size_t>(*last) + 1]);
        }
    }
}

void CGLObjectPOLY::DrawSilhouette() {
    glDisable(GL_LIGHTING);
    EnsurePolygonOrder();
    const Vec3 w = surface::SilhouetteViewDirection(cameraMatrix);
    const float cR = std::max(color[0] / 255.0f, 0.1f);
    const float cG = std::max(color[1] / 255.0f, 0.1f);
    const float cB = std::max(color[2] / 255.0f, 0.1f);
    int64 start = 0;
    for (int size : polygonSizes) {
        glBegin(GL_POLYGON);
        for (int64 i = start; i < start + size; ++i) {
            const int k = indices[i];
            const Vec3& n = normals[k];
            const Vec3& p = vertices[k];
            const float s = surface::SilhouetteFactor(w, n);
            glColor4f(s * cR, s * cG, s * cB, alpha);
            glNormal3f(n.x, n.y, n.z);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        start += size;
    }
}

bool IsGeForceAdapterIn(const std::string& pciDevicesDir, const std::string& nvidiaGpusDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> devices;
    for (fs::directory_iterator it(pciDevicesDir, error), end; !error && it != end; it.increment(error)) {
        devices.push_back(it->path());
    }
    std::sort(devices.begin(), devices.end());
    std::string primary;
    for (const fs::path& device : devices) {
        std::ifstream bootVga(device / "boot_vga");
        char flag = 0;
        if (bootVga.get(flag) && flag == '1') {
            primary = device.filename().string();  // the last primary device wins
        }
    }
    if (primary.empty()) {
        return false;
    }
    std::ifstream information(fs::path(nvidiaGpusDir) / primary / "information");
    std::string line;
    while (std::getline(information, line)) {
        if (line.rfind("Model:", 0) == 0) {
            return line.find("GeForce") != std::string::npos;
        }
    }
    return false;
}

bool IsGeForceAdapter() {
    return IsGeForceAdapterIn("/sys/bus/pci/devices", "/proc/driver/nvidia/gpus");
}
