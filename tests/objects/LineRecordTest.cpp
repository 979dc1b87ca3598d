// Line, oscillating vector and fan records read in both layouts, their animation steps, and
// what the readers make of records that promise more than they hold.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "CRandom.h"
#include "GLObjectFAN.h"
#include "GLObjectLIN2.h"
#include "GLObjectLINE.h"
#include "LineSceneSupport.h"
#include "OscillationPhase.h"
#include "SceneRecordsFAN.h"
#include "SceneRecordsLINE.h"

using namespace scenewriter;

namespace {

// Two segments: the first from (-1, 0, 2) to (3, 1, 2) with directions +z, the second back
// from the tip to the start along -x. Every style field distinct.
LineRecord TwoSegments(bool oscillating) {
    // Every style field gets a distinct value, so a field read into the wrong slot shows up in
    // ExpectTwoSegments; the flags combine to 0x10002 | 0x80 = 0x10082, the value checked there.
    LineRecord rec;
    rec.oscillating = oscillating;
    rec.flags = 0x10002 | 0x80;
    rec.mode = 2;
    rec.headWidth = 1.5f;
    rec.headLength = 0.75f;
    rec.lineWidth = 4.0f;
    rec.color = SurfaceMesh::Rgb(10, 20, 30);
    // With min (-1, 0, 2) and range (4, 1, 0) the box spans x -1..3, y 0..1 and z 2..2; the two
    // points sit on its min and max corners, which gives the bbox ExpectTwoSegments checks.
    rec.min[0] = -1, rec.min[1] = 0, rec.min[2] = 2;
    rec.range[0] = 4, rec.range[1] = 1, rec.range[2] = 0;
    rec.isSigned = 1, rec.bounce = 0, rec.smooth = 0, rec.period = 7;
    // AddPoint takes position, direction and displacement in that order and returns the new
    // point's index; the displacement is only checked for oscillating records, where it ends up in
    // m_aDisplacements.
    const int32_t a = rec.AddPoint(-1, 0, 2, 0, 0, 1, 0.5f, -0.25f, 2.0f);
    const int32_t b = rec.AddPoint(3, 1, 2, -1, 0, 0, -1.0f, 0.0f, 0.125f);
    // Two segments, a to b and b to a, become counts {2, 2} and indices {0, 1, 1, 0}.
    rec.AddSegment(a, b);
    rec.AddSegment(b, a);
    return rec;
}

// Writes the record with default common fields in the given layout (0 legacy, 2 tagged) and reads
// it back through the same walker path that real scenes take; ends, when given, gets each reader's
// overrun past its payload.
LineObjects Load(const LineRecord& rec, int version, FakeChildView& view,
                 std::vector<int64>* ends = nullptr) {
    SceneWriter writer(version);
    rec.Write(writer, CommonFields{});
    return LoadLineScene(writer, view, ends);
}

// Fan overload; the fan tests do not look at reader ends, so none are collected.
LineObjects Load(const FanRecord& rec, int version, FakeChildView& view) {
    SceneWriter writer(version);
    rec.Write(writer, CommonFields{});
    return LoadLineScene(writer, view);
}

// Yields null both when the load did not give exactly one object and when that object is of
// another kind, so a single ASSERT_NE covers both failures.
template <class T>
T* Only(const LineObjects& objects) {
    return objects.size() == 1 ? dynamic_cast<T*>(objects.front().get()) : nullptr;
}

// A tolerance of 0 demands exact equality; callers pass it where a value must come through
// unchanged or must be exactly the origin.
void ExpectNear(const VGTL::Math::Vector3_T<float>& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// What both line kinds have in common, checked on either.
template <class T>
void ExpectTwoSegments(const T& line) {
    EXPECT_EQ(line.m_style.flags, 0x10082u);
    EXPECT_EQ(line.m_style.mode, 2);
    EXPECT_FLOAT_EQ(line.m_style.headWidth, 1.5f);
    EXPECT_FLOAT_EQ(line.m_style.headLength, 0.75f);
    EXPECT_FLOAT_EQ(line.m_style.lineWidth, 4.0f);
    EXPECT_EQ(line.m_style.color[0], 10);
    EXPECT_EQ(line.m_style.color[1], 20);
    EXPECT_EQ(line.m_style.color[2], 30);
    ASSERT_EQ(line.m_aPoints.GetSize(), 2);
    ASSERT_EQ(line.m_aDirections.GetSize(), 2);
    ExpectNear(line.m_aPoints[0], -1, 0, 2);
    ExpectNear(line.m_aPoints[1], 3, 1, 2);
    ExpectNear(line.m_aDirections[0], 0, 0, 1);
    ExpectNear(line.m_aDirections[1], -1, 0, 0);
    // One count per segment, each segment holding two indices.
    EXPECT_EQ(std::vector<int>(line.m_aCounts.begin(), line.m_aCounts.end()), (std::vector<int>{2, 2}));
    EXPECT_EQ(std::vector<int>(line.m_aIndices.begin(), line.m_aIndices.end()),
              (std::vector<int>{0, 1, 1, 0}));
    // bbox runs min then max per axis: x -1..3, y 0..1, z 2..2, taken from min and min + range.
    const float box[6] = {-1, 3, 0, 1, 2, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(line.bbox[i], box[i], 1e-4f) << i;
    }
}

}  // namespace

TEST(LineRecord, EveryFieldReadInBothLayoutsAndTheReaderStopsAtTheRecordEnd) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeChildView view;
        std::vector<int64> ends;
        const LineObjects objects = Load(TwoSegments(false), version, view, &ends);
        const auto* line = Only<CGLObjectLINE>(objects);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->tag, L"LINE");
        ExpectTwoSegments(*line);
        // A single 0 means one object whose reader stopped exactly at its payload end, neither
        // short of it nor past it.
        EXPECT_EQ(ends, std::vector<int64>{0});
    }
}

