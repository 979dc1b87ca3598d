#include "SurfaceSeedSupport.h"

#include "SceneWriter.h"
#include "SurfaceRecords.h"

using scenewriter::CommonFields;
using scenewriter::PolyRecord;
using scenewriter::SceneWriter;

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
        const PolyRecord left = scenewriter::MergeableTriangle(-0.8f, c.first);
        const PolyRecord right = scenewriter::MergeableTriangle(0.2f, c.second);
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
