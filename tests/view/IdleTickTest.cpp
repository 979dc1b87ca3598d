#include <gtest/gtest.h>

#include "IdleTick.h"
#include "Stopwatch.h"

using namespace idletick;

TEST(ButtonBar, ShowsAtOnceAndLeavesOneSecondAfterTheCursor) {
    ButtonBar bar{0, 0};
    UpdateButtonBar(bar, InButtonBarZone(false, {50, 127}, 640, 480), 5000);
    EXPECT_EQ(bar.offset, 0);
    EXPECT_EQ(bar.lastSeen, 5000u);
    UpdateButtonBar(bar, InButtonBarZone(false, {50, 128}, 640, 480), 6000);  // 1000 ms: stays
    EXPECT_EQ(bar.offset, 0);
    UpdateButtonBar(bar, InButtonBarZone(false, {50, 128}, 640, 480), 6001);
    EXPECT_EQ(bar.offset, -128);
    UpdateButtonBar(bar, InButtonBarZone(false, {50, 10}, 640, 480), 6002);
    EXPECT_EQ(bar.offset, 0);
    // The clock wrapping between two ticks is only a small difference.
    ButtonBar wrapped{0, 0xFFFFFF00u};
    UpdateButtonBar(wrapped, false, 0x00000010u);
    EXPECT_EQ(wrapped.offset, 0);
}

TEST(ButtonBar, ZoneAboveTheWindowCountsOnlyWithoutTree) {
    EXPECT_TRUE(InButtonBarZone(false, {50, -5}, 640, 480));
    EXPECT_FALSE(InButtonBarZone(true, {50, -5}, 640, 480));
    EXPECT_TRUE(InButtonBarZone(true, {50, 5}, 640, 480));
    EXPECT_FALSE(InButtonBarZone(true, {700, 5}, 640, 480));
}

// The pointer that left a 640 x 480 client area is placed just beyond the edge it most likely
// crossed: with a tree it then counts as outside, without one it keeps the height it left at.
TEST(ButtonBar, PointerThatLeftIsJustBeyondTheNearestEdge) {
    struct Case {
        const char* what;
        POINT last;
        POINT after;
        bool zoneWithoutTree;
        bool zoneWithTree;
    };
    const Case cases[] = {
        {"through the top", {300, 2}, {300, -1}, true, false},
        {"through the left edge in the band", {1, 60}, {-1, 60}, true, false},
        {"through the right edge below the band", {638, 300}, {640, 300}, false, false},
        {"through the bottom", {320, 477}, {320, 480}, false, false},
        {"top-left corner: the top wins a tie", {0, 0}, {0, -1}, true, false},
        {"already outside (a drag)", {-40, 700}, {-40, 700}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT after = PointerAfterLeaving(c.last, 640, 480);
        EXPECT_EQ(after.x, c.after.x);
        EXPECT_EQ(after.y, c.after.y);
        EXPECT_EQ(InButtonBarZone(false, after, 640, 480), c.zoneWithoutTree);
        EXPECT_EQ(InButtonBarZone(true, after, 640, 480), c.zoneWithTree);
    }
}

TEST(Animation, DueWhenElapsedTimesFpsReaches1000) {
    EXPECT_FALSE(AnimationDue(33, 30));  // 990
    EXPECT_TRUE(AnimationDue(34, 30));   // 1020
    EXPECT_FALSE(AnimationDue(100000, 0));
}

TEST(Animation, FrameChangesForceARedrawOnce) {
    std::vector<int> seen;
    EXPECT_FALSE(FramesChanged(seen, {0, 0}, false));  // new entries start at 0
    EXPECT_TRUE(FramesChanged(seen, {0, 3}, false));
    EXPECT_FALSE(FramesChanged(seen, {0, 3}, false));
    EXPECT_FALSE(FramesChanged(seen, {1, 3}, true));  // forced anyway; still remembered
    EXPECT_FALSE(FramesChanged(seen, {1, 3}, false));
    EXPECT_FALSE(FramesChanged(seen, {1}, false));  // an object fewer
    EXPECT_EQ(seen.size(), 1u);
}

TEST(Cycles, ThreeCyclesRunInOrderAndWrap) {
    int cycle = 0;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(cycle);
        cycle = NextCycle(cycle, 3);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(NextCycle(4, 0), 5);
}

TEST(Cycles, ATickRedrawsUnlessTheNextStepWouldWaitForIt) {
    struct Case {
        int stepDueInMs;
        uint32_t frameMs;
        bool redraws;
    };
    // No step coming; due after the frame, as it ends, before it; overdue; no frame drawn yet.
    const Case cases[] = {{-1, 500, true}, {40, 20, true}, {20, 20, true},
                          {19, 20, false}, {0, 20, false}, {0, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(CycleRedrawFits(c.stepDueInMs, c.frameMs), c.redraws) << c.stepDueInMs << " " << c.frameMs;
    }
}

TEST(Stopwatch, ElapsedFollowsTheInjectedClock) {
    uint32_t now = 0xFFFFFFF0u;
    VGLib::Timer::TimeGetTimeTimer::Instance().SetSource([&] { return now; });
    VGLib::Timer::Timer first;
    now += 5;
    VGLib::Timer::Timer second;
    now += 30;  // past the 32-bit wrap
    EXPECT_EQ(first.Elapsed(), 35u);
    EXPECT_EQ(second.Elapsed(), 30u);
    second.Start();
    EXPECT_EQ(second.Elapsed(), 0u);
    VGLib::Timer::TimeGetTimeTimer::Instance().SetSource(nullptr);
}