TEST(LineRecord, OscillatingVectorsReadDisplacementsAndPhaseSettingsInBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeChildView view;
        std::vector<int64> ends;
        // The oscillating flag makes the writer emit a LIN2 record in place of a LINE record; the
        // shared fields must still read the same.
        const LineObjects objects = Load(TwoSegments(true), version, view, &ends);
        const auto* lin2 = Only<CGLObjectLIN2>(objects);
        ASSERT_NE(lin2, nullptr);
        EXPECT_EQ(lin2->tag, L"LIN2");
        ExpectTwoSegments(*lin2);
        ASSERT_EQ(lin2->m_aDisplacements.GetSize(), 2);
        // Displacements are compared with tolerance 0, so they must come through unchanged.
        ExpectNear(lin2->m_aDisplacements[0], 0.5f, -0.25f, 2.0f, 0);
        ExpectNear(lin2->m_aDisplacements[1], -1.0f, 0.0f, 0.125f, 0);
        EXPECT_EQ(lin2->m_bSigned, 1);
        EXPECT_EQ(lin2->m_bBounce, 0);
        EXPECT_EQ(lin2->m_bSmooth, 0);
        EXPECT_EQ(lin2->m_nPeriod, 7);
        EXPECT_EQ(ends, std::vector<int64>{0});
    }
}

