/*
 * Builds scene byte streams of surface objects for tests and fuzz seeds. MergingSurfaceScenes
 * writes two triangle pieces with the same id into one version-2 scene, once for each combination
 * of the two flags passed to MergeableTriangle. DegeneratePolygonScenes builds a triangle-and-quad
 * mesh with ShortPolygonsMesh, pads it with short polygons through WithDegeneratePolygons, and
 * writes valid and hostile variants in layouts 0 and 2. AddSurfaceSeeds appends both sets to a
 * seed list.
 */
#include "SurfaceSeedSupport.h"

#include "SceneWriter.h"
#include "SurfaceRecords.h"

using scenewriter::CommonFields;
using scenewriter::PolyRecord;
using scenewriter::SceneWriter;

std::vector<SurfaceScene> MergingSurfaceScenes() {
    struct Case {
        const char* name;
        bool first, second;
    };
    std::vector<SurfaceScene> scenes;
    // The four cases cover every combination of the two flags, one flag for each triangle.
    for (const Case& c :
         {Case{"merge-unused-index-none", false, false}, Case{"merge-unused-index-both", true, true},
          Case{"merge-unused-index-first", true, false}, Case{"merge-unused-index-second", false, true}}) {
        SceneWriter writer(2);
        CommonFields common;
        // Both objects carry id 3, so the reader sees them as pieces of one surface.
        common.id = 3;
        const PolyRecord left = scenewriter::MergeableTriangle(-0.8f, c.first);
        const PolyRecord right = scenewriter::MergeableTriangle(0.2f, c.second);
        writer.Object("POLY", common, left.Tagged(), left.Legacy());
        writer.Object("POLY", common, right.Tagged(), right.Legacy());
        scenes.push_back({c.name, writer.Bytes()});
    }
    return scenes;
}

namespace {

// A triangle and a quadrilateral side by side in the box -1..1, facing +z, with polygons of
// fewer than three vertices around them (sizes in turn from degenerateSizes; none when empty).
template <class Record, class AddVertex>
Record ShortPolygonsMesh(const std::vector<int>& degenerateSizes, AddVertex addVertex) {
    // Vertices a to c form the triangle and d to g the quadrilateral, seven in all, with z fixed
    // by the vertex lambda.
    Record rec;
    rec.surfaceFlags = 0xC6;
    rec.color = scenewriter::SurfaceMesh::Rgb(0, 200, 0);
    for (int axis = 0; axis < 3; ++axis) {
        rec.min[axis] = -1.0f;
        rec.range[axis] = 2.0f;
    }
    const int32_t a = addVertex(rec, -0.8f, -0.3f), b = addVertex(rec, -0.2f, -0.3f),
                  c = addVertex(rec, -0.5f, 0.3f);
    const int32_t d = addVertex(rec, 0.2f, -0.3f), e = addVertex(rec, 0.8f, -0.3f),
                  f = addVertex(rec, 0.8f, 0.3f), g = addVertex(rec, 0.2f, 0.3f);
    rec.AddPolygon({a, b, c});
    rec.AddPolygon({d, e, f, g});
    if (degenerateSizes.empty()) {
        return rec;
    }
    // The padding cycles through the seven vertices, so every short polygon's index stays in 0..6.
    return WithDegeneratePolygons(rec, static_cast<int>(rec.vertices.size()), degenerateSizes);
}

PolyRecord ShortPolygonsSurface(const std::vector<int>& degenerateSizes) {
    return ShortPolygonsMesh<PolyRecord>(
        degenerateSizes, [](PolyRecord& rec, float x, float y) { return rec.AddVertex(x, y, 0, 0, 0, 1); });
}

scenewriter::Pol2Record ShortPolygonsAnimated(const std::vector<int>& degenerateSizes) {
    return ShortPolygonsMesh<scenewriter::Pol2Record>(degenerateSizes,
                                                      [](scenewriter::Pol2Record& rec, float x, float y) {
                                                          return rec.AddVertex(x, y, 0, 0, 0, 1, 0, 0.1f, 0);
                                                      });
}

}  // namespace

std::vector<SurfaceScene> DegeneratePolygonScenes() {
    std::vector<SurfaceScene> scenes;
    CommonFields common;
    common.id = 3;
    // Each scene name gets its layout version appended, so "valid-surface-short-polygons" written
    // in layout 0 becomes "valid-surface-short-polygons-v0".
    auto add = [&scenes, &common](const std::string& name, int version, const char* tag, const auto& rec) {
        SceneWriter writer(version);
        writer.Object(tag, common, rec.Tagged(), rec.Legacy());
        scenes.push_back({name + "-v" + std::to_string(version), writer.Bytes()});
    };
    const std::vector<int> all = {0, 1, 2};
    for (int version : {0, 2}) {
        add("valid-surface-short-polygons", version, "POLY", ShortPolygonsSurface(all));
        PolyRecord onlyShort = ShortPolygonsSurface({});
        // The sizes 1, 2, 0 and 2 add up to 5, which matches the five indices below. No polygon
        // has three vertices, so the surface draws nothing yet stays valid.
        onlyShort.polygonSizes = {1, 2, 0, 2};
        // Index 6 is g, the last of the seven vertices.
        onlyShort.indices = {6, 0, 1, 5, 4};
        add("valid-surface-only-short-polygons", version, "POLY", onlyShort);
        add("valid-animated-short-polygons", version, "POL2", ShortPolygonsAnimated(all));

        // A one-index polygon naming the vertex after the last, and a two-index polygon whose
        // second index is missing.
        PolyRecord outside = ShortPolygonsSurface(all);
        // The mesh has seven vertices, numbered 0 to 6, so index 7 is one past the end.
        outside.AddPolygon({7});
        add("hostile-surface-short-polygon-outside", version, "POLY", outside);
        PolyRecord cut = ShortPolygonsSurface(all);
        cut.AddPolygon({1, 2});
        cut.indices.pop_back();
        add("hostile-surface-short-polygon-past-indices", version, "POLY", cut);
        scenewriter::Pol2Record animatedOutside = ShortPolygonsAnimated(all);
        // Index 9 lies beyond the seven vertices of the animated mesh.
        animatedOutside.AddPolygon({9, 0});
        add("hostile-animated-short-polygon-outside", version, "POL2", animatedOutside);
    }
    PolyRecord wide = ShortPolygonsSurface(all);
    // The 32-bit index width is written only in layout 2.
    wide.indexItem = scenewriter::IndexItem::Int32;
    add("valid-surface-short-polygons-int32", 2, "POLY", wide);
    {
        // Two pieces of one id that merge, each with short polygons.
        SceneWriter writer(2);
        const PolyRecord piece = ShortPolygonsSurface(all);
        writer.Object("POLY", common, piece.Tagged(), piece.Legacy());
        // The same piece is written twice under one id, so the two copies merge and each brings
        // its own short polygons.
        writer.Object("POLY", common, piece.Tagged(), piece.Legacy());
        scenes.push_back({"valid-surface-short-polygons-merged", writer.Bytes()});
    }
    return scenes;
}

void AddSurfaceSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    for (const SurfaceScene& scene : MergingSurfaceScenes()) {
        // Only the merging scenes get the "valid-surface-" prefix, for example
        // "valid-surface-merge-unused-index-both". The degenerate scenes already carry their
        // prefix and version suffix.
        seeds.emplace_back("valid-surface-" + scene.name, scene.bytes);
    }
    for (const SurfaceScene& scene : DegeneratePolygonScenes()) {
        seeds.emplace_back(scene.name, scene.bytes);
    }
}
