// The polygon surface object ("POLY"): a static mesh stored quantised inside its bounding
// box, drawn from its arrays until its display lists have been recorded (the view records
// them once a frame has shown the surface) and from the lists after that, with fill and
// outline switches, silhouette shading and an optional (scrolling) texture. Also the pieces
// the animated polygon object shares with it, and the display-adapter test behind GeForce
// mode.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "CArray.h"
#include "GLObject.h"
#include "GLObjectTEX.h"
#include "Vector3.h"

namespace surface {

using Vec3 = VGTL::Math::Vector3_T<float>;

// q / 65535 x range + min on each axis.
Vec3 DecodePosition(uint16_t x, uint16_t y, uint16_t z, const float min[3], const float range[3]);
// theta = q / 65535 x pi, phi = q / 65535 x 2 pi - pi; (cos phi sin theta, sin phi sin theta, cos theta).
Vec3 DecodeNormal(uint16_t theta, uint16_t phi);

// Throws SceneFormatError unless the polygons' index runs fit in indices and every index
// they use names one of vertexCount vertices.
void CheckPolygons(const CArray<int>& polygonSizes, const CArray<int>& indices, int64 vertexCount);

// A record's polygons where they lie in the file image, not yet copied: one size byte per
// polygon, and the indices of all polygons one after the other, 2 or 4 bytes each.
struct StoredPolygons {
    const unsigned char* sizes = nullptr;
    int64 polygonCount = 0;
    const unsigned char* indices = nullptr;
    int64 indexCount = 0;
    int indexWidth = 2;  // bytes: 2 (uint16) or 4 (int32)
};
// Registers the polygon items of a tagged surface record (505 the sizes, 506 or 507 the
// indices) to be noted in stored instead of copied; of two index items the later one in
// the record counts. stored points into the image, which must outlive its use.
void AddPolygonItems(ItemReader& items, StoredPolygons& stored);
// Checks the stored polygons as CheckPolygons does, every polygon (also one that draws
// nothing), and copies those of three vertices or more into polygonSizes and indices in
// stored order, with their indices unchanged. A polygon of fewer vertices draws nothing,
// so it costs nothing after the check; indices no polygon uses are not kept either.
// Returns how many polygons were left out.
int64 KeepDrawablePolygons(const StoredPolygons& stored, int64 vertexCount, CArray<int>& polygonSizes,
                           CArray<int>& indices);
// The legacy tail shared by both surface kinds: int32 polygon count, one uint8 size per
// polygon, then the indices (int32 when vertexCount is above 65535, else uint16). Keeps the
// polygons that draw (KeepDrawablePolygons) and returns how many were left out.
int64 ReadLegacyPolygons(int64& offset, const FileImage& image, int vertexCount, CArray<int>& polygonSizes,
                         CArray<int>& indices);

// Which faces a fill or an outline draws in this pass.
struct FaceSelection {
    bool front = false;
    bool back = false;
    bool Any() const { return front || back; }
};
// Fill: back faces 0x2 (0x8: in the transparent pass), front faces 0x4 (0x10).
FaceSelection FillSelection(int surfaceFlags, int transparentPass);
// Outline: back faces 0x40 (0x100: in the transparent pass), front faces 0x80 (0x200).
FaceSelection OutlineSelection(int surfaceFlags, int transparentPass);

// The view direction in object space for silhouette shading, from the object's camera
// matrix (OpenGL element order); zero when the matrix's first column is zero.
Vec3 SilhouetteViewDirection(const double cameraMatrix[16]);
// (1 - (w.n)^2)^4: 1 for faces seen edge-on, 0 for faces seen head-on.
float SilhouetteFactor(const Vec3& w, const Vec3& n);

// The texture translation for a scrolling texture at an animation frame: frame x |v| along
// v / |v|, wrapped by the limit once it exceeds it. A limit of 0 or below never wraps
// (wrapping by it is undefined). Returns false when tex does not scroll (no texture matrix
// is pushed then).
bool TextureScroll(const CGLObjectTEX* tex, int frame, float translation[3]);

// The "TEX " object of this id in the owner's list: the first one, or with textureFilter other
// than -1 the first whose key equals it; null when there is none.
CGLObjectTEX* FindTexture(IChildView* owner, int id, int textureFilter);

// The "TEX " objects of an object list by id, each id's in list order: every surface of a
// load finds its texture with one lookup instead of a walk over the whole list.
class TextureIndex {
public:
    explicit TextureIndex(const std::vector<CGLObject*>& objects);
    // What FindTexture would find in the indexed list.
    CGLObjectTEX* Find(int id, int textureFilter) const;
    bool Empty() const { return m_byId.empty(); }

private:
    std::unordered_map<int, std::vector<CGLObjectTEX*>> m_byId;
};

// A surface's texture object. The scene walker links every surface once per load from an
// index of the list (Link); otherwise, and whenever the owner's object list has changed since
// (a cycle step replaces texture objects), the surface looks it up again itself, so that the
// idle tick and the frames do not walk a copy of the whole list for every surface.
class TextureLink {
public:
    CGLObjectTEX* Get(IChildView* owner, int id, int textureFilter);
    // The texture of (id, textureFilter) in the owner's list at revision, taken from index.
    void Link(const TextureIndex& index, unsigned revision, int id, int textureFilter);

private:
    bool m_resolved = false;
    unsigned m_revision = 0;
    int m_id = 0;
    int m_filter = 0;
    CGLObjectTEX* m_texture = nullptr;
};

// Texture coordinate of vertex k: its stored one when there is one (stored ones may be
// fewer than the vertices, and a merge marks vertices without one with NaN), else the
// texture's planar mapping of the position; (0, 0) when neither gives one.
template <class UV>
void TexCoordOf(size_t k, const Vec3& position, const std::vector<UV>& stored, const CGLObjectTEX& tex,
                float& u, float& v) {
    if (k < stored.size() && std::isfinite(stored[k].u) && std::isfinite(stored[k].v)) {
        u = stored[k].u;
        v = stored[k].v;
        return;
    }
    u = 0.0f;
    v = 0.0f;
    tex.TexCoordAt(position.x, position.y, position.z, u, v);
}

// OpenGL states the two surface kinds share (they stay set after the draw).
// Fill blending: (source alpha, one minus source alpha) without depth writes in the
// transparent pass; no blending and depth writes in the opaque pass. Line smoothing off.
void SetFillBlending(int transparentPass);
// Lit: lighting on and the colour as front-and-back material (specular white); else
// lighting off and the colour as the current colour. Colour bytes / 255, the object's alpha.
void SetFillColour(bool lit, const unsigned char color[4], float alpha);
// Outlines: line smoothing off; additive blending without depth writes in the transparent
// pass, else no blending and depth writes; lighting off; dark grey; polygon mode line.
void SetOutlineState(int transparentPass, float alpha);
// Silhouette blending: line smoothing off, blending on without depth writes, ordinary alpha
// blending on a bright background and additive blending on a dark one.
void SetSilhouetteBlending(bool brightBackground);
// Culling for a face selection: off for both faces, else the unselected side culled.
void SetCulling(const FaceSelection& selection);

// Whether polygon offset is on for the object's whole draw (any switch from 0x40 up).
inline bool UsesPolygonOffset(int surfaceFlags) {
    return surfaceFlags > 63;
}

// Surface drawing switches.
enum : int {
    kFillBack = 0x2,
    kFillFront = 0x4,
    kFillBackTransparent = 0x8,
    kFillFrontTransparent = 0x10,
    kOutlineBack = 0x40,
    kOutlineFront = 0x80,
    kOutlineBackTransparent = 0x100,
    kOutlineFrontTransparent = 0x200,
    kLit = 0x800,
    kSilhouette = 0x80000,
};

}  // namespace surface