// Items a record leaves out: the style is 0 (never whatever memory held), points without a
// box sit at the origin, the oscillation keeps its defaults.
TEST(LineRecord, MissingTaggedItemsGiveZerosAndDefaults) {
    for (bool oscillating : {false, true}) {
        SCOPED_TRACE(oscillating);
        LineRecord rec = TwoSegments(oscillating);
        // Drops the style, box and oscillation items while leaving the point and segment data in
        // place, so two points are still read but with nothing to size or style them.
        rec.omitItems = {500, 501, 502, 503, 504, 505, 506, 507, 512, 513, 514, 515};
        FakeChildView view;
        const LineObjects objects = Load(rec, 2, view);
        ASSERT_EQ(objects.size(), 1u);
        const lines::LineStyle& style = oscillating ? dynamic_cast<CGLObjectLIN2&>(*objects[0]).m_style
                                                    : dynamic_cast<CGLObjectLINE&>(*objects[0]).m_style;
        // Each style field compares to exact zero, so an uninitialised field would fail here
        // instead of passing by chance.
        EXPECT_EQ(style.flags, 0u);
        EXPECT_EQ(style.mode, 0);
        EXPECT_EQ(style.headWidth, 0.0f);
        EXPECT_EQ(style.headLength, 0.0f);
        EXPECT_EQ(style.lineWidth, 0.0f);
        EXPECT_EQ(style.color[0] | style.color[1] | style.color[2], 0);
        const auto& points = oscillating ? dynamic_cast<CGLObjectLIN2&>(*objects[0]).m_aPoints
                                         : dynamic_cast<CGLObjectLINE&>(*objects[0]).m_aPoints;
        ASSERT_EQ(points.GetSize(), 2);
        // Without a box item the points land exactly on the origin, whatever values were written
        // for them.
        ExpectNear(points[0], 0, 0, 0, 0);
        ExpectNear(points[1], 0, 0, 0, 0);
        if (oscillating) {
            const auto& lin2 = dynamic_cast<CGLObjectLIN2&>(*objects[0]);
            // These defaults (0, 1, 1, 12) all differ from TwoSegments' values (1, 0, 0, 7), so a
            // value read from the record could not pass for a default.
            EXPECT_EQ(lin2.m_bSigned, 0);
            EXPECT_EQ(lin2.m_bBounce, 1);
            EXPECT_EQ(lin2.m_bSmooth, 1);
            EXPECT_EQ(lin2.m_nPeriod, 12);
        }
    }
}

// The index list of the tagged layout: the counts say how many entries are copied, the list
// says how long it is; the rest is 0 and nothing is copied past the list.
TEST(LineRecord, TaggedIndexListIsCopiedUpToTheCountsAndBoundedByTheList) {
    struct Case {
        const char* name;
        std::vector<uint8_t> counts;
        std::vector<int32_t> list;
        IndexItem width;
        std::vector<int> expected;
    };
    // Traces: counts {2} on a list of 4 copy 2 entries and zero the rest, giving {1, 0, 0, 0};
    // counts {2, 255} ask for 257 entries but the list has 3, so {1, 0, 1}; no counts copy nothing
    // from a list of 2, giving {0, 0}.
    const std::vector<Case> cases = {
        {"as written", {2, 2}, {0, 1, 1, 0}, IndexItem::Uint16, {0, 1, 1, 0}},
        {"int32 item", {2, 2}, {1, 0, 0, 1}, IndexItem::Int32, {1, 0, 0, 1}},
        {"counts short of the list", {2}, {1, 0, 1, 1}, IndexItem::Uint16, {1, 0, 0, 0}},
        {"counts beyond the list", {2, 255}, {1, 0, 1}, IndexItem::Uint16, {1, 0, 1}},
        {"no counts", {}, {1, 0}, IndexItem::Uint16, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRecord rec = TwoSegments(false);
        rec.counts = c.counts;
        rec.indices = c.list;
        // The item width only changes how the list is stored; both widths must give the same
        // values.
        rec.indexItem = c.width;
        FakeChildView view;
        const LineObjects objects = Load(rec, 2, view);
        const auto* line = Only<CGLObjectLINE>(objects);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::vector<int>(line->m_aIndices.begin(), line->m_aIndices.end()), c.expected);
    }

    // Of two index items the later one stands.
    LineRecord rec = TwoSegments(false);
    // Appends a second index-list item (511) after the one Tagged() already holds, so the reader
    // meets the same item twice.
    ItemBlock items = rec.Tagged();
    items.Array(511, std::vector<int32_t>{1, 1, 0, 0});
    SceneWriter writer(2);
    // The legacy bytes stay as written, so the indices that are seen can only come from the later
    // tagged item.
    writer.Object("LINE", CommonFields{}, items, rec.Legacy());
    FakeChildView view;
    const LineObjects objects = LoadLineScene(writer, view);
    const auto* line = Only<CGLObjectLINE>(objects);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::vector<int>(line->m_aIndices.begin(), line->m_aIndices.end()),
              (std::vector<int>{1, 1, 0, 0}));
}

