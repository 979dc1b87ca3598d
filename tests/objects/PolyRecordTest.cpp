// Reading "POLY", "POL2" and "TEX " records in both layouts, and refusing malformed ones.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "GLObjectTEX.h"
#include "PolySceneSupport.h"
#include "SurfaceRecords.h"
#include "SurfaceSeedSupport.h"

using namespace scenewriter;

namespace {

// Fills the box that quantised positions are decoded against: min is the corner and range the
// extent on each axis, so a stored 0 maps to min and 65535 to min plus range.
void SetBox(SurfaceMesh& mesh, float x0, float y0, float z0, float dx, float dy, float dz) {
    mesh.min[0] = x0, mesh.min[1] = y0, mesh.min[2] = z0;
    mesh.range[0] = dx, mesh.range[1] = dy, mesh.range[2] = dz;
}

// A unit quad and a triangle beside it, facing +z, in the box (-1, -1, 0) + (3, 2, 1).
PolyRecord QuadAndTriangle() {
    PolyRecord rec;
    // The flag word is only copied through; the layout tests check it comes back unchanged.
    rec.surfaceFlags = 0xC06;
    rec.color = SurfaceMesh::Rgb(10, 20, 30);
    SetBox(rec, -1, -1, 0, 3, 2, 1);
    // Each vertex is given as position then normal; all five normals are +z, and every position
    // lies inside the box set just above.
    rec.AddVertex(-1, -1, 0, 0, 0, 1);
    rec.AddVertex(1, -1, 0, 0, 0, 1);
    rec.AddVertex(1, 1, 0, 0, 0, 1);
    rec.AddVertex(-1, 1, 0, 0, 0, 1);
    rec.AddVertex(2, 0, 1, 0, 0, 1);
    // The two polygons store seven indices in turn, 0 1 2 3 then 1 4 2, so index 5 of the flat
    // list is vertex 4, the triangle's apex.
    rec.AddPolygon({0, 1, 2, 3});
    rec.AddPolygon({1, 4, 2});
    return rec;
}

// Both payloads are handed over so one call serves either version; the layout tests rely on
// version 2 reading the tagged items (uvs, filter, scroll, key) and version 0 not.
SceneWriter OneRecord(int version, const char* tag, const CommonFields& common, const ItemBlock& tagged,
                      const ByteSink& legacy) {
    SceneWriter writer(version);
    writer.Object(tag, common, tagged, legacy);
    return writer;
}

}  // namespace

TEST(SurfaceDecode, QuantisedPositionsAndNormals) {
    const float min[3] = {0, 0, 0};
    const float range[3] = {1, 2, 4};
    // Traced with min 0: y is 2 * 65535 / 65535 = 2, and z is 4 * 32768 / 65535 ≈ 2.00003, so the
    // scale divides by 65535 and 32768 lands just past the middle.
    const surface::Vec3 p = surface::DecodePosition(0, 65535, 32768, min, range);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_NEAR(p.z, 2.00003f, 1e-5);

    struct Case {
        uint16_t theta, phi;
        float x, y, z;
    };
    // Theta 65535 gives -z. On theta 32768, near the equator, phi 32768 points to +x and phi
    // 49152, a quarter turn further, to +y.
    const Case cases[] = {
        {0, 0, 0, 0, 1},         {0, 12345, 0, 0, 1},  {0, 65535, 0, 0, 1},  // theta 0: +z whatever phi
        {32768, 32768, 1, 0, 0}, {65535, 0, 0, 0, -1}, {32768, 49152, 0, 1, 0},
    };
    // The message names theta and phi, so a failing case can be found among the six.
    for (const Case& c : cases) {
        const surface::Vec3 n = surface::DecodeNormal(c.theta, c.phi);
        EXPECT_NEAR(n.x, c.x, 1e-4) << c.theta << " " << c.phi;
        EXPECT_NEAR(n.y, c.y, 1e-4) << c.theta << " " << c.phi;
        EXPECT_NEAR(n.z, c.z, 1e-4) << c.theta << " " << c.phi;
    }
}