class CGLObjectPOLY : public CGLObject {
public:
    struct UVCoordinate {
        float u;
        float v;
    };
    // One stored vertex of item 504: quantised position and normal angles.
    struct polygoncoordinates {
        uint16_t x, y, z, theta, phi;
    };
    static_assert(sizeof(UVCoordinate) == 8, "read straight from scene records");
    static_assert(sizeof(polygoncoordinates) == 10, "read straight from scene records");

    explicit CGLObjectPOLY(IChildView* owner);
    ~CGLObjectPOLY() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Steps the frame only while a scrolling texture is attached.
    void AdvanceFrame() override;
    // Whether a scrolling texture is attached.
    bool IsAnimated() const override;
    // Deletes the display lists only; the next draws use the arrays and the lists can be
    // recorded again from them.
    void ReleaseGL() override;
    // Sorts the polygons into drawing order (see ComputePolygonOrder) ahead of the first draw.
    void PrepareGL() override;
    // Vertices still to be recorded for the lists that the fill and the outline of either pass
    // call: polygon vertices per list, less what earlier pieces recorded.
    int64 PendingListVertices() const override;
    // Records the pending lists piece by piece, each piece ending at the first polygon
    // boundary past the budget left or past 131,072 vertices, until vertexBudget vertices are
    // recorded (at least one polygon). A list of several pieces is one list calling them.
    int64 CompileList(int64 vertexBudget) override;
    // Whether the draws call display lists (all lists the surface needs are complete).
    bool DrawsFromLists() const;
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Takes other's mesh when it has this object's id, flags and colour, leaving other
    // empty; the bounding box stays as it is.
    void Merge(CGLObjectPOLY& other);
    // The record's polygons of fewer than three vertices, which the reader checked and left
    // out (they draw nothing); a merge takes over the piece's. They still count among the
    // drawn polygons that the view adds up.
    int64 LeftOutPolygons() const { return m_leftOutPolygons; }

