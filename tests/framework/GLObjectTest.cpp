/*
 * Checks how CGLObject reads its record from a scene file in the legacy and the tagged layout, and
 * checks its helpers for phase selection, placement and animation. SceneWriter builds each record.
 * ReadRecord wraps it in an 8-byte tag and length header and hands it to a probe class that reads
 * the common block and then its own int32. Legacy records are a fixed run of common fields
 * followed by class fields. Tagged records carry a zero word, a header length and numbered items,
 * and absent items keep their defaults. Malformed records throw SceneFormatError.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "FakeChildView.h"
#include "GLObject.h"
#include "Matrix4.h"
#include "SceneWriter.h"

using scenewriter::ByteSink;
using scenewriter::CommonFields;
using scenewriter::ItemBlock;
using scenewriter::SceneWriter;

namespace {

// An object with one class item (500, int32) and one legacy field (int32).
class ProbeObject : public CGLObject {
public:
    explicit ProbeObject(IChildView* owner) : CGLObject(L"PRBE", owner) {}
    // The layout decides the path: fixed fields after the common block, or numbered items in which
    // item 500 is the probe's value.
    void ReadData(int64& offset, const FileImage& image, int) override {
        if (!IsTaggedLayout()) {
            ReadCommon(offset, image);
            ReadBytes(&value, 4, offset, image);
            return;
        }
        // Steps back from the payload to the length word, where ReadTaggedRecord expects the
        // offset to stand.
        offset -= 4;
        ItemReader items;
        items.AddPlain(500, value);
        ReadTaggedRecord(offset, image, items);
    }
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int) override {}

    // No record in these tests writes -7, so an unread field shows.
    int value = -7;
};

// Reads one object record, written by the writer at version, starting at its payload.
struct Loaded {
    std::vector<uint8_t> bytes;
    int64 payloadStart = 0;
    int64 endOffset = 0;
};

// The tag bytes stay zero, the payload length is copied in host byte order into bytes 4 to 7, and
// reading starts at 8. endOffset reports where ReadData left the offset.
Loaded ReadRecord(ProbeObject& object, FakeChildView& view, int version, const ByteSink& payload) {
    view.header.version = version;
    Loaded loaded;
    loaded.bytes = payload.Bytes();
    loaded.bytes.insert(loaded.bytes.begin(), 8, 0);  // tag and length word
    const int32_t length = static_cast<int32_t>(payload.Size());
    std::memcpy(loaded.bytes.data() + 4, &length, 4);
    loaded.payloadStart = 8;
    int64 offset = 8;
    object.ReadData(offset, FileImage{loaded.bytes.data(), static_cast<int64>(loaded.bytes.size())}, length);
    loaded.endOffset = offset;
    return loaded;
}

// Item 500 carries the probe's own value in the tagged layout.
ItemBlock ClassItems(int32_t value) {
    ItemBlock items;
    items.Value<int32_t>(500, value);
    return items;
}

ByteSink LegacyFields(int32_t value) {
    ByteSink fields;
    fields.I32(value);
    return fields;
}

// Exact comparison is enough because identity entries are only 0 and 1.
bool IsIdentity(const double m[16]) {
    double id[16];
    IdentityMatrix4(id);
    return std::equal(m, m + 16, id);
}

}  // namespace

TEST(CGLObject, FreshObjectDefaults) {
    FakeChildView view;
    view.generation = 4;
    ProbeObject object(&view);
    EXPECT_EQ(object.id, -1);
    EXPECT_EQ(object.fieldId, -1);
    EXPECT_EQ(object.scale, 1.0f);
    EXPECT_EQ(object.alpha, 1.0f);
    EXPECT_EQ(object.layer, 0);
    EXPECT_EQ(object.visible, 1);
    // The generation is copied from the owning view at construction.
    EXPECT_EQ(object.generation, 4);
    EXPECT_TRUE(IsIdentity(object.objectMatrix));
    // The bounding box starts inverted, with min at FLT_MAX and max at -FLT_MAX, so the first
    // point included sets both ends.
    EXPECT_EQ(object.bbox[0], FLT_MAX);
    EXPECT_EQ(object.bbox[1], -FLT_MAX);
    EXPECT_EQ(object.anim.frame, 0);
    EXPECT_EQ(object.anim.count, INT_MAX);
    EXPECT_EQ(object.Tag(), L"PRBE");
}

TEST(CGLObject, CommonFieldsInBothLayouts) {
    CommonFields common;
    common.id = 12;
    common.fieldId = 3;
    common.matrix[12] = 2.5;
    common.scale = 0.5f;
    common.alpha = 0.25f;
    common.fixed = true;
    common.layer = 1;
    common.textured = true;  // legacy: bit 2 with bit 1 set still leaves layer 1
    // Version 0 reads the legacy layout and version 2 the tagged one; both must yield the same
    // fields and consume the whole record.
    for (int version : {0, 2}) {
        FakeChildView view;
        ProbeObject object(&view);
        const ByteSink payload = version >= 2 ? SceneWriter::TaggedPayload(common, ClassItems(99))
                                              : SceneWriter::LegacyPayload(common, LegacyFields(99));
        const Loaded loaded = ReadRecord(object, view, version, payload);
        EXPECT_EQ(loaded.endOffset, static_cast<int64>(loaded.bytes.size())) << version;
        EXPECT_EQ(object.id, 12);
        EXPECT_EQ(object.fieldId, version >= 2 ? 3 : -1) << "legacy records have no field id";
        EXPECT_EQ(object.objectMatrix[12], 2.5);
        EXPECT_EQ(object.scale, 0.5f);
        EXPECT_EQ(object.alpha, 0.25f);
        EXPECT_TRUE(object.fixed);
        EXPECT_EQ(object.layer, 1);
        EXPECT_TRUE(object.textured);
        EXPECT_EQ(object.value, 99);
    }
}

TEST(CGLObject, LegacyFlags) {
    struct Case {
        int32_t flags;
        bool fixed;
        int layer;
        bool textured;
    };
    // Flag bit 0 sets fixed and bit 1 selects layer 1. Bit 2 sets textured and layer 2 unless bit
    // 1 is also set, as 6 and 7 show.
    const Case cases[] = {{0, false, 0, false}, {1, true, 0, false}, {2, false, 1, false},
                          {4, false, 2, true},  {6, false, 1, true}, {7, true, 1, true}};
    for (const Case& c : cases) {
        ByteSink payload;
        payload.I32(5);
        // Legacy common block: id, a matrix of 16 doubles, scale, alpha and flags, 144 bytes in
        // all, followed here by the probe's int32 field.
        for (int i = 0; i < 16; ++i) payload.F64(i % 5 == 0 ? 1.0 : 0.0);
        payload.F32(1).F32(1).I32(c.flags).I32(0);
        FakeChildView view;
        ProbeObject object(&view);
        ReadRecord(object, view, 0, payload);
        EXPECT_EQ(object.fixed, c.fixed) << c.flags;
        EXPECT_EQ(object.layer, c.layer) << c.flags;
        EXPECT_EQ(object.textured, c.textured) << c.flags;
    }
}

TEST(CGLObject, TaggedCommonBlockDefaultsAndLayerValues) {
    struct Case {
        std::vector<int32_t> items;
        int32_t layer;
        int expectedLayer;
    };
    // onlyItems lists the common items written: item 1 carries the id and item 7 the layer. A
    // layer of 2 is kept, while 5 and -1 fall back to 0.
    const Case cases[] = {{{1}, 2, 0}, {{7}, 5, 0}, {{7}, 2, 2}, {{7}, -1, 0}};
    for (const Case& c : cases) {
        CommonFields common;
        common.id = 8;
        common.layer = c.layer;
        common.scale = 3.0f;
        common.onlyItems = c.items;
        FakeChildView view;
        ProbeObject object(&view);
        ReadRecord(object, view, 2, SceneWriter::TaggedPayload(common, ClassItems(1)));
        EXPECT_EQ(object.layer, c.expectedLayer);
        EXPECT_EQ(object.scale, 1.0f) << "absent items keep their defaults";
        EXPECT_EQ(object.fieldId, -1);
        // The id is read only when item 1 was written; otherwise it stays -1.
        EXPECT_EQ(object.id, c.items[0] == 1 ? 8 : -1);
    }
    // hdrLen 0: every default, and the class items are still found.
    ByteSink bare;
    // A zero leading word and a zero header length, followed directly by the class items.
    bare.I32(0).I32(0).Append(ClassItems(6).Sink());
    FakeChildView view;
    ProbeObject object(&view);
    ReadRecord(object, view, 2, bare);
    EXPECT_EQ(object.id, -1);
    EXPECT_FALSE(object.fixed);
    EXPECT_FALSE(object.textured);
    EXPECT_TRUE(IsIdentity(object.objectMatrix));
    EXPECT_EQ(object.value, 6);
}

TEST(CGLObject, SpareBytesInsideTheRecordAreSkipped) {
    ByteSink payload = SceneWriter::TaggedPayload(CommonFields{}, ClassItems(4));
    payload.I32(0).I32(0).U8(0);  // an empty item and a stray byte
    FakeChildView view;
    ProbeObject object(&view);
    const Loaded loaded = ReadRecord(object, view, 2, payload);
    // The offset still ends at the record's end when unused bytes follow the class items.
    EXPECT_EQ(loaded.endOffset, static_cast<int64>(loaded.bytes.size()));
    EXPECT_EQ(object.value, 4);
}

TEST(CGLObject, MalformedRecordsAreRefused) {
    const ByteSink good = SceneWriter::TaggedPayload(CommonFields{}, ClassItems(4));
    struct Case {
        const char* name;
        int version;
        ByteSink payload;
    };
    std::vector<Case> cases;
    {
        ByteSink p;
        p.I32(1).I32(0);
        cases.push_back({"leading word not 0", 2, p});
    }
    {
        ByteSink p;
        // A header length of 400 claims far more than the 12 bytes that follow it.
        p.I32(0).I32(400).I32(1).I32(4).I32(5);
        cases.push_back({"hdrLen past the record", 2, p});
    }
    {
        ByteSink p;
        p.I32(0).I32(-20);
        cases.push_back({"negative hdrLen", 2, p});
    }
    {
        ByteSink p;
        // Four bytes only: the header length word itself is missing.
        p.I32(0);
        cases.push_back({"record shorter than its header", 2, p});
    }
    {
        ByteSink p;
        // An id and a single double, far short of the 144-byte legacy common block.
        p.I32(3).F64(1.0);
        cases.push_back({"legacy common block cut short", 0, p});
    }
    {
        // A complete common block with no bytes for the probe's int32 field.
        ByteSink p = SceneWriter::LegacyPayload(CommonFields{}, ByteSink{});
        cases.push_back({"legacy class field missing", 0, p});
    }
    for (const Case& c : cases) {
        FakeChildView view;
        ProbeObject object(&view);
        EXPECT_THROW(ReadRecord(object, view, c.version, c.payload), SceneFormatError) << c.name;
    }
    FakeChildView view;
    ProbeObject object(&view);
    // The well-formed record shows the failures above come from the damage and not from the
    // reading path.
    EXPECT_NO_THROW(ReadRecord(object, view, 2, good));
}

TEST(CGLObject, LayerSelectsPhase) {
    struct Case {
        int layer;
        int phase;
        bool drawn;
    };
    // Layer 0 is drawn in phase 1 but not in phase 0 or 2. Layer 1 is drawn in phase 2, not phase
    // 1, and layer 2 in phase 0, not phase 1. Layer 7 behaves like layer 0 in phases 0 and 1.
    const Case cases[] = {{0, 0, false}, {0, 1, true},  {0, 2, false}, {1, 1, false}, {1, 2, true},
                          {2, 0, true},  {2, 1, false}, {7, 1, true},  {7, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CGLObject::LayerInPhase(c.layer, c.phase), c.drawn) << c.layer << " in " << c.phase;
    }
}

TEST(CGLObject, FixedObjectsUseTheirOwnMatrixScaledDown) {
    FakeChildView view;
    ProbeObject object(&view);
    double camera[16];
    IdentityMatrix4(camera);
    camera[12] = 9.0;
    object.SetMatrix(camera);
    double placement[16];
    object.PlacementMatrix(placement);
    EXPECT_EQ(placement[12], 9.0) << "a free object is placed by its field's camera";

    object.fixed = true;
    object.objectMatrix[3] = 4.0;  // projective terms are dropped
    object.objectMatrix[13] = 10.0;
    object.PlacementMatrix(placement);
    // Fixed placement is the object's own matrix with element 3 cleared, scaled by 0.2: the
    // translation of 10 becomes 2.0 and the diagonal 0.2.
    const double expected[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 2.0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(placement[i], expected[i]) << i;
    }
}

TEST(CGLObject, AnimationStep) {
    struct Case {
        int count;
        int step;
        bool paused;
        std::vector<int> frames;  // after 1, 2, 3... steps
    };
    // Frames advance by step modulo count: count 5 with step 2 gives 2, then 4, then 6 mod 5 = 1.
    // A count of 0 and a paused animation stay at 0, and a step of INT_MAX with a count of INT_MAX
    // lands back on 0.
    const Case cases[] = {{3, 1, false, {1, 2, 0, 1}},
                          {0, 1, false, {0, 0}},
                          {3, 1, true, {0, 0}},
                          {5, 2, false, {2, 4, 1}},
                          {INT_MAX, INT_MAX, false, {0, 0}}};
    for (const Case& c : cases) {
        FakeChildView view;
        ProbeObject object(&view);
        object.anim.count = c.count;
        object.anim.step = c.step;
        object.anim.paused = c.paused;
        for (int expected : c.frames) {
            object.StepAnimation();
            EXPECT_EQ(object.anim.frame, expected) << "count " << c.count;
        }
    }
}