TEST(PolySurfaceRecord, ReadsBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        PolyRecord rec = QuadAndTriangle();
        rec.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0.5f}};
        rec.textureFilter = 7;
        CommonFields common;
        common.id = 3;
        FakeChildView view;
        std::vector<int64> ends;
        const ObjectList objects =
            LoadSurfaceScene(OneRecord(version, "POLY", common, rec.Tagged(), rec.Legacy()), view, &ends);
        // The assert stops this version's case when Only yields no POLY object, so the reads below
        // never go through null.
        const auto* poly = Only<CGLObjectPOLY>(objects);
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(ends[0], 0);
        EXPECT_EQ(poly->id, 3);
        EXPECT_EQ(poly->surfaceFlags, 0xC06);
        EXPECT_EQ(poly->color[0], 10);
        EXPECT_EQ(poly->color[1], 20);
        EXPECT_EQ(poly->color[2], 30);
        ASSERT_EQ(poly->vertices.GetSize(), 5);
        ASSERT_EQ(poly->normals.GetSize(), 5);
        // Positions come back through 16-bit quantisation, so they are compared within 1e-4, not
        // exactly.
        EXPECT_NEAR(poly->vertices[2].x, 1.0f, 1e-4);
        EXPECT_NEAR(poly->vertices[2].y, 1.0f, 1e-4);
        EXPECT_NEAR(poly->vertices[4].z, 1.0f, 1e-4);
        EXPECT_NEAR(poly->normals[3].z, 1.0f, 1e-4);
        ASSERT_EQ(poly->polygonSizes.GetSize(), 2);
        EXPECT_EQ(poly->polygonSizes[0], 4);
        EXPECT_EQ(poly->polygonSizes[1], 3);
        ASSERT_EQ(poly->indices.GetSize(), 7);
        // Vertex 4 sits at flat index 5, as traced in the builder above.
        EXPECT_EQ(poly->indices[5], 4);
        // The box is the extent of the decoded vertices.
        EXPECT_NEAR(poly->bbox[0], -1.0f, 1e-4);
        // The box holds min then max for each axis: entries 0 and 1 run from vertex 0's x of -1 to
        // vertex 4's x of 2, and entries 4 and 5 from z 0 to vertex 4's z of 1.
        EXPECT_NEAR(poly->bbox[1], 2.0f, 1e-4);
        EXPECT_NEAR(poly->bbox[4], 0.0f, 1e-4);
        EXPECT_NEAR(poly->bbox[5], 1.0f, 1e-4);
        // Texture coordinates and the filter exist in the tagged layout only.
        EXPECT_EQ(poly->uvs.size(), version >= 2 ? 5u : 0u);
        // A record without a filter leaves textureFilter at -1.
        EXPECT_EQ(poly->textureFilter, version >= 2 ? 7 : -1);
    }
}

TEST(PolySurfaceRecord, IndexWidthsFollowTheVertexCountOrTheItem) {
    struct Case {
        int version;
        int vertexCount;
        IndexItem item;
        // In the tagged cases no legacy size is checked, so they use 0.
        size_t indexBytes;  // legacy: per index
    };
    // 65535 vertices keep the last index, 65534, within 16 bits, so the legacy layout stores 2
    // bytes per index; 65536 vertices switch it to 4. The tagged cases take the width from the
    // chosen item.
    const Case cases[] = {{0, 65535, IndexItem::Auto, 2},
                          {0, 65536, IndexItem::Auto, 4},
                          {2, 65536, IndexItem::Auto, 0},
                          {2, 300, IndexItem::Int32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertexCount);
        PolyRecord rec;
        // Only the count matters for the widths, so the added vertices keep their default values.
        rec.vertices.resize(static_cast<size_t>(c.vertexCount));
        rec.indexItem = c.item;
        // The polygon reaches the last vertex, so the largest index must survive the chosen width.
        rec.AddPolygon({0, 1, c.vertexCount - 1});
        if (c.version == 0) {
            // For 65535 vertices: 36 + 655350 + 4 + 1 = 655391, plus three 2-byte indices, makes
            // 655397. The 36 bytes end right where the vertex count and box end, and the polygon
            // count follows the 10-byte vertices.
            const size_t fixedBytes = 4 + 4 + 4 + 24 + 10u * c.vertexCount + 4 + 1;
            EXPECT_EQ(rec.Legacy().Size(), fixedBytes + 3 * c.indexBytes);
        }
        FakeChildView view;
        const ObjectList objects =
            LoadSurfaceScene(OneRecord(c.version, "POLY", CommonFields{}, rec.Tagged(), rec.Legacy()), view);
        const auto* poly = Only<CGLObjectPOLY>(objects);
        ASSERT_NE(poly, nullptr);
        ASSERT_EQ(poly->indices.GetSize(), 3);
        // The last index must read back as the vertex count minus one, whatever width carried it.
        EXPECT_EQ(poly->indices[2], c.vertexCount - 1);
    }
}

