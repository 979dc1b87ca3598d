/*
 * Builds seed scenes that put a one-triangle surface record beside a volume record, and registers
 * a reader that parses volume records without drawing them. AddVolumeSceneSeeds starts every seed
 * from the same 3×2×2 grid with three colours, lets one lambda alter the fields, and serializes
 * the result through SceneWith. Once RegisterVolumeRecordReader has run, the factory makes a
 * VolumeRecordReader for each volume object; its ReadData fills a VolumeRecord through the tagged
 * item reader, finishes it, and keeps whether it is drawable and its transfer texels. Registration
 * has to happen before a scene is parsed.
 */
#include "VolumeSeedSupport.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "GLObject.h"
#include "ObjectFactory.h"
#include "SceneRecordsVOLR.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"
#include "VolumeData.h"

using scenewriter::CommonFields;
using scenewriter::SceneWriter;
using scenewriter::VolumeRecordFields;

namespace {

// Reads a "VOLR" record as the volume object does and checks the grid as the renderer would
// before an upload; draws nothing.
class VolumeRecordReader : public CGLObject {
public:
    explicit VolumeRecordReader(IChildView* owner) : CGLObject(L"VOLR", owner) {}
    void ReadData(int64& offset, const FileImage& image, int) override {
        // Only the tagged layout is read; for any other layout the offset is left as it was,
        // drawable stays false and texels stay empty.
        if (!IsTaggedLayout()) {
            return;
        }
        offset -= 4;
        VolumeRecord record;
        ItemReader items;
        // The items are bound to the fields of record, so ReadTaggedRecord writes its values
        // straight into record.
        AddVolumeItems(items, record);
        ReadTaggedRecord(offset, image, items);
        // This has to run after every item has been read and before IsDrawable is asked, so the
        // check sees the finished record.
        FinishVolumeRecord(record);
        drawable = record.volume.IsDrawable();
        // The opacity curve and the transfer texels, built and read back as the volume
        // object and its renderer do.
        MakeTransferTexels(record.colors, BuildOpacityTable(record), texels);
    }
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int) override {}
    bool drawable = false;
    std::vector<float> texels;
};

CommonFields WithId(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

std::vector<uint8_t> SceneWith(const VolumeRecordFields& volume) {
    SceneWriter writer(2);
    scenewriter::PolyRecord square;
    // Three vertices at z = 0 with a +z normal form one triangle, which gives the volume a surface
    // record written before it.
    const int a = square.AddVertex(0, 0, 0, 0, 0, 1);
    const int b = square.AddVertex(1, 0, 0, 0, 0, 1);
    const int c = square.AddVertex(1, 1, 0, 0, 0, 1);
    square.AddPolygon({a, b, c});
    // The surface gets id 1 and the volume id 2, so tags come out in the order POLY, then VOLR.
    writer.Object("POLY", WithId(1), square.Tagged(), square.Legacy());
    volume.Write(writer, WithId(2));
    return writer.Bytes();
}

}  // namespace

void AddVolumeSceneSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each call builds fresh fields, so one seed's change never carries over into the next seed.
    auto add = [&](const std::string& name, auto change) {
        VolumeRecordFields fields =
            VolumeRecordFields::Grid(3, 2, 2, [](int x, int, int) { return x / 2.0; });
        fields.colors = std::vector<int32_t>{0xFF0000, 0x00FF00, 0x0000FF};
        change(fields);
        seeds.emplace_back("valid-volume-" + name, SceneWith(fields));
    };
    add("grid", [](VolumeRecordFields&) {});
    // This leaves 11 values for the 12 cells of the grid.
    add("values-short", [](VolumeRecordFields& f) { f.values->pop_back(); });
    add("mask-short", [](VolumeRecordFields& f) { f.mask->resize(1); });
    // The product is 8 × 536870915 × 1 = 4294967320, which is beyond the 32-bit range.
    add("counts-wrap", [](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{8, 536870915, 1}; });
    add("counts-huge", [](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{INT_MAX, INT_MAX, 2}; });
    add("counts-negative", [](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{-3, -2, 2}; });
    add("bounds-nan", [nan](VolumeRecordFields& f) { (*f.bounds)[2] = nan; });
    // The x minimum and maximum are both 1, so the bounds have zero extent along x.
    add("bounds-empty", [](VolumeRecordFields& f) { f.bounds = std::vector<double>{1, 1, 0, 1, 0, 1}; });
    add("curve-nan", [nan](VolumeRecordFields& f) {
        // The curve has a NaN abscissa, and its Y list is one entry shorter than its X list and
        // also holds a NaN.
        f.opacityX = std::vector<double>{nan, 0.0, 1.0};
        f.opacityY = std::vector<double>{1.0, nan};
    });
    add("no-items",
        [](VolumeRecordFields& f) { f = VolumeRecordFields{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}; });
}

void RegisterVolumeRecordReader() {
    ObjectFactory::RegisterVolumeObject(
        [](IChildView* owner) -> std::unique_ptr<CGLObject> {
            return std::make_unique<VolumeRecordReader>(owner);
        },
        [](IChildView*) { return true; });
}
