// Window-free behaviour of the surfaces and textures: polygon order, merging, drawing
// switches, texture scrolling and mapping, the animation phase, the adapter test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "GLObjectTEX.h"
#include "PolySceneSupport.h"
#include "SurfaceRecords.h"

using namespace scenewriter;

namespace {

void SetBox(SurfaceMesh& mesh, float x0, float y0, float z0, float dx, float dy, float dz) {
    // The box is given as a minimum corner and an extent per axis.
    mesh.min[0] = x0, mesh.min[1] = y0, mesh.min[2] = z0;
    mesh.range[0] = dx, mesh.range[1] = dy, mesh.range[2] = dz;
}

// A triangle whose vertices share one normal, its first vertex at p.
void AddFacet(PolyRecord& rec, float px, float py, float pz, float nx, float ny, float nz) {
    // Every facet appends three new vertices, even at an existing place. The polygon refers to
    // them by the indices AddVertex returns.
    const int32_t a = rec.AddVertex(px, py, pz, nx, ny, nz);
    const int32_t b = rec.AddVertex(px + 0.1f, py, pz, nx, ny, nz);
    const int32_t c = rec.AddVertex(px, py + 0.1f, pz, nx, ny, nz);
    rec.AddPolygon({a, b, c});
}

// Writes the record as the scene's only POLY object with the given id (default -1) and version
// (default 2), then loads it through the fake view.
ObjectList Load(const PolyRecord& rec, FakeChildView& view, int id = -1, int version = 2) {
    SceneWriter writer(version);
    CommonFields common;
    common.id = id;
    writer.Object("POLY", common, rec.Tagged(), rec.Legacy());
    return LoadSurfaceScene(writer, view);
}

// Adds one triangle for each full group of three vertices, then loose vertices that no polygon
// uses until vertexCount is reached. Mesh(100, ...) gives 33 triangles and one loose vertex, and
// Mesh(10, ...) gives 3 triangles and one loose vertex.
PolyRecord Mesh(int vertexCount, uint32_t color, int flags) {
    PolyRecord rec;
    rec.color = color;
    rec.surfaceFlags = flags;
    SetBox(rec, 0, 0, 0, 1, 1, 1);
    for (int i = 0; i + 2 < vertexCount; i += 3) {
        AddFacet(rec, 0.5f, 0.5f, 0.5f, 0, 0, 1);
    }
    while (static_cast<int>(rec.vertices.size()) < vertexCount) {
        rec.AddVertex(0, 0, 0, 0, 0, 1);
    }
    return rec;
}

}  // namespace

TEST(PolySurface, PolygonsAreOrderedByDominantNormalAxis) {
    PolyRecord rec;
    SetBox(rec, 0, 0, 0, 10, 10, 10);
    AddFacet(rec, 5, 0, 0, 1, 0, 0);        // 0: x-facing, x = 5
    AddFacet(rec, 0, 0, 8, 0, 0, 1);        // 1: z-facing, z = 8
    AddFacet(rec, 0, 3, 0, 0, -1, 0);       // 2: y-facing (negative), y = 3
    AddFacet(rec, 1, 0, 0, -1, 0, 0);       // 3: x-facing, x = 1
    AddFacet(rec, 0, 0, 2, 0, 0, -1);       // 4: z-facing, z = 2
    AddFacet(rec, 0, 0, 5, 0, 0.6f, 0.8f);  // 5: mostly z: z group, z = 5
    FakeChildView view;
    const ObjectList objects = Load(rec, view);
    const auto* poly = Only<CGLObjectPOLY>(objects);
    ASSERT_NE(poly, nullptr);
    std::vector<size_t> order;
    std::vector<int> starts;
    poly->ComputePolygonOrder(order, starts);
    // Z-facing polygons come first, ordered by z, then the y group, then the x group ordered by x.
    // That gives 4 (z 2), 5 (z 5), 1 (z 8), 2, 3 (x 1) and 0 (x 5). Facet 5 counts as z because
    // |0.8| is its largest normal component.
    EXPECT_EQ(order, (std::vector<size_t>{4, 5, 1, 2, 3, 0}));
    // starts are indexed by stored polygon, not by sorted position: each triangle's first index, 3
    // apart.
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 6, 9, 12, 15}));
}

