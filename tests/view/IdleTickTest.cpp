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