// Legacy indices are uint16 below 65536 points and int32 from there on.
TEST(LineRecord, LegacyIndexWidthFollowsThePointCount) {
    // 65535 points keep uint16 legacy indices and 65536 switch to int32; the largest index is
    // 65534 or 65535, both within uint16, so only the point count decides the width.
    for (int pointCount : {65535, 65536}) {
        SCOPED_TRACE(pointCount);
        LineRecord rec;
        rec.range[0] = 65535;
        rec.points.resize(static_cast<size_t>(pointCount));
        for (int i = 0; i < pointCount; ++i) {
            rec.points[static_cast<size_t>(i)].x = static_cast<uint16_t>(i);
        }
        // Index pointCount - 1 is the largest one possible; a reader using the wrong width would
        // misread it or land off the payload end, which the reader-end check below would show.
        rec.AddSegment(pointCount - 1, 3);
        FakeChildView view;
        std::vector<int64> ends;
        const LineObjects objects = Load(rec, 0, view, &ends);
        const auto* line = Only<CGLObjectLINE>(objects);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::vector<int>(line->m_aIndices.begin(), line->m_aIndices.end()),
                  (std::vector<int>{pointCount - 1, 3}));
        EXPECT_EQ(ends, std::vector<int64>{0});
    }
}

// Legacy fields stand one after another: a count that overruns the payload leaves nothing to
// read the rest from, so the record is malformed.
TEST(LineRecord, LegacyCountsBeyondThePayloadAreRefused) {
    struct Case {
        const char* name;
        bool oscillating;
        // -1 keeps the count the record would write; it is why the negative case uses -2.
        int32_t points;    // -1: as written
        int32_t segments;  // -1: as written
        uint8_t firstCount;
    };
    const std::vector<Case> cases = {
        {"points", false, 1 << 28, -1, 2},         {"negative points", false, -2, -1, 2},
        {"oscillating points", true, 3, -1, 2},    {"segments", false, -1, 1000, 2},
        {"negative segments", true, -1, -1000, 2}, {"indices", false, -1, -1, 200},
        {"oscillating indices", true, -1, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRecord rec = TwoSegments(c.oscillating);
        if (c.points != -1) {
            rec.legacyPointCount = c.points;
        }
        if (c.segments != -1) {
            rec.legacySegmentCount = c.segments;
        }
        // 2 leaves the first count as TwoSegments wrote it; 200 or 9 ask for more indices than the
        // list carries.
        rec.counts[0] = c.firstCount;
        FakeChildView view;
        // Layout 0 is the legacy one, where a count that overruns leaves nothing to read the rest
        // from; the load must throw and not return a partly read object.
        EXPECT_THROW(Load(rec, 0, view), SceneFormatError);
    }
}

TEST(LineRecord, TruncatedTaggedItemIsRefused) {
    LineRecord rec = TwoSegments(true);
    ItemBlock items;
    items.RawItem(508, 48, std::vector<uint8_t>(30, 1).data(), 30);  // says 48 bytes, has 30
    SceneWriter writer(2);
    // The legacy bytes are complete, so the refusal can only come from the short tagged item.
    writer.Object("LIN2", CommonFields{}, items, rec.Legacy());
    FakeChildView view;
    EXPECT_THROW(LoadLineScene(writer, view), SceneFormatError);
}

// The phase rule of both oscillating kinds.
TEST(OscillationPhase, TicksGiveThePhasesOfEachRule) {
    struct Case {
        int period;
        bool bounce, smooth, isSigned;
        std::vector<int> ticks;
        std::vector<double> phases;
    };
    // Traces: period 4 without bounce gives tick / 4 mod 1, so tick 3 is 0.75 and tick 4 wraps to
    // 0; with bounce the cycle is 8 ticks, so tick 5 is 0.75 and tick 6 is 0.5 on the way back; a
    // zero or negative period stays at phase 0; smooth maps x to 0.5 - cos(pi x) * 0.5 and signed
    // maps x to 2x - 1, so period -5 gives 0 -> 0 -> -1 and period 12 at tick 6 gives 0.5 -> 0.5
    // -> 0.
    const std::vector<Case> cases = {
        // One tick per period: without bounce the phase stays 0; with bounce every second
        // period runs backwards from its end, so the phase alternates.
        {1, false, true, false, {0, 1, 5, 1000}, {0, 0, 0, 0}},
        {1, true, false, false, {0, 1, 2, 5}, {0, 1, 0, 1}},
        {0, false, false, false, {0, 3}, {0, 0}},
        {-5, false, true, true, {0, 7}, {-1, -1}},
        {4, false, false, false, {0, 1, 2, 3, 4}, {0, 0.25, 0.5, 0.75, 0}},
        {4, true, false, false, {3, 4, 5, 6, 8}, {0.75, 1, 0.75, 0.5, 0}},
        {12, true, true, false, {0, 6, 12, 18, 24}, {0, 0.5, 1, 0.5, 0}},
        {12, false, true, true, {0, 6, 3}, {-1, 0, 2 * (0.5 - std::cos(0.25 * M_PI) * 0.5) - 1}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            SCOPED_TRACE("period " + std::to_string(c.period) + " tick " + std::to_string(c.ticks[i]));
            // 1e-12 leaves room only for floating-point rounding, so each case must follow its
            // rule exactly.
            EXPECT_NEAR(oscillation::Phase(c.ticks[i], c.period, c.bounce, c.smooth, c.isSigned), c.phases[i],
                        1e-12);
        }
    }
}

// The tick keeps counting while Ctrl pauses the animation; the frame (dashes) stops.
TEST(LineAnimation, OscillationRunsWhilePausedAndDashesStop) {
    FakeChildView view;
    LineRecord rec = TwoSegments(true);
    // Period 4 with bounce and no smoothing or sign, so tick 3 should give 0.75, as in the phase
    // table.
    rec.isSigned = 0, rec.bounce = 1, rec.smooth = 0, rec.period = 4;
    const LineObjects objects = Load(rec, 2, view);
    auto* lin2 = Only<CGLObjectLIN2>(objects);
    ASSERT_NE(lin2, nullptr);
    lin2->AdvanceFrame();
    lin2->anim.paused = true;
    // Two paused steps: the tick goes from 1 to 3 while the frame stays at the 1 reached before
    // the pause.
    lin2->AdvanceFrame();
    lin2->AdvanceFrame();
    EXPECT_EQ(lin2->m_nTick, 3);
    EXPECT_EQ(lin2->anim.frame, 1);
    EXPECT_DOUBLE_EQ(lin2->ComputeLin2Phase(), 0.75);
}

// Only dashes move the line object's frame, whether or not the mode flag is set.
TEST(LineAnimation, FrameStepsInDashModeOnlyAndNotWhilePaused) {
    struct Case {
        uint32_t flags;
        int32_t mode;
        bool paused;
        int frameAfterTwo;
    };
    // Mode 4 steps the frame whether flag bit 0x10000 is set or not (0x10003 and 0x3 both reach
    // 2); a pause or mode 1 or 3 leaves it at 0.
    const std::vector<Case> cases = {
        {0x10003, 4, false, 2}, {0x3, 4, false, 2},     {0x10003, 4, true, 0},
        {0x10003, 1, false, 0}, {0x10003, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " mode " + std::to_string(c.mode));
        LineRecord rec = TwoSegments(false);
        rec.flags = c.flags;
        rec.mode = c.mode;
        FakeChildView view;
        const LineObjects objects = Load(rec, 2, view);
        auto* line = Only<CGLObjectLINE>(objects);
        ASSERT_NE(line, nullptr);
        line->anim.paused = c.paused;
        line->AdvanceFrame();
        line->AdvanceFrame();
        EXPECT_EQ(line->anim.frame, c.frameAfterTwo);
    }
}

namespace {

// Two polygons, of 4 and 3 vertices, for 7 vertices in all, each polygon with its own colour.
FanRecord UnitSquareFan() {
    FanRecord fan;
    fan.polygons.push_back(
        FanPolygon{SurfaceMesh::Rgb(200, 0, 0), {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}});
    fan.polygons.push_back(FanPolygon{SurfaceMesh::Rgb(0, 0, 200), {{0, 0, 1}, {0, 1, 1}, {0, 0, 2}}});
    return fan;
}

}  // namespace

TEST(FanRecord, PolygonsAndStepReadInBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FanRecord rec = UnitSquareFan();
        // Row-major quarter turn about z: rows (0, -1, 0), (1, 0, 0), (0, 0, 1) carry (1, 0, 0) to
        // (0, 1, 0).
        rec.stepRotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        rec.stepTranslation = {0.5f, 0.25f, -2};
        FakeChildView view;
        const LineObjects objects = Load(rec, version, view);
        const auto* fan = Only<CGLObjectFAN>(objects);
        ASSERT_NE(fan, nullptr);
        EXPECT_EQ(fan->tag, L"FAN ");
        EXPECT_EQ(std::vector<int>(fan->m_aPolygonSizes.begin(), fan->m_aPolygonSizes.end()),
                  (std::vector<int>{4, 3}));
        // Rgb(200, 0, 0) is read as 200 and Rgb(0, 0, 200) as 200 << 16, so red sits in the lowest
        // byte.
        EXPECT_EQ(std::vector<uint32_t>(fan->m_aPolygonColors.begin(), fan->m_aPolygonColors.end()),
                  (std::vector<uint32_t>{200, 200u << 16}));
        ASSERT_EQ(fan->m_aVertices.GetSize(), 7);
        // Vertices of all polygons are stored one after another: index 2 is the third corner of
        // the square, index 6 the last vertex of the triangle.
        ExpectNear(fan->m_aVertices[2], 2, 1, 0, 0);
        ExpectNear(fan->m_aVertices[6], 0, 0, 2, 0);
        EXPECT_EQ(fan->DrawablePolygons(), 2);
        EXPECT_EQ(fan->m_stepRotation[1], -1.0f);
        EXPECT_EQ(fan->m_stepRotation[3], 1.0f);
        EXPECT_EQ(fan->m_stepTranslation[2], -2.0f);
        // The fan has no bounding box.
        EXPECT_GT(fan->bbox[0], fan->bbox[1]);
    }
}