TEST(AnimatedPolygonRecord, ReadsBothLayouts) {
    for (int version : {0, 2}) {
        for (bool fixed : {false, true}) {
            // The trace reads version times ten plus the flag, so 21 means version 2 with a fixed
            // object.
            SCOPED_TRACE(version * 10 + fixed);
            Pol2Record rec;
            rec.surfaceFlags = 0x6;
            rec.color = SurfaceMesh::Rgb(1, 2, 3);
            rec.isSigned = 1;
            rec.bounce = 0;
            rec.smooth = 0;
            rec.period = 5;
            SetBox(rec, 0, 0, 0, 4, 4, 4);
            // The last three values are the displacement; unlike positions they are compared
            // exactly, so they are not quantised.
            rec.AddVertex(0, 0, 0, 1, 0, 0, 0.5f, -1.5f, 2.0f);
            rec.AddVertex(4, 0, 0, 1, 0, 0, 0, 0, 0);
            rec.AddVertex(4, 4, 2, 1, 0, 0, 0, 0, 0);
            rec.AddPolygon({0, 1, 2});
            rec.uvs = {{0, 0}, {1, 0}, {1, 1}};
            CommonFields common;
            common.fixed = fixed;
            FakeChildView view;
            std::vector<int64> ends;
            const ObjectList objects =
                LoadSurfaceScene(OneRecord(version, "POL2", common, rec.Tagged(), rec.Legacy()), view, &ends);
            const auto* pol2 = Only<CGLObjectPOL2>(objects);
            ASSERT_NE(pol2, nullptr);
            EXPECT_EQ(ends[0], 0);
            EXPECT_EQ(pol2->m_bSigned, 1);
            EXPECT_EQ(pol2->m_bBounce, 0);
            EXPECT_EQ(pol2->m_bSmooth, 0);
            EXPECT_EQ(pol2->m_nPeriod, 5);
            EXPECT_EQ(pol2->color[2], 3);
            ASSERT_EQ(pol2->displacements.GetSize(), 3);
            // The legacy vertex holds its displacement between position and angles, the
            // tagged one after the angles and two padding bytes; both decode the same.
            EXPECT_FLOAT_EQ(pol2->displacements[0].x, 0.5f);
            EXPECT_FLOAT_EQ(pol2->displacements[0].y, -1.5f);
            EXPECT_FLOAT_EQ(pol2->displacements[0].z, 2.0f);
            EXPECT_NEAR(pol2->normals[0].x, 1.0f, 1e-4);
            EXPECT_NEAR(pol2->vertices[2].y, 4.0f, 1e-4);
            EXPECT_EQ(pol2->uvs.size(), version >= 2 ? 3u : 0u);
            // A fixed object skips the box update and keeps the empty box, min FLT_MAX and max
            // -FLT_MAX.
            if (fixed) {
                EXPECT_EQ(pol2->bbox[0], FLT_MAX) << "a fixed object keeps an empty box";
                EXPECT_EQ(pol2->bbox[1], -FLT_MAX);
            } else {
                // The box follows the vertices, not the stored range: z tops out at vertex 2's 2,
                // although the range on z is 4.
                EXPECT_NEAR(pol2->bbox[3], 4.0f, 1e-4);
                EXPECT_NEAR(pol2->bbox[5], 2.0f, 1e-4);
            }
        }
    }
}

