// The volume record's items as the object reads them, without a window: every item, items
// the record lacks, mask bytes, and hostile records.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "FakeChildView.h"
#include "GLObject.h"
#include "SceneRecordsVOLR.h"
#include "VolumeData.h"

using scenewriter::ByteSink;
using scenewriter::CommonFields;
using scenewriter::ItemBlock;
using scenewriter::SceneWriter;
using scenewriter::VolumeRecordFields;

namespace {

// Reads a volume record the way the volume object does, keeping what it read.
class RecordReader : public CGLObject {
public:
    explicit RecordReader(IChildView* owner) : CGLObject(L"VOLR", owner) {}
    void ReadData(int64& offset, const FileImage& image, int) override {
        ItemReader items;
        AddVolumeItems(items, record);
        ReadTaggedRecord(offset, image, items);
        FinishVolumeRecord(record);
    }
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int) override {}
    VolumeRecord record;
};

// The record's payload (from its length word on) read as the walker hands it over.
VolumeRecord Read(const ItemBlock& items, int id = 7) {
    CommonFields common;
    common.id = id;
    const ByteSink payload = SceneWriter::TaggedPayload(common, items);
    ByteSink bytes;
    bytes.I32(static_cast<int32_t>(payload.Size())).Append(payload);
    FakeChildView view;
    view.header.version = 2;
    RecordReader reader(&view);
    const FileImage image{bytes.Bytes().data(), static_cast<int64>(bytes.Size())};
    int64 offset = 0;
    reader.ReadData(offset, image, static_cast<int>(payload.Size()));
    EXPECT_EQ(offset, static_cast<int64>(bytes.Size()));
    EXPECT_EQ(reader.id, id);
    return reader.record;
}

}  // namespace

TEST(VolumeRecord, EveryItemReachesItsField) {
    VolumeRecordFields fields =
        VolumeRecordFields::Grid(3, 2, 2, [](int x, int y, int z) { return x + 10 * y + 100 * z; });
    fields.bounds = std::vector<double>{-1, 2, -3, 4, -5, 6};
    fields.mask = std::vector<int8_t>{0, 1, 2, -1, 127, 0, 1, 1, 1, 1, 1, 0};
    fields.valueRange = std::vector<double>{-2.5, 7.5};
    fields.colors = std::vector<int32_t>{0x0000FF, 0x00FF00, static_cast<int32_t>(0xFFFF0000)};
    fields.colorRange = std::vector<double>{0.25, 0.75};
    fields.outOfRangeMode = 2;
    fields.opacityX = std::vector<double>{0, 0.5, 1};
    fields.opacityY = std::vector<double>{0.1, 0.2};
    fields.opacityStep = 0.125;
    const VolumeRecord r = Read(fields.Items());
    const VolumeData& v = r.volume;
    EXPECT_EQ(std::vector<double>(v.boundsMinMax, v.boundsMinMax + 6),
              (std::vector<double>{-1, 2, -3, 4, -5, 6}));
    EXPECT_EQ(std::vector<int>(v.voxelCounts, v.voxelCounts + 3), (std::vector<int>{3, 2, 2}));
    ASSERT_EQ(v.values.size(), 12u);
    EXPECT_EQ(v.values[1 + 3 * (1 + 2 * 1)], 111.0f);
    // Any non-zero byte marks a valid voxel.
    EXPECT_EQ(v.validMask,
              (std::vector<bool>{false, true, true, true, true, false, true, true, true, true, true, false}));
    EXPECT_EQ(v.valueMin, -2.5);
    EXPECT_EQ(v.valueMax, 7.5);
    EXPECT_EQ(r.colors, (std::vector<int32_t>{0x0000FF, 0x00FF00, static_cast<int32_t>(0xFFFF0000)}));
    EXPECT_EQ(r.colorRange[0], 0.25);
    EXPECT_EQ(r.colorRange[1], 0.75);
    EXPECT_EQ(r.outOfRangeMode, 2);
    EXPECT_EQ(r.opacityX.size(), 3u);
    EXPECT_EQ(r.opacityY.size(), 2u);
    EXPECT_EQ(r.opacityStep, 0.125);
    EXPECT_TRUE(v.IsDrawable());
}