// After n steps a vertex stands where n applications of x -> S x + p carry it; pausing does
// not hold the motion.
TEST(FanMotion, StepsFollowTheRigidMotionAndIgnoreThePause) {
    struct Case {
        const char* name;
        double degrees;
        std::array<float, 3> p;
        int steps;
        bool paused;
        std::array<float, 3> expected;  // where (1, 0, 0) goes
    };
    // Traces: a quarter turn with p = (1, 0, 0) takes (1, 0, 0) to (0, 1, 0) + p = (1, 1, 0), then
    // to (-1, 1, 0) + p = (0, 1, 0); with p = (0, 0, 0.5) it goes (0, 1, 0.5) then (-1, 0, 1).
    const std::vector<Case> cases = {
        {"translation", 0, {0, 0, 1}, 3, false, {1, 0, 3}},
        {"quarter turns", 90, {0, 0, 0}, 1, false, {0, 1, 0}},
        {"full turn in 36 steps", 10, {0, 0, 0}, 36, true, {1, 0, 0}},
        {"turn and advance", 90, {0, 0, 0.5f}, 2, true, {-1, 0, 1}},
        {"screw with an offset", 90, {1, 0, 0}, 2, false, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FanRecord rec = UnitSquareFan();
        // Sets rec.stepRotation, which the reference loop below reads back, so both sides use the
        // same matrix.
        rec.RotateAboutZ(c.degrees);
        rec.stepTranslation = c.p;
        FakeChildView view;
        const LineObjects objects = Load(rec, 2, view);
        auto* fan = Only<CGLObjectFAN>(objects);
        ASSERT_NE(fan, nullptr);
        fan->anim.paused = c.paused;
        for (int i = 0; i < c.steps; ++i) {
            fan->AdvanceFrame();
        }
        // Reference: the step applied n times.
        double x[3] = {1, 0, 0};
        for (int i = 0; i < c.steps; ++i) {
            double next[3];
            for (int row = 0; row < 3; ++row) {
                next[row] = rec.stepRotation[3 * row] * x[0] + rec.stepRotation[3 * row + 1] * x[1] +
                            rec.stepRotation[3 * row + 2] * x[2] + c.p[row];
            }
            std::copy(next, next + 3, x);
        }
        // Transform carries the given point through the steps taken so far, so it checks the
        // accumulated motion and not just the last step.
        const auto v = fan->Transform({1, 0, 0});
        ExpectNear(v, c.expected[0], c.expected[1], c.expected[2], 1e-4f);
        ExpectNear(v, static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2]), 1e-4f);
        // Paused steps still move the fan but do not count as frames.
        EXPECT_EQ(fan->anim.frame, c.paused ? 0 : c.steps);
    }
}