// Polygons of fewer than three vertices draw nothing. The reader checks them as any other
// polygon and keeps only those that draw, with their indices as stored: what a surface keeps,
// sorts and records does not grow with them, however many the record holds.
TEST(SurfaceRecords, PolygonsOfFewerThanThreeVerticesAreLeftOut) {
    struct Case {
        const char* name;
        int version;
        IndexItem item;
        std::vector<int> between;  // sizes, in turn, of the short polygons around each polygon
        int trailing;              // one-index polygons after all the others
        int vertexCount;           // 0: the five of the quadrilateral and triangle
        bool withPolygons;         // the quadrilateral and the triangle
    };
    // The int32 legacy case gives 65536 vertices, which forces 4-byte legacy indices; the case
    // without polygons leaves only short polygons, so the expected record holds none.
    const Case cases[] = {
        {"empty polygons, legacy", 0, IndexItem::Auto, {0}, 0, 0, true},
        {"one-index polygons, tagged", 2, IndexItem::Auto, {1}, 0, 0, true},
        {"two-index polygons, tagged int32", 2, IndexItem::Int32, {2}, 0, 0, true},
        {"all three sizes, legacy", 0, IndexItem::Auto, {0, 1, 2}, 0, 0, true},
        {"all three sizes, legacy int32", 0, IndexItem::Auto, {2, 1, 0}, 0, 65536, true},
        {"nothing but short polygons", 2, IndexItem::Auto, {1, 2}, 1000, 0, false},
        {"a quarter million one-index polygons, tagged", 2, IndexItem::Auto, {1}, 250000, 0, true},
        {"a quarter million one-index polygons, legacy", 0, IndexItem::Auto, {1}, 250000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The twin holds only the polygons that draw, and the record built with the short ones
        // must read back to match it.
        PolyRecord twin = QuadAndTriangle();
        twin.indexItem = c.item;
        if (!c.withPolygons) {
            twin.polygonSizes.clear();
            twin.indices.clear();
        }
        if (c.vertexCount > 0) {
            // The added vertices stay at default values; only their count matters here.
            twin.vertices.resize(static_cast<size_t>(c.vertexCount));
        }
        const int vertices = static_cast<int>(twin.vertices.size());
        // The short polygons listed in between are placed around each of the twin's polygons,
        // using indices in range.
        PolyRecord hostile = WithDegeneratePolygons(twin, vertices, c.between);
        for (int i = 0; i < c.trailing; ++i) {
            // The modulo keeps each trailing index inside the vertices, so shortness alone decides
            // what is left out, never an out-of-range index.
            hostile.AddPolygon({i % vertices});
        }
        // Counts every added polygon: for the quarter-million cases the 250000 trailing ones plus
        // those placed around the quadrilateral and triangle.
        const int64 shortPolygons =
            static_cast<int64>(hostile.polygonSizes.size() - twin.polygonSizes.size());

        FakeChildView view;
        std::vector<int64> ends;
        // The twin is read with the same version and view, so any difference between the two comes
        // from the short polygons alone.
        const ObjectList twinObjects = LoadSurfaceScene(
            OneRecord(c.version, "POLY", CommonFields{}, twin.Tagged(), twin.Legacy()), view);
        const ObjectList hostileObjects = LoadSurfaceScene(
            OneRecord(c.version, "POLY", CommonFields{}, hostile.Tagged(), hostile.Legacy()), view, &ends);
        const auto* expected = Only<CGLObjectPOLY>(twinObjects);
        auto* poly = Only<CGLObjectPOLY>(hostileObjects);
        ASSERT_TRUE(expected && poly);
        EXPECT_EQ(ends[0], 0);
        EXPECT_EQ(std::vector<int>(poly->polygonSizes.begin(), poly->polygonSizes.end()),
                  std::vector<int>(expected->polygonSizes.begin(), expected->polygonSizes.end()));
        EXPECT_EQ(std::vector<int>(poly->indices.begin(), poly->indices.end()),
                  std::vector<int>(expected->indices.begin(), expected->indices.end()));
        // The reader counts what it dropped, so the count must equal what was added.
        EXPECT_EQ(poly->LeftOutPolygons(), shortPolygons);
        EXPECT_EQ(poly->vertices.GetSize(), vertices) << "every vertex stays: the box and the sort use them";
        // The vertices waiting for the display list must match the twin's, both as read and after
        // PrepareGL sorts them.
        EXPECT_EQ(poly->PendingListVertices(), expected->PendingListVertices());
        poly->PrepareGL();
        EXPECT_EQ(poly->PendingListVertices(), expected->PendingListVertices()) << "after the sort";

        // The animated surface reads its polygons the same way.
        Pol2Record wave;
        // The animated record takes the same polygons over default vertices of the same count, so
        // its kept polygons and indices must match the twin's too.
        wave.polygonSizes = hostile.polygonSizes;
        wave.indices = hostile.indices;
        wave.indexItem = c.item;
        wave.vertices.resize(static_cast<size_t>(vertices));
        const ObjectList waveObjects = LoadSurfaceScene(
            OneRecord(c.version, "POL2", CommonFields{}, wave.Tagged(), wave.Legacy()), view);
        const auto* pol2 = Only<CGLObjectPOL2>(waveObjects);
        ASSERT_NE(pol2, nullptr);
        EXPECT_EQ(std::vector<int>(pol2->polygonSizes.begin(), pol2->polygonSizes.end()),
                  std::vector<int>(expected->polygonSizes.begin(), expected->polygonSizes.end()));
        EXPECT_EQ(std::vector<int>(pol2->indices.begin(), pol2->indices.end()),
                  std::vector<int>(expected->indices.begin(), expected->indices.end()));
    }
}

// The polygon items are taken from where they lie in the record: of two index items the
// later one counts, and bytes that do not fill an index are not one.
TEST(PolySurfaceRecord, LaterIndexItemCounts) {
    PolyRecord narrowFirst = QuadAndTriangle();
    // One one-index polygon, index 0, before the triangle 0 1 2.
    narrowFirst.polygonSizes = {1, 3};
    narrowFirst.indices = {0, 0, 1, 2};
    ItemBlock narrowThenWide = narrowFirst.Tagged();
    // This appended int32 item comes after the one written by Tagged, so it replaces those
    // indices: 3 becomes the one-index polygon and 4 2 1 the triangle.
    narrowThenWide.Array(507, std::vector<int32_t>{3, 4, 2, 1});

    PolyRecord wideFirst = narrowFirst;
    wideFirst.indexItem = IndexItem::Int32;
    ItemBlock wideThenNarrow = wideFirst.Tagged();
    const std::vector<uint16_t> narrow = {3, 4, 2, 1, 0};
    // Nine bytes are written from the five-value array: four 16-bit indices 3 4 2 1 and half of
    // the fifth, which is not read as an index.
    wideThenNarrow.Item(506, narrow.data(), 2 * 4 + 1);  // four indices and one byte more

    for (const ItemBlock* items : {&narrowThenWide, &wideThenNarrow}) {
        FakeChildView view;
        const ObjectList objects =
            LoadSurfaceScene(OneRecord(2, "POLY", CommonFields{}, *items, ByteSink()), view);
        const auto* poly = Only<CGLObjectPOLY>(objects);
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(std::vector<int>(poly->polygonSizes.begin(), poly->polygonSizes.end()),
                  std::vector<int>{3});
        EXPECT_EQ(std::vector<int>(poly->indices.begin(), poly->indices.end()), (std::vector<int>{4, 2, 1}))
            << (items == &narrowThenWide ? "int32 item last" : "uint16 item last");
        // The one index left out is the single-index polygon holding 3.
        EXPECT_EQ(poly->LeftOutPolygons(), 1);
    }
}

TEST(TextureRecord, ReadsBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        TexRecord rec;
        // A 2 by 2 image of four 32-bit pixels, stored as 16 bytes.
        rec.SetImage(2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF});
        rec.mappingMode = 2;
        rec.uvScale[0] = 2, rec.uvScale[1] = 3;
        rec.planeNormal[2] = 5;
        rec.planeDivisor = 4;
        rec.rotationDegrees = 30;
        rec.uvOffset[0] = 0.25f, rec.uvOffset[1] = 0.5f;
        rec.scrollMode = 1;
        rec.scrollLimit = 2;
        rec.scrollVector[0] = 0.5f;
        rec.textureKey = 9;
        CommonFields common;
        common.id = 4;
        FakeChildView view;
        std::vector<int64> ends;
        const ObjectList objects =
            LoadSurfaceScene(OneRecord(version, "TEX ", common, rec.Tagged(), rec.Legacy()), view, &ends);
        const auto* tex = Only<CGLObjectTEX>(objects);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(ends[0], 0);
        EXPECT_EQ(tex->id, 4);
        EXPECT_EQ(tex->textureSize, 2);
        EXPECT_EQ(tex->mappingMode, 2);
        EXPECT_EQ(tex->uvScale[1], 3.0f);
        EXPECT_EQ(tex->planeNormal[2], 5.0f);
        EXPECT_EQ(tex->planeDivisor, 4.0f);
        EXPECT_EQ(tex->rotationDegrees, 30.0f);
        EXPECT_EQ(tex->uvOffset[0], 0.25f);
        EXPECT_EQ(tex->uvOffset[1], 0.5f);
        ASSERT_EQ(tex->pixels.GetSize(), 16);
        // The pixels are kept as four bytes each, so 4 + 1 is the second byte of the second pixel.
        EXPECT_EQ(tex->pixels[4 + 1], 0xFF) << "second pixel is green";
        EXPECT_TRUE(tex->HasWholeImage());
        // Loading alone leaves the texture name at kNoTexture.
        EXPECT_EQ(tex->textureName, CGLObjectTEX::kNoTexture);
        // Scrolling and the key exist in the tagged layout only; a keyless texture gets -1.
        EXPECT_EQ(tex->scrollMode, version >= 2 ? 1 : 0);
        EXPECT_EQ(tex->scrollVector[0], version >= 2 ? 0.5f : 0.0f);
        // Without the tagged items the scroll mode and vector read 0 and the key -1.
        EXPECT_EQ(tex->textureKey, version >= 2 ? 9 : -1);
    }
}