// A record without its plain items leaves defined defaults: an empty box (nothing drawn), no
// grid, the value and colour range 0..1, the end colours, the default step.
TEST(VolumeRecord, AbsentItemsLeaveDefinedDefaults) {
    const VolumeRecord r = Read(ItemBlock());
    const VolumeData& v = r.volume;
    EXPECT_EQ(std::vector<double>(v.boundsMinMax, v.boundsMinMax + 6),
              (std::vector<double>{0, -1, 0, -1, 0, -1}));
    EXPECT_EQ(v.voxelCounts[0], 0);
    EXPECT_TRUE(v.values.empty());
    EXPECT_TRUE(v.validMask.empty());
    EXPECT_EQ(v.valueMin, 0.0);
    EXPECT_EQ(v.valueMax, 1.0);
    EXPECT_TRUE(r.colors.empty());
    EXPECT_EQ(r.colorRange[0], 0.0);
    EXPECT_EQ(r.colorRange[1], 1.0);
    EXPECT_EQ(r.outOfRangeMode, 1);
    EXPECT_EQ(r.opacityStep, 0.0);
    EXPECT_FALSE(v.IsDrawable());
}

// Grids that cannot be drawn as they stand: nothing may be read past the lists the record
// holds, and no size may wrap.
TEST(VolumeRecord, GridsThatCannotBeDrawn) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<int32_t> counts;
        size_t values;
        size_t mask;
        std::vector<double> bounds;
        bool drawable;
    } cases[] = {
        {"whole", {2, 3, 4}, 24, 24, {0, 1, 0, 1, 0, 1}, true},
        {"longer lists", {2, 3, 4}, 30, 25, {0, 1, 0, 1, 0, 1}, true},
        {"values short by one", {2, 3, 4}, 23, 24, {0, 1, 0, 1, 0, 1}, false},
        {"mask short by one", {2, 3, 4}, 24, 23, {0, 1, 0, 1, 0, 1}, false},
        {"no mask", {2, 3, 4}, 24, 0, {0, 1, 0, 1, 0, 1}, false},
        {"a zero count", {2, 0, 4}, 24, 24, {0, 1, 0, 1, 0, 1}, false},
        {"a negative count", {2, -3, -4}, 24, 24, {0, 1, 0, 1, 0, 1}, false},
        {"product that wraps to 24 in 32 bits", {8, 536870915, 1}, 24, 24, {0, 1, 0, 1, 0, 1}, false},
        {"product past the int range", {INT_MAX, 2, 1}, 24, 24, {0, 1, 0, 1, 0, 1}, false},
        {"empty box", {2, 3, 4}, 24, 24, {0, 1, 1, 1, 0, 1}, false},
        {"inverted box", {2, 3, 4}, 24, 24, {0, 1, 0, 1, 1, 0}, false},
        {"infinite bound", {2, 3, 4}, 24, 24, {0, inf, 0, 1, 0, 1}, false},
        {"bound not a number", {2, 3, 4}, 24, 24, {0, 1, nan, 1, 0, 1}, false},
        {"box beyond single precision", {2, 3, 4}, 24, 24, {0, 1e300, 0, 1, 0, 1}, false},
        {"box thinner than single precision", {2, 3, 4}, 24, 24, {1, 1 + 1e-12, 0, 1, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecordFields fields;
        fields.counts = c.counts;
        fields.values = std::vector<float>(c.values, 0.5f);
        fields.mask = std::vector<int8_t>(c.mask, 1);
        fields.bounds = c.bounds;
        EXPECT_EQ(Read(fields.Items()).volume.IsDrawable(), c.drawable);
    }
}

// Items whose sizes do not fit their elements take whole elements; sizes that run out of
// the record are refused with the format error, as for every object.
TEST(VolumeRecord, HostileItemSizes) {
    {
        const float values[3] = {0.25f, 0.5f, 0.75f};
        ItemBlock items;
        items.Item(502, values, 11);  // two whole floats and three spare bytes
        const int32_t counts[2] = {2, 2};
        items.Item(501, counts, sizeof counts);  // a plain item shorter than its three ints
        const VolumeRecord r = Read(items);
        EXPECT_EQ(r.volume.values, (std::vector<float>{0.25f, 0.5f}));
        EXPECT_EQ(r.volume.voxelCounts[0], 2);
        EXPECT_EQ(r.volume.voxelCounts[1], 2);
        EXPECT_EQ(r.volume.voxelCounts[2], 0);
        EXPECT_FALSE(r.volume.IsDrawable());
    }
    for (const int32_t size : {-1, INT_MIN, 1000}) {
        SCOPED_TRACE(size);
        ItemBlock items;
        const double x[2] = {0, 1};
        items.RawItem(508, size, x, sizeof x);
        EXPECT_THROW(Read(items), SceneFormatError);
    }
}