// Counts that promise more than the items hold: only whole polygons that have a colour are
// drawn, up to the first that runs past the vertices; a large polygon is no problem.
TEST(FanRecord, PolygonsBeyondTheirVerticesOrColoursAreNotDrawn) {
    struct Case {
        const char* name;
        std::optional<std::vector<int32_t>> sizes;
        std::optional<std::vector<uint32_t>> colors;
        int64 drawable;
    };
    // Traces against 7 vertices and 2 colours: {4, 4} needs 8 vertices, so only the first polygon
    // is drawn; {4, -3, 3} stops at the negative count after 1; {2, 2, 3} fits all 7 vertices, but
    // only 2 polygons have a colour.
    const std::vector<Case> cases = {
        {"as written", std::nullopt, std::nullopt, 2},
        {"more vertices promised", std::vector<int32_t>{4, 4}, std::nullopt, 1},
        {"a huge count first", std::vector<int32_t>{1 << 30, 3}, std::nullopt, 0},
        {"a negative count", std::vector<int32_t>{4, -3, 3}, std::nullopt, 1},
        {"fewer colours", std::nullopt, std::vector<uint32_t>{7}, 1},
        {"no colours", std::nullopt, std::vector<uint32_t>{}, 0},
        {"three polygons promised", std::vector<int32_t>{2, 2, 3}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FanRecord rec = UnitSquareFan();
        // nullopt leaves the item as the polygons would write it; a value overrides only the
        // tagged item.
        rec.taggedSizes = c.sizes;
        rec.taggedColors = c.colors;
        FakeChildView view;
        const LineObjects objects = Load(rec, 2, view);
        const auto* fan = Only<CGLObjectFAN>(objects);
        ASSERT_NE(fan, nullptr);
        EXPECT_EQ(fan->DrawablePolygons(), c.drawable);
    }

    // One polygon of 1000 vertices, read in both layouts, must count as a single drawable polygon.
    FanRecord big;
    FanPolygon ring{0xFFFFFF, {}};
    for (int k = 0; k < 1000; ++k) {
        ring.vertices.push_back(
            {static_cast<float>(std::cos(k * 0.00628)), static_cast<float>(std::sin(k * 0.00628)), 0});
    }
    big.polygons = {ring};
    for (int version : {0, 2}) {
        FakeChildView view;
        const LineObjects objects = Load(big, version, view);
        const auto* fan = Only<CGLObjectFAN>(objects);
        ASSERT_NE(fan, nullptr);
        EXPECT_EQ(fan->DrawablePolygons(), 1);
    }
}

TEST(FanRecord, LegacyCountsBeyondThePayloadAreRefused) {
    struct Case {
        const char* name;
        int32_t polygons;
    };
    const std::vector<Case> cases = {
        {"polygon count", 1 << 29},
        {"one polygon too many", 3},
        {"negative polygon count", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FanRecord rec = UnitSquareFan();
        rec.legacyPolygonCount = c.polygons;
        FakeChildView view;
        EXPECT_THROW(Load(rec, 0, view), SceneFormatError);
    }
    // A polygon whose vertex count runs past the payload.
    FanRecord rec = UnitSquareFan();
    SceneWriter writer(0);
    ByteSink legacy = rec.Legacy();
    // Overwrites one int of the legacy bytes with a vertex count far larger than the payload
    // holds.
    legacy.PatchI32(36 + 12 + 8, 1000);
    writer.Object("FAN ", CommonFields{}, rec.Tagged(), legacy);
    FakeChildView view;
    EXPECT_THROW(LoadLineScene(writer, view), SceneFormatError);
    // A negative vertex count is refused too; a fresh writer is used because the first one already
    // holds the 1000-vertex record.
    legacy.PatchI32(36 + 12 + 8, -4);
    SceneWriter negative(0);
    negative.Object("FAN ", CommonFields{}, rec.Tagged(), legacy);
    EXPECT_THROW(LoadLineScene(negative, view), SceneFormatError);
}
