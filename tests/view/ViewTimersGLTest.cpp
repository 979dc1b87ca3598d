#include <gtest/gtest.h>

#include "AppState.h"
#include "ViewTestSupport.h"

namespace {

// Counts its animation steps and advances its frame like an animated object.
class AnimatedProbe : public RecordingProbe {
public:
    explicit AnimatedProbe(IChildView* owner) : RecordingProbe(owner, "animated", nullptr) {}
    void AdvanceFrame() override {
        ++advances;
        StepAnimation();
    }
    int advances = 0;
};

class ViewTimers : public ::testing::Test {
protected:
    void SetUp() override {
        CChildView::SetSampleTried(true);
        GetAnimationSpeed() = 30;
    }
    void TearDown() override {
        GetAnimationSpeed() = 30;
        GetAppState().openVR = false;
    }
};

}  // namespace

TEST_F(ViewTimers, IdleTickStepsTheAnimationAtTheConfiguredRateAndRedrawsOnChange) {
    ManualClock clock;  // before the view, whose animation stopwatch starts with it
    ProbeView view;
    auto* probe = view.Add<AnimatedProbe>();
    POINT cursor{50, 500};
    view.SetCursorSource([&] { return cursor; });
    view.SetVisibleSource([] { return true; });
    view.OnTimer(CChildView::IDT_IDLE_TICK);  // settles the bar and the frames seen
    const int settled = view.FrameRequests();

    clock.now += 33;  // 33 x 30 = 990: not yet
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(probe->advances, 0);
    EXPECT_EQ(view.FrameRequests(), settled);
    clock.now += 1;  // 34 x 30 = 1020
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(probe->advances, 1);
    EXPECT_EQ(view.FrameRequests(), settled + 1);  // the frame changed
    view.OnTimer(CChildView::IDT_IDLE_TICK);       // the stopwatch restarted: nothing
    EXPECT_EQ(probe->advances, 1);
    EXPECT_EQ(view.FrameRequests(), settled + 1);

    GetAnimationSpeed() = 0;
    clock.now += 100000;
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(probe->advances, 1);
}

TEST_F(ViewTimers, IdleTickSkipsWhileSizingMovingHiddenOrAlreadyRunning) {
    ManualClock clock;
    ProbeView view;
    auto* probe = view.Add<AnimatedProbe>();
    bool visible = true;
    view.SetVisibleSource([&] { return visible; });
    view.SetCursorSource([] { return POINT{50, 500}; });
    clock.now += 1000;
    for (int guard = 0; guard < 5; ++guard) {
        view.m_bInSizeMove = guard == 0;
        view.m_bSizing = guard == 1;
        view.m_bMoving = guard == 2;
        view.m_bInIdleTick = guard == 3;
        visible = guard != 4;
        view.OnTimer(CChildView::IDT_IDLE_TICK);
        EXPECT_EQ(probe->advances, 0) << guard;
    }
    view.m_bInIdleTick = 0;
    visible = true;
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(probe->advances, 1);
    EXPECT_EQ(view.m_bInIdleTick, 0);
}

TEST_F(ViewTimers, ButtonBarLeavesASecondAfterTheCursorAndReturnsAtOnce) {
    ManualClock clock;
    ProbeView view;
    view.Add<RecordingProbe>("probe", nullptr);
    POINT cursor{50, 127};
    view.SetCursorSource([&] { return cursor; });
    view.SetVisibleSource([] { return true; });
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.GetButtonBarOffset(), 0);
    cursor.y = 128;
    clock.now += 1000;
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.GetButtonBarOffset(), 0);
    const int before = view.FrameRequests();
    clock.now += 1;
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.GetButtonBarOffset(), -128);
    EXPECT_EQ(view.FrameRequests(), before + 1);
    cursor.y = 10;
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.GetButtonBarOffset(), 0);
    EXPECT_EQ(view.FrameRequests(), before + 2);
}

TEST_F(ViewTimers, ScenesWithCyclesRedrawOnEveryTick) {
    ManualClock clock;
    ProbeView view;
    view.Add<RecordingProbe>("probe", nullptr);
    view.SetCursorSource([] { return POINT{50, 500}; });
    view.SetVisibleSource([] { return true; });
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    const int before = view.FrameRequests();
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.FrameRequests(), before);  // nothing changed
    view.Parser().SetCurrentCycle(0);
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.FrameRequests(), before + 2);
}

TEST_F(ViewTimers, VRModesRunNoIdleTimer) {
    {
        CChildView desktop;
        EXPECT_TRUE(desktop.IdleTimerRunning());
        desktop.StopTimers();
        EXPECT_FALSE(desktop.TimersRunning());
        desktop.StartTimers();
        EXPECT_TRUE(desktop.IdleTimerRunning());
        EXPECT_FALSE(desktop.RotateAboutModelCentre());
    }
    GetAppState().openVR = true;
    CChildView vr;
    EXPECT_FALSE(vr.IdleTimerRunning());
    EXPECT_TRUE(vr.TimersRunning());  // the cycle timer
    EXPECT_TRUE(vr.RotateAboutModelCentre());
}

TEST_F(ViewTimers, InertiaSlotRunsItsStepUntilStopped) {
    ProbeView view;
    int steps = 0;
    view.StartInertiaTimer([&] {
        if (++steps == 2) {
            view.StopInertiaTimer();
        }
    });
    for (int i = 0; i < 4; ++i) {
        view.OnTimer(CChildView::IDT_INERTIA);
    }
    EXPECT_EQ(steps, 2);
}
