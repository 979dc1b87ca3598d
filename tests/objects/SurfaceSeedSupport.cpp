#include "SurfaceSeedSupport.h"

#include <climits>

#include "SceneWriter.h"
#include "SurfaceRecords.h"

using scenewriter::CommonFields;
using scenewriter::PolyRecord;
using scenewriter::SceneWriter;
using scenewriter::SurfaceMesh;

namespace {

PolyRecord Triangle(float x0, bool unusedIndex) {
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(0, 200, 0);
    for (int axis = 0; axis < 3; ++axis) {
        rec.min[axis] = -1.0f;
        rec.range[axis] = 2.0f;
    }
    const int32_t a = rec.AddVertex(x0, -0.3f, 0, 0, 0, 1);
    const int32_t b = rec.AddVertex(x0 + 0.6f, -0.3f, 0, 0, 0, 1);
    const int32_t c = rec.AddVertex(x0 + 0.3f, 0.3f, 0, 0, 0, 1);
    rec.AddPolygon({a, b, c});
    if (unusedIndex) {
        rec.indices.push_back(INT_MAX);
        rec.indexItem = scenewriter::IndexItem::Int32;
    }
    return rec;
}

}  // namespace

std::vector<MergingSurfaceScene> MergingSurfaceScenes() {
    struct Case {
        const char* name;
        bool first, second;
    };
    std::vector<MergingSurfaceScene> scenes;
    for (const Case& c :
         {Case{"merge-unused-index-none", false, false}, Case{"merge-unused-index-both", true, true},
          Case{"merge-unused-index-first", true, false}, Case{"merge-unused-index-second", false, true}}) {
        SceneWriter writer(2);
        CommonFields common;
        common.id = 3;
        const PolyRecord left = Triangle(-0.8f, c.first);
        const PolyRecord right = Triangle(0.2f, c.second);
        writer.Object("POLY", common, left.Tagged(), left.Legacy());
        writer.Object("POLY", common, right.Tagged(), right.Legacy());
        scenes.push_back({c.name, writer.Bytes()});
    }
    return scenes;
}

void AddSurfaceSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    for (const MergingSurfaceScene& scene : MergingSurfaceScenes()) {
        seeds.emplace_back("valid-surface-" + scene.name, scene.bytes);
    }
}