// The order of many polygons, and of a few (sorted another way), equals a stable comparison
// sort by the documented key: equal keys (a coarse grid, empty polygons, one key for all) keep
// their stored order, and keys below the groups' bases (points outside the bounding box) and
// of both signs sort by value. Non-finite keys (a box of NaNs from a hostile record) still
// give every polygon exactly once. Putting the polygons into that order moves each one's
// indices whole, of one size or of several, and leaves indices that no polygon uses behind
// them.
TEST(PolySurface, PolygonOrderOfManyPolygonsIsAStableSortByKey) {
    struct Case {
        const char* name;
        float boxMin;    // the box is boxMin .. boxMin + 10 on each axis
        float spread;    // vertices lie in 0 .. spread on each axis
        int grid;        // coordinates snap to this many steps (ties); 0: ascending with the polygon
        int emptyEvery;  // every n-th polygon has no vertices (0: none)
        bool finiteKeys;
        int count;
        int normalKinds;  // normals drawn from the first this many of five
        bool mixedSizes;  // polygons of 3 to 6 vertices, else triangles
    };
    const float nan = std::nanf("");
    // The counts of 256 and 257 sit on either side of the limit that the "few" cases name. Each
    // remaining case targets one rule from the comment above.
    const Case cases[] = {{"grid with many ties", 0, 10, 4, 0, true, 5000, 5, false},
                          {"fine positions", 0, 10, 100000, 0, true, 5000, 5, false},
                          {"points far below the box", 1000, 10, 50, 0, true, 5000, 5, false},
                          {"keys of both signs", 500, 10, 1000, 7, true, 5000, 5, false},
                          {"keys far below zero", 5e6f, 10, 1000, 0, true, 5000, 5, false},
                          {"empty polygons among the rest", 0, 10, 8, 3, true, 5000, 5, false},
                          {"box of NaNs", nan, 10, 8, 0, false, 5000, 5, false},
                          {"one key for all", 0, 10, 1, 0, true, 5000, 1, false},
                          {"stored in order already", 0, 10, 0, 0, true, 5000, 1, false},
                          {"polygons of several sizes", 0, 10, 64, 5, true, 5000, 5, true},
                          {"several sizes in order already", 0, 10, 0, 0, true, 5000, 1, true},
                          {"few: grid with many ties", 0, 10, 4, 0, true, 50, 5, false},
                          {"few: keys of both signs, empty polygons", 500, 10, 1000, 7, true, 256, 5, false},
                          {"few: one more than sorted by comparison", 0, 10, 8, 3, true, 257, 5, false},
                          {"few: box of NaNs", nan, 10, 8, 0, false, 50, 5, false},
                          {"few: in order already, several sizes", 0, 10, 0, 0, true, 50, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A POLY built directly with no view. Its bbox alternates minimum and maximum per axis.
        CGLObjectPOLY poly(nullptr);
        for (int a = 0; a < 3; ++a) {
            poly.bbox[2 * a] = c.boxMin;
            poly.bbox[2 * a + 1] = c.boxMin + 10;
        }
        // A fixed linear congruential sequence, so every run builds the same polygons. The shift
        // drops the low 8 bits.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        const int count = c.count;
        for (int j = 0; j < count; ++j) {
            // Whenever emptyEvery > 0, polygon 0 is one of the empty polygons.
            const bool empty = c.emptyEvery > 0 && j % c.emptyEvery == 0;
            const int size = empty ? 0 : (c.mixedSizes ? 3 + static_cast<int>(next() % 4) : 3);
            poly.polygonSizes.Add(size);
            if (empty) {
                continue;
            }
            // Grid 0 gives coordinates rising with the polygon index, so keys within a group are
            // already ascending. Otherwise each coordinate is one of grid evenly spaced values in
            // 0 .. spread, which creates ties.
            auto coordinate = [&] {
                return c.grid == 0 ? c.spread * static_cast<float>(j) / count
                                   : c.spread * static_cast<float>(next() % c.grid) / c.grid;
            };
            // Normals along one axis, or with two equal largest components (the z group).
            const float normals[5][3] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0.7f, 0.7f, 0}, {0, 0, 0}};
            // Kind 3 ties x and y, and kind 4 is all zeros. Under the strict comparisons below,
            // both fall into the z group.
            const float* n = normals[next() % static_cast<uint32_t>(c.normalKinds)];
            for (int v = 0; v < size; ++v) {
                // Every vertex is new and its index equals its position, so each polygon's indices
                // are consecutive.
                poly.indices.Add(static_cast<int>(poly.vertices.GetSize()));
                poly.vertices.Add({coordinate(), coordinate(), coordinate()});
                poly.normals.Add({n[0], n[1], n[2]});
            }
        }
        // Five trailing indices that no polygon covers. After the reorder they must stay at the
        // end, in the same order.
        const int unused = 5;
        for (int i = 0; i < unused; ++i) {
            poly.indices.Add(i);
        }
        std::vector<size_t> order;
        std::vector<int> starts;
        poly.ComputePolygonOrder(order, starts);
        // Empty polygons still take a place in the order.
        ASSERT_EQ(order.size(), static_cast<size_t>(count));

        std::vector<size_t> sorted(order);
        std::sort(sorted.begin(), sorted.end());
        for (size_t j = 0; j < sorted.size(); ++j) {
            ASSERT_EQ(sorted[j], j) << "every polygon once";
        }
        // The stored polygons in that order, and the unused indices after them.
        const std::vector<int> storedIndices(poly.indices.begin(), poly.indices.end());
        std::vector<int> expectedSizes, expectedIndices;
        for (size_t j : order) {
            const int size = poly.polygonSizes[static_cast<int64>(j)];
            expectedSizes.push_back(size);
            // Each polygon's run of indices is taken from its stored start, in the computed order.
            expectedIndices.insert(expectedIndices.end(), storedIndices.begin() + starts[j],
                                   storedIndices.begin() + starts[j] + size);
        }
        expectedIndices.insert(expectedIndices.end(), storedIndices.end() - unused, storedIndices.end());
        // A box of NaNs makes every key NaN, so those cases check only the permutation and the
        // moved arrays.
        if (c.finiteKeys) {
            std::vector<double> keys(count, 0.0);
            // The span is the extent plus 1, which is 11 for every case here, keeping points
            // inside the box within [base, base + 1). With boxMin 500, an x point at 5 gives (5 -
            // 500) / 11 + 60 = 15, while a z point gives about -25: keys of both signs.
            const double spanX = static_cast<double>(poly.bbox[1]) - poly.bbox[0] + 1.0;
            const double spanY = static_cast<double>(poly.bbox[3]) - poly.bbox[2] + 1.0;
            const double spanZ = static_cast<double>(poly.bbox[5]) - poly.bbox[4] + 1.0;
            int start = 0;
            for (int j = 0; j < count; ++j) {
                ASSERT_EQ(starts[static_cast<size_t>(j)], start);
                if (poly.polygonSizes[j] > 0) {
                    // A polygon's key comes from its first vertex's position and normal. Empty
                    // polygons keep the key 0.
                    const auto& p = poly.vertices[poly.indices[start]];
                    const auto& n = poly.normals[poly.indices[start]];
                    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
                    // The comparisons are strict, so any tie for the largest component falls
                    // through to the z branch.
                    if (ax > ay && ax > az) {
                        keys[static_cast<size_t>(j)] = (p.x - poly.bbox[0]) / spanX + 60.0;
                    } else if (ay > ax && ay > az) {
                        keys[static_cast<size_t>(j)] = (p.y - poly.bbox[2]) / spanY + 40.0;
                    } else {
                        keys[static_cast<size_t>(j)] = (p.z - poly.bbox[4]) / spanZ + 20.0;
                    }
                }
                start += poly.polygonSizes[j];
            }
            std::vector<size_t> expected(static_cast<size_t>(count));
            for (size_t j = 0; j < expected.size(); ++j) {
                expected[j] = j;
            }
            // stable_sort keeps stored order among equal keys, and the computed order must do the
            // same.
            std::stable_sort(expected.begin(), expected.end(),
                             [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
            EXPECT_EQ(order, expected);
        }
        // PrepareGL must apply the computed order to polygonSizes and indices.
        poly.PrepareGL();
        EXPECT_EQ(std::vector<int>(poly.polygonSizes.begin(), poly.polygonSizes.end()), expectedSizes);
        EXPECT_EQ(std::vector<int>(poly.indices.begin(), poly.indices.end()), expectedIndices);
    }
}

TEST(PolySurface, MergeTakesOnlyEqualPiecesAndOffsetsTheirIndices) {
    const uint32_t red = SurfaceMesh::Rgb(255, 0, 0);
    struct Case {
        const char* name;
        int otherId;
        uint32_t otherColor;
        int otherFlags;
        bool merges;
    };
    // Id, RGB bytes and flags must all match for a merge. The fourth colour byte alone is ignored.
    const Case cases[] = {{"equal", 5, red, 0xC06, true},
                          {"other colour", 5, SurfaceMesh::Rgb(0, 255, 0), 0xC06, false},
                          {"other fourth colour byte", 5, red | 0x7F000000u, 0xC06, true},
                          {"other id", 6, red, 0xC06, false},
                          {"other flags", 5, red, 0xC04, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChildView view;
        const ObjectList targetList = Load(Mesh(100, red, 0xC06), view, 5);
        const ObjectList pieceList = Load(Mesh(10, c.otherColor, c.otherFlags), view, c.otherId);
        auto* target = Only<CGLObjectPOLY>(targetList);
        auto* piece = Only<CGLObjectPOLY>(pieceList);
        ASSERT_TRUE(target && piece);
        const float bboxBefore[6] = {target->bbox[0], target->bbox[1], target->bbox[2],
                                     target->bbox[3], target->bbox[4], target->bbox[5]};
        const int64 targetIndices = target->indices.GetSize();
        const int pieceFirstIndex = piece->indices[0];
        // A refused merge must leave both meshes untouched.
        target->Merge(*piece);
        if (!c.merges) {
            EXPECT_EQ(target->vertices.GetSize(), 100);
            EXPECT_EQ(piece->vertices.GetSize(), 10);
            continue;
        }
        EXPECT_EQ(target->vertices.GetSize(), 110);
        EXPECT_EQ(target->normals.GetSize(), 110);
        EXPECT_EQ(target->polygonSizes.GetSize(), 33 + 3);
        // The piece's first index is shifted by the target's 100 vertices and lands just after the
        // target's own indices.
        EXPECT_EQ(target->indices[targetIndices], pieceFirstIndex + 100);
        EXPECT_TRUE(piece->vertices.IsEmpty() && piece->normals.IsEmpty() && piece->indices.IsEmpty() &&
                    piece->polygonSizes.IsEmpty());
        for (int i = 0; i < 6; ++i) {
            // The merge keeps the target's bbox, even though the vertices come from another
            // object.
            EXPECT_EQ(target->bbox[i], bboxBefore[i]) << "the box is kept";
        }
        // The merged arrays must still pass the polygon check against 110 vertices.
        EXPECT_NO_THROW(
            surface::CheckPolygons(target->polygonSizes, target->indices, target->vertices.GetSize()));
    }
}

// Stored texture coordinates may cover fewer vertices than there are (a short item, or a
// merge of pieces with and without coordinates): the others take the planar mapping.
TEST(PolySurface, MissingTextureCoordinatesFallBackToThePlanarMapping) {
    CGLObjectTEX tex(nullptr);
    tex.mappingMode = 2;
    tex.planeDivisor = 10;  // k = 10 at scale 1, and the identity frame: u = x, v = y
    tex.uvScale[0] = tex.uvScale[1] = 1;

    const uint32_t grey = SurfaceMesh::Rgb(9, 9, 9);
    PolyRecord withUV = Mesh(3, grey, 6);
    withUV.uvs = {{0.1f, 0.2f}, {0.3f, 0.4f}};  // one short
    PolyRecord without = Mesh(3, grey, 6);
    FakeChildView view;
    const ObjectList a = Load(without, view, 1);
    const ObjectList b = Load(withUV, view, 1);
    auto* target = Only<CGLObjectPOLY>(a);
    auto* piece = Only<CGLObjectPOLY>(b);
    // The target has no coordinates and the piece has two of its three. After the merge uvs has
    // one entry per vertex, so 6.
    target->Merge(*piece);
    ASSERT_EQ(target->vertices.GetSize(), 6);
    ASSERT_EQ(target->uvs.size(), 6u);

    struct Case {
        size_t vertex;
        bool stored;
        float u, v;
    };
    // The target's vertices and the piece's last vertex take the planar mapping. Vertices 3 and 4
    // keep the piece's stored pairs.
    const Case cases[] = {
        {0, false, 0, 0}, {2, false, 0, 0}, {3, true, 0.1f, 0.2f}, {4, true, 0.3f, 0.4f}, {5, false, 0, 0}};
    for (const Case& c : cases) {
        const surface::Vec3& p = target->vertices[static_cast<int64>(c.vertex)];
        // Starting at -9 makes an output that TexCoordOf never writes fail the check.
        float u = -9, v = -9;
        surface::TexCoordOf(c.vertex, p, target->uvs, tex, u, v);
        const float wantU = c.stored ? c.u : p.x;
        const float wantV = c.stored ? c.v : p.y;
        EXPECT_NEAR(u, wantU, 1e-5) << c.vertex;
        EXPECT_NEAR(v, wantV, 1e-5) << c.vertex;
    }
}

TEST(SurfaceSwitches, FacesPassesAndPolygonOffset) {
    struct Case {
        int flags;
        int pass;
        bool fillFront, fillBack, outlineFront, outlineBack, offset;
    };
    const Case cases[] = {
        {0xC06, 0, true, true, false, false, true},  // the common value: lit, both faces, opaque
        {0xC06, 1, false, false, false, false, true},
        {0x82B1E, 1, true, true, false, false, true},  // silhouette of both faces, transparent
        {0x82B1E, 0, false, false, false, false, true},
        {0x4, 0, true, false, false, false, false},
        {0x14, 0, false, false, false, false, false},  // front fill moved to the transparent pass
        {0x2C0, 0, false, false, false, true, true},   // front outline transparent, back opaque
        {0x2C0, 1, false, false, true, false, true},
        {63, 1, true, true, false, false, false},  // 0x3F: both fills in the transparent pass
        {64, 0, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        // Per the table's comments, pass 0 is the opaque pass and pass 1 the transparent pass. The
        // offset switch depends on flags alone.
        const surface::FaceSelection fill = surface::FillSelection(c.flags, c.pass);
        const surface::FaceSelection outline = surface::OutlineSelection(c.flags, c.pass);
        const std::string at = std::to_string(c.flags) + " pass " + std::to_string(c.pass);
        EXPECT_EQ(fill.front, c.fillFront) << at;
        EXPECT_EQ(fill.back, c.fillBack) << at;
        EXPECT_EQ(outline.front, c.outlineFront) << at;
        EXPECT_EQ(outline.back, c.outlineBack) << at;
        EXPECT_EQ(surface::UsesPolygonOffset(c.flags), c.offset) << at;
    }
}

TEST(SurfaceSwitches, SilhouetteFactorAndViewDirection) {
    double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};
    // The camera scales every axis by 0.2, yet the direction comes back with length 1 along z.
    const surface::Vec3 w = surface::SilhouetteViewDirection(camera);
    EXPECT_NEAR(w.z, 1.0f, 1e-6);
    EXPECT_NEAR(surface::SilhouetteFactor(w, {1, 0, 0}), 1.0f, 1e-6) << "edge-on glows";
    EXPECT_NEAR(surface::SilhouetteFactor(w, {0, 0, -1}), 0.0f, 1e-6) << "head-on vanishes";
    // The expected values fit (1 - (w·n)²)⁴: with n = (0, 0.6, 0.8), 1 - 0.8² = 0.36, and 0.36⁴ is
    // the result.
    EXPECT_NEAR(surface::SilhouetteFactor(w, {0, 0.6f, 0.8f}), std::pow(1.0f - 0.64f, 4.0f), 1e-6);
    const double zero[16] = {};
    // An all-zero matrix must give a zero direction rather than NaNs.
    const surface::Vec3 none = surface::SilhouetteViewDirection(zero);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST(TextureScroll, TranslationWrapsByTheLimit) {
    struct Case {
        int mode;
        float vx, vy, limit;
        int frame;
        bool scrolls;
        float tx, ty;
    };
    // Scrolling covers g = frame × |v|. A positive limit wraps g by the limit when it is exceeded,
    // along the unit vector. With v = (3, 4), |v| = 5 and frame 1, g = 5 wraps by 4 to 1, giving
    // (0.6, 0.8).
    const Case cases[] = {
        {1, 0.5f, 0, 2, 5, true, 0.5f, 0},  // g = 2.5 wraps to 0.5
        {1, 0.5f, 0, 2, 3, true, 1.5f, 0},  // below the limit: frame x v
        {1, 0, 0.5f, 2, 4, true, 0, 2.0f},  // exactly the limit: not wrapped
        {1, 3, 4, 4, 1, true, 0.6f, 0.8f},  // g = 5 wraps to 1 along (0.6, 0.8)
        {1, 0.5f, 0, 0, 5, true, 2.5f, 0},  // a limit of 0 never wraps
        {1, 0, 0, 2, 5, true, 0, 0},        // no vector: identity, still pushed
        {0, 0.5f, 0, 2, 5, false, 0, 0},    // not scrolling
    };
    for (const Case& c : cases) {
        CGLObjectTEX tex(nullptr);
        tex.scrollMode = c.mode;
        tex.scrollVector[0] = c.vx;
        tex.scrollVector[1] = c.vy;
        tex.scrollLimit = c.limit;
        float t[3] = {-1, -1, -1};
        EXPECT_EQ(surface::TextureScroll(&tex, c.frame, t), c.scrolls);
        if (c.scrolls) {
            EXPECT_NEAR(t[0], c.tx, 1e-5) << c.frame << " limit " << c.limit;
            EXPECT_NEAR(t[1], c.ty, 1e-5) << c.frame << " limit " << c.limit;
            EXPECT_TRUE(std::isfinite(t[0]) && std::isfinite(t[1]));
        }
    }
    // A null texture returns false without touching the output, which may then be null.
    EXPECT_FALSE(surface::TextureScroll(nullptr, 5, nullptr));
}

TEST(PolySurface, FrameStepsOnlyWithAScrollingTexture) {
    PolyRecord rec = Mesh(3, 0, 6);
    rec.textureFilter = 2;
    FakeChildView view;
    SceneWriter writer(2);
    CommonFields common;
    common.id = 8;
    TexRecord other;  // another key: ignored
    other.scrollMode = 1;
    other.scrollVector[0] = 1;
    other.textureKey = 3;
    // Both objects share id 8. In the loaded list the TEX comes first and the POLY is at index 1.
    writer.Object("TEX ", common, other.Tagged(), other.Legacy());
    writer.Object("POLY", common, rec.Tagged(), rec.Legacy());
    const ObjectList objects = LoadSurfaceScene(writer, view);
    auto* poly = dynamic_cast<CGLObjectPOLY*>(objects[1].get());
    poly->AdvanceFrame();
    // Only the texture with key 3 exists, so the POLY has no texture and the frame stays at 0.
    EXPECT_EQ(poly->anim.frame, 0) << "no texture with key 2";

    TexRecord scrolling = other;
    scrolling.textureKey = 2;
    // The writer still holds the first two objects, so this scene's third object, at index 2, is
    // the TEX with key 2.
    writer.Object("TEX ", common, scrolling.Tagged(), scrolling.Legacy());
    const ObjectList withKey = LoadSurfaceScene(writer, view);
    poly = dynamic_cast<CGLObjectPOLY*>(withKey[1].get());
    ASSERT_EQ(poly->FindTexture(), withKey[2].get()) << "the filter picks the key";
    poly->AdvanceFrame();
    poly->AdvanceFrame();
    EXPECT_EQ(poly->anim.frame, 2);
    // A paused animation must not step.
    poly->anim.paused = true;
    poly->AdvanceFrame();
    EXPECT_EQ(poly->anim.frame, 2);
    poly->anim.paused = false;
    auto* key2 = dynamic_cast<CGLObjectTEX*>(withKey[2].get());
    // Zeroing the scroll vector turns the found texture into a still one.
    key2->scrollVector[0] = 0;
    poly->AdvanceFrame();
    EXPECT_EQ(poly->anim.frame, 2) << "a still texture does not step the frame";
}

TEST(AnimatedPolygon, PhaseFollowsPeriodBounceSmoothAndSign) {
    struct Case {
        int period, bounce, smooth, isSigned;
        std::vector<int> frames;
        std::vector<float> phases;
    };
    // With bounce, the phase rises over one period and falls over the next. In the default case
    // frames 6, 12, 18 and 24 give 0.5, 1, 0.5 and 0. A signed phase maps 0 .. 1 to -1 .. 1, so a
    // period of 4 at frame 2 gives 0. A period of 0 or -5 counts as 1.
    const Case cases[] = {
        {12, 1, 1, 0, {0, 6, 12, 18, 24}, {0, 0.5f, 1, 0.5f, 0}},  // the defaults
        {4, 0, 0, 0, {0, 1, 2, 3, 4}, {0, 0.25f, 0.5f, 0.75f, 0}},
        {4, 1, 0, 0, {3, 4, 5, 8}, {0.75f, 1, 0.75f, 0}},
        {4, 0, 0, 1, {0, 2}, {-1, 0}},
        {0, 0, 1, 0, {0, 1, 7}, {0, 0, 0}},  // below 1 counts as 1
        {-5, 0, 0, 1, {0, 3}, {-1, -1}},
        // Period 1 with bounce: every odd frame is the far end of its bounce, the rule of
        // every other period (the phase does not stay 0).
        {1, 1, 0, 0, {0, 1, 2, 3}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        CGLObjectPOL2 pol2(nullptr);
        pol2.m_nPeriod = c.period;
        pol2.m_bBounce = c.bounce;
        pol2.m_bSmooth = c.smooth;
        pol2.m_bSigned = c.isSigned;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_NEAR(pol2.Phase(c.frames[i]), c.phases[i], 1e-6)
                << "period " << c.period << " frame " << c.frames[i];
        }
    }
}

TEST(TextureMapping, PlanarCoordinates) {
    struct Case {
        const char* name;
        float normal[3];
        float scale, rotation, divisor;
        float x, y, z;
        float u, v;
    };
    // uvScale (1, 1) and uvOffset (0, 0) unless said; k = 10 / scale.
    const Case cases[] = {
        {"zero normal stands for +z", {0, 0, 0}, 10, 0, 1, 2, 3, 7, 2, -3},
        {"normal along z takes the x reference", {0, 0, 5}, 10, 0, 1, 2, 3, 7, 2, -3},
        {"scale 0 gives k = 1", {0, 0, 1}, 0, 0, 1, 2, 3, 0, 2, -3},
        {"negative scale gives k = 1", {0, 0, 1}, -2, 0, 1, 2, 3, 0, 2, -3},
        {"scale 5 gives k = 2", {0, 0, 1}, 5, 0, 4, 2, 3, 0, 1, -1.5f},
        {"rotation 90 maps (a, b) to (-b, a)", {0, 0, 1}, 10, 90, 1, 2, 3, 0, 3, 2},
        {"divisor 0 is taken as 1", {0, 0, 1}, 10, 0, 0, 2, 3, 0, 2, -3},
        {"normal along x", {1, 0, 0}, 10, 0, 1, 4, 2, 3, 3, 2},
    };
    for (const Case& c : cases) {
        TexRecord rec;
        rec.mappingMode = 2;
        std::copy(c.normal, c.normal + 3, rec.planeNormal);
        rec.rotationDegrees = c.rotation;
        rec.planeDivisor = c.divisor;
        CommonFields common;
        common.scale = c.scale;
        SceneWriter writer(2);
        writer.Object("TEX ", common, rec.Tagged(), rec.Legacy());
        FakeChildView view;
        const ObjectList objects = LoadSurfaceScene(writer, view);
        const auto* tex = Only<CGLObjectTEX>(objects);
        float u = 0, v = 0;
        tex->TexCoordAt(c.x, c.y, c.z, u, v);
        EXPECT_NEAR(u, c.u, 1e-5) << c.name;
        EXPECT_NEAR(v, c.v, 1e-5) << c.name;
    }
    // Another mode writes nothing and computes no frame.
    CGLObjectTEX plain(nullptr);
    plain.mappingMode = 1;
    float u = 7, v = 8;
    plain.TexCoordAt(1, 2, 3, u, v);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(v, 8);
}

TEST(GeForceAdapter, ModelNameOfThePrimaryAdapter) {
    namespace fs = std::filesystem;
    // A directory per process keeps concurrent test runs apart.
    const fs::path root = fs::temp_directory_path() / ("orbiscope-adapter-" + std::to_string(::getpid()));
    struct Device {
        const char* address;
        const char* bootVga;  // null: no boot_vga file
        const char* model;    // null: no NVIDIA information
    };
    struct Case {
        const char* name;
        std::vector<Device> devices;
        bool geForce;
    };
    const Case cases[] = {
        {"primary GeForce",
         {{"0000:00:02.0", "0", nullptr}, {"0000:01:00.0", "1", "NVIDIA GeForce RTX 3060"}},
         true},
        {"primary Quadro", {{"0000:01:00.0", "1", "Quadro RTX 4000"}}, false},
        {"GeForce not primary",
         {{"0000:00:02.0", "1", nullptr}, {"0000:01:00.0", "0", "GeForce GTX 1080"}},
         false},
        {"case matters", {{"0000:01:00.0", "1", "NVIDIA GEFORCE"}}, false},
        {"no boot VGA", {{"0000:01:00.0", nullptr, "GeForce GTX 1080"}}, false},
        {"no devices", {}, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty tree, so no files from an earlier case remain.
        fs::remove_all(root);
        fs::create_directories(root / "pci");
        fs::create_directories(root / "gpus");
        for (const Device& d : c.devices) {
            fs::create_directories(root / "pci" / d.address);
            if (d.bootVga) {
                std::ofstream(root / "pci" / d.address / "boot_vga") << d.bootVga << "\n";
            }
            if (d.model) {
                fs::create_directories(root / "gpus" / d.address);
                std::ofstream(root / "gpus" / d.address / "information")
                    << "Model: \t\t " << d.model << "\nIRQ:   \t\t 16\n";
            }
        }
        EXPECT_EQ(IsGeForceAdapterIn((root / "pci").string(), (root / "gpus").string()), c.geForce) << c.name;
    }
    fs::remove_all(root);
    // Missing directories must give false rather than an error.
    EXPECT_FALSE(IsGeForceAdapterIn((root / "missing").string(), (root / "missing").string()));
}