// Every count, size and index from the file is checked: malformed records raise the format
// error instead of reading outside their bytes or leaving indices that point nowhere.
TEST(SurfaceRecords, MalformedRecordsAreRefused) {
    struct Case {
        const char* name;
        int version;
        const char* tag;
        ByteSink payload;
    };
    const CommonFields common;
    // Both wrappers put the same common fields ahead of the record's own bytes, so each case
    // breaks only what it means to.
    auto legacy = [&common](const ByteSink& fields) { return SceneWriter::LegacyPayload(common, fields); };
    auto tagged = [&common](const ItemBlock& items) { return SceneWriter::TaggedPayload(common, items); };
    // Overwrites the 32-bit value at a byte offset of the legacy fields, keeping their length.
    auto patched = [](ByteSink fields, size_t at, int32_t value) {
        fields.PatchI32(at, value);
        return fields;
    };
    // Drops the given number of bytes from the end, so the stored counts promise more than is
    // present.
    auto truncated = [](const ByteSink& fields, size_t drop) {
        ByteSink cut;
        cut.Raw(fields.Bytes().data(), fields.Size() - drop);
        return cut;
    };

    const PolyRecord quad = QuadAndTriangle();
    // With five vertices this is 36 + 50 = 86, the offset of the polygon count.
    const size_t polyCountAt = 36 + 10 * quad.vertices.size();
    PolyRecord outside = QuadAndTriangle();
    // Index 5 is one past the last of the five vertices, 0 to 4.
    outside.AddPolygon({0, 2, 5});
    PolyRecord pastIndices = QuadAndTriangle();
    // The polygon sizes still ask for seven indices while only six remain.
    pastIndices.indices.pop_back();
    PolyRecord negativeIndex = QuadAndTriangle();
    // The int32 item is needed to carry -1 into the record at all.
    negativeIndex.indexItem = IndexItem::Int32;
    negativeIndex.AddPolygon({0, -1, 2});

    Pol2Record wave;
    wave.AddVertex(0, 0, 0, 0, 0, 1, 1, 0, 0);
    wave.AddVertex(1, 0, 0, 0, 0, 1, 1, 0, 0);
    wave.AddVertex(1, 1, 0, 0, 0, 1, 1, 0, 0);
    wave.AddPolygon({0, 1, 2});
    Pol2Record waveOutside = wave;
    // Index 3 is one past the three vertices of the wave.
    waveOutside.AddPolygon({0, 1, 3});
    // Polygons that draw nothing are checked all the same.
    PolyRecord shortOutside = QuadAndTriangle();
    shortOutside.AddPolygon({5});
    PolyRecord shortPastIndices = QuadAndTriangle();
    shortPastIndices.AddPolygon({0, 1});
    shortPastIndices.indices.pop_back();
    PolyRecord shortNegative = QuadAndTriangle();
    shortNegative.indexItem = IndexItem::Int32;
    shortNegative.AddPolygon({-1, 0});
    Pol2Record waveShortOutside = wave;
    waveShortOutside.AddPolygon({3});

    TexRecord tex;
    tex.SetImage(2, {1, 2, 3, 4});
    // The image size is the first value of the legacy texture fields.
    const size_t texSizeAt = 0;

    ItemBlock negativeItem;
    // The item claims a size of -10 while ten bytes follow it.
    negativeItem.RawItem(504, -10, "0123456789", 10);

    const Case cases[] = {
        {"poly legacy cut in the vertices", 0, "POLY",
         legacy(truncated(quad.Legacy(), quad.Legacy().Size() - 40))},
        {"poly legacy cut in the indices", 0, "POLY", legacy(truncated(quad.Legacy(), 3))},
        {"poly legacy negative vertex count", 0, "POLY", legacy(patched(quad.Legacy(), 8, -1))},
        {"poly legacy vertex count past the end", 0, "POLY", legacy(patched(quad.Legacy(), 8, 100000000))},
        {"poly legacy negative polygon count", 0, "POLY", legacy(patched(quad.Legacy(), polyCountAt, -2))},
        {"poly legacy polygon count past the end", 0, "POLY",
         legacy(patched(quad.Legacy(), polyCountAt, 70000))},
        {"poly legacy index outside the vertices", 0, "POLY", legacy(outside.Legacy())},
        {"poly tagged index outside the vertices", 2, "POLY", tagged(outside.Tagged())},
        {"poly tagged negative index", 2, "POLY", tagged(negativeIndex.Tagged())},
        {"poly tagged polygon past the indices", 2, "POLY", tagged(pastIndices.Tagged())},
        {"poly tagged negative item size", 2, "POLY", tagged(negativeItem)},
        {"pol2 legacy cut in the vertices", 0, "POL2", legacy(truncated(wave.Legacy(), 30))},
        {"pol2 legacy index outside the vertices", 0, "POL2", legacy(waveOutside.Legacy())},
        {"pol2 tagged index outside the vertices", 2, "POL2", tagged(waveOutside.Tagged())},
        {"poly legacy one-index polygon outside the vertices", 0, "POLY", legacy(shortOutside.Legacy())},
        {"poly tagged one-index polygon outside the vertices", 2, "POLY", tagged(shortOutside.Tagged())},
        {"poly tagged two-index polygon past the indices", 2, "POLY", tagged(shortPastIndices.Tagged())},
        {"poly legacy two-index polygon past the indices", 0, "POLY", legacy(shortPastIndices.Legacy())},
        {"poly tagged two-index polygon with a negative index", 2, "POLY", tagged(shortNegative.Tagged())},
        {"pol2 legacy one-index polygon outside the vertices", 0, "POL2", legacy(waveShortOutside.Legacy())},
        {"pol2 tagged one-index polygon outside the vertices", 2, "POL2", tagged(waveShortOutside.Tagged())},
        {"tex legacy pixels past the end", 0, "TEX ", legacy(truncated(tex.Legacy(), 1))},
        {"tex legacy negative size", 0, "TEX ", legacy(patched(tex.Legacy(), texSizeAt, -3))},
        {"tex legacy huge size", 0, "TEX ", legacy(patched(tex.Legacy(), texSizeAt, 0x7FFFFFFF))},
    };
    for (const Case& c : cases) {
        SceneWriter writer(c.version);
        // The raw payload goes in through Record, not Object, so the broken bytes reach the reader
        // unchanged.
        writer.Record(c.tag, c.payload);
        FakeChildView view;
        // Each case must stop with the format error rather than load, crash or read outside its
        // bytes.
        EXPECT_THROW(LoadSurfaceScene(writer, view), SceneFormatError) << c.name;
    }
}