    // The texture object drawn on this surface: the first "TEX " object of this id whose key
    // matches textureFilter (any key when it is -1); null when there is none.
    CGLObjectTEX* FindTexture() const;
    // Takes the texture from index, an index of the owner's object list at revision.
    void LinkTexture(const surface::TextureIndex& index, unsigned revision);
    // Polygon numbers sorted by the dominant axis of each polygon's first normal (z-facing,
    // then y-facing, then x-facing, each from low to high coordinate; equal keys in stored
    // order), and each polygon's start in indices (in stored polygon order).
    void ComputePolygonOrder(std::vector<size_t>& order, std::vector<int>& starts) const;

    int frontList = -1;  // stored normals
    int backList = -1;   // negated normals; GeForce mode only
    CArray<VGTL::Math::Vector3_T<float>> vertices;
    CArray<VGTL::Math::Vector3_T<float>> normals;
    // The polygons that draw: the reader keeps those of three vertices or more (see
    // LeftOutPolygons). The first draw (or PrepareGL) puts them into drawing order, so that
    // the lists, the array drawing and the silhouette all walk them as stored.
    CArray<int> polygonSizes;
    CArray<int> indices;
    std::vector<UVCoordinate> uvs;  // empty, or one per vertex (NaN where a merge had none)
    int textureFilter = -1;
    int surfaceFlags = 0;
    unsigned char color[4] = {0, 0, 0, 0};  // red, green, blue, unused

private:
    // A stretch of the sorted polygons drawn as one primitive: a run of triangles, a run of
    // quadrilaterals, or one polygon of another size. start and count in indices.
    struct Run {
        unsigned mode;
        int64 start;
        int64 count;
    };
    // One display list in the making: the pieces recorded so far and where the next begins.
    struct ListInProgress {
        std::vector<unsigned> pieces;
        size_t run = 0;
        int64 at = 0;  // in indices
    };

    void DecodeVertices(const std::vector<polygoncoordinates>& coords, const float min[3],
                        const float range[3]);
    // Puts the polygons into drawing order, once for the polygons there are (a merge appends
    // more, which sorts again), and finds the runs.
    void EnsurePolygonOrder();
    void Fill(int transparentPass);
    void Outline(int transparentPass);
    // Draws the selected faces: from the lists when they are complete, else from the arrays.
    void DrawLists(bool front, bool back);
    // The same triangles, in the same order and with the same attributes as the lists.
    void DrawArrays(bool negateNormals, CGLObjectTEX* tex);
    // Which lists the fill and the outline of either pass call.
    void NeededLists(bool& front, bool& back) const;
    // Drops lists (and pieces) that no longer fit: recorded for fewer polygons, or with
    // texture coordinates that do not fit tex.
    void DropStaleLists(CGLObjectTEX* tex);
    // Records the next piece of a list, at least one polygon, ending at the first polygon
    // boundary at or past limit vertices. Returns the vertices recorded; -1 when no list
    // name could be had. With tex the piece carries texture coordinates (the texture itself
    // is bound when the list is called).
    int64 RecordPiece(ListInProgress& list, bool negateNormals, CGLObjectTEX* tex, int64 limit);
    // The list that calls a finished list's pieces in order (the piece itself when it is one).
    int FinishList(ListInProgress& list);
    bool ListComplete(const ListInProgress& list) const;
    void DeleteLists();
    // Whether the lists' texture coordinates do not fit tex: compiled without any, or with
    // another planar mapping for vertices without a stored coordinate.
    bool ListsNeedTexCoordsFor(const CGLObjectTEX& tex) const;
    bool AllVerticesHaveStoredUV() const;
    void DrawSilhouette();

    mutable surface::TextureLink m_textureLink;
    int64 m_leftOutPolygons = 0;
    int64 m_sortedPolygons = -1;  // the polygon count the stored order was sorted for
    int64 m_polygonVertices = 0;  // then: the vertices of all polygons (one list's worth)
    std::vector<Run> m_runs;
    ListInProgress m_frontInProgress;
    ListInProgress m_backInProgress;
    int64 m_listedPolygons = 0;  // the polygon count the lists (or pieces) were recorded for
    bool m_listsHaveTexCoords = false;
    bool m_listsUseMapping = false;  // some vertex took the texture's planar mapping
    CGLObjectTEX::MappingKey m_listsMapping{};
};

// Whether the primary display adapter's model name contains "GeForce". On Linux the name
// is exposed by NVIDIA's driver only: the boot VGA device among the PCI devices is the
// primary adapter, and /proc/driver/nvidia/gpus/<its address>/information names its model.
// false when the system does not say.
bool IsGeForceAdapter();
// The same with the two folders given (tests point them at a made-up tree).
bool IsGeForceAdapterIn(const std::string& pciDevicesDir, const std::string& nvidiaGpusDir);
