// Fuzz seeds of the line, oscillating vector and fan readers, made with the writer.
#include "LineSeedSupport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SceneRecordsFAN.h"
#include "SceneRecordsLINE.h"
#include "SceneWriter.h"

using scenewriter::CommonFields;
using scenewriter::FanPolygon;
using scenewriter::FanRecord;
using scenewriter::LineRecord;
using scenewriter::SceneWriter;

namespace {

// Three segments in a -1..1 box, each from x -0.5 to 0.5 at rising y, pointing +z with a 0.1 y
// displacement, in the given mode.
LineRecord Arrows(bool oscillating, int32_t mode) {
    LineRecord rec;
    rec.oscillating = oscillating;
    rec.flags = 0x10003;
    rec.mode = mode;
    rec.min[0] = rec.min[1] = rec.min[2] = -1;
    rec.range[0] = rec.range[1] = rec.range[2] = 2;
    for (int i = 0; i < 3; ++i) {
        const int32_t a = rec.AddPoint(-0.5f, 0.2f * i, 0, 0, 0, 1, 0, 0.1f, 0);
        const int32_t b = rec.AddPoint(0.5f, 0.2f * i, 0.1f * i, 0, 0, 1, 0, 0.1f, 0);
        rec.AddSegment(a, b);
    }
    return rec;
}

// One four-vertex blade stepping 10 degrees about z, so 36 steps make a full turn.
FanRecord Blade() {
    FanRecord fan;
    fan.RotateAboutZ(10);
    fan.polygons.push_back(FanPolygon{0x0000FF, {{0, 0, 0}, {1, 0, 0}, {1, 0.2f, 0}, {0, 0.2f, 0}}});
    return fan;
}

}  // namespace

void AppendLineSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    for (int version : {0, 2}) {
        const std::string v = "-v" + std::to_string(version);
        SceneWriter writer(version);
        // Ten line records per layout get ids 1 to 10, one for each mode with and without
        // oscillation.
        int32_t id = 1;
        for (bool oscillating : {false, true}) {
            for (int32_t mode = 0; mode <= 4; ++mode) {
                CommonFields common;
                common.id = id++;
                Arrows(oscillating, mode).Write(writer, common);
            }
        }
        Blade().Write(writer, CommonFields{});
        seeds.emplace_back("valid-lines-and-fans" + v, writer.Bytes());

        SceneWriter hostile(version);
        LineRecord badIndices = Arrows(false, 1);
        // Only six points exist, so index 70000 points past them, and it needs the int32 item
        // width.
        badIndices.indices[1] = 70000;   // beyond the points
        // The counts now promise four segments while the indices hold three.
        badIndices.counts.push_back(2);  // a segment without indices
        badIndices.indexItem = scenewriter::IndexItem::Int32;
        badIndices.Write(hostile, CommonFields{});
        LineRecord longCount = Arrows(true, 3);
        // A legacy point count far past the payload, plus a first count of 255, leaves nothing for
        // the legacy reader to find after it.
        longCount.legacyPointCount = 1 << 28;
        longCount.counts[0] = 255;
        longCount.Write(hostile, CommonFields{});
        FanRecord fan = Blade();
        fan.legacyPolygonCount = 1 << 29;
        // After the blade's 4 vertices the tagged sizes promise 1000 more and then a negative
        // count.
        fan.taggedSizes = std::vector<int32_t>{4, 1000, -3};
        fan.Write(hostile, CommonFields{});
        // Tagged records bound their lists and are read; the legacy fields cannot be found
        // past a count that overruns the payload, so the file is refused.
        seeds.emplace_back(
            (version >= 2 ? "valid-line-and-fan-bad-counts" : "hostile-line-and-fan-counts") + v,
            hostile.Bytes());
    }
}
