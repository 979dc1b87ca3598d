/*
 * Exercises the view's idle, cycle and inertia timers. Most tests drive OnTimer by hand against a
 * ManualClock and count FrameRequests, which shows when an animation period passes, which objects
 * it steps and when a redraw is asked for. Other tests show a real window and move the pointer to
 * watch the idle timer sleep and wake, and to watch the button row slide away and back. The
 * fixture resets the global animation speed and the openVR flag, so one test's settings never
 * reach the next.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "AppState.h"
#include "GLObjectPOLY.h"
#include "LineSegments.h"
#include "ParticleRecords.h"
#include "SceneRecordsFAN.h"
#include "SceneRecordsLINE.h"
#include "SceneRecordsUFO.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

// Counts its animation steps and advances its frame like an animated object.
class AnimatedProbe : public RecordingProbe {
public:
    // A null log means this probe records no draws; it only counts its steps.
    explicit AnimatedProbe(IChildView* owner) : RecordingProbe(owner, "animated", nullptr) {}
    void AdvanceFrame() override {
        ++advances;
        StepAnimation();
    }
    // Reporting itself as animated is what makes the idle tick call AdvanceFrame on it once each
    // period.
    bool IsAnimated() const override { return true; }
    int advances = 0;
};

class ViewTimers : public ::testing::Test {
protected:
    // With the sample already marked as tried, the view holds only the test's own objects. A speed
    // of 30 is the rate used in the period arithmetic below, where 34 ms × 30 = 1020 reaches a
    // period.
    void SetUp() override {
        CChildView::SetSampleTried(true);
        GetAnimationSpeed() = 30;
    }
    void TearDown() override {
        GetAnimationSpeed() = 30;
        GetAppState().openVR = false;
    }
};

// Only the id is set; every other common field keeps its default.
CommonFields WithId(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

// One triangle within ±0.2 in the z = 0 plane with +z normals, coloured by the caller; the min and
// range arrays span -1 to 1 on each axis.
PolyRecord Square(uint32_t color) {
    PolyRecord square;
    square.color = color;
    square.surfaceFlags = 0xC06;
    std::fill(std::begin(square.min), std::end(square.min), -1.0f);
    std::fill(std::begin(square.range), std::end(square.range), 2.0f);
    const int a = square.AddVertex(-0.2f, -0.2f, 0, 0, 0, 1);
    const int b = square.AddVertex(0.2f, -0.2f, 0, 0, 0, 1);
    const int c = square.AddVertex(0.2f, 0.2f, 0, 0, 0, 1);
    square.AddPolygon({a, b, c});
    return square;
}

// A 2 x 2 image whose scrolling the caller picks. Mode 1 makes the surface with the same id step
// on each period, while mode 0 leaves it at frame 0, as the expected table shows.
TexRecord Texture(int scrollMode) {
    TexRecord tex;
    tex.SetImage(2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu});
    tex.scrollMode = scrollMode;
    tex.scrollLimit = 2;
    tex.scrollVector[0] = 0.5f;
    return tex;
}

// A single segment from the origin to (0.5, 0.5). Mode 0 is the plain line whose tick does
// nothing; kModeDash steps.
LineRecord Line(int mode) {
    LineRecord line;
    line.mode = mode;
    line.AddSegment(line.AddPoint(0, 0, 0, 0, 0, 1), line.AddPoint(0.5f, 0.5f, 0, 0, 0, 1));
    return line;
}

}  // namespace

// Each kind whose animation tick moves something, beside lookalikes whose tick does nothing
// (a surface whose texture does not scroll, plain lines, a camera path without views): one
// animation period steps exactly the former, each by its own step, and asks for a frame.
TEST_F(ViewTimers, AnimationPeriodStepsEveryAnimatedKindAndNothingElse) {
    // Created before the view, so the view's stopwatch reads this hand-stepped clock.
    ManualClock clock;
    SceneWriter writer(2);
    ParticleRecord tracks;
    tracks.Fill(1, 4, [](int, int step) { return TrackPoint{0, 0.1f * step, 0, 0}; });
    tracks.Write(writer, WithId(1));
    ParticleTrailRecord trails;
    trails.Fill(1, 4, [](int, int step) { return TrackPoint{0, 0.1f * step, 0, 0}; });
    trails.colors = {0xFFFFFF};
    trails.Write(writer, WithId(2));
    Pol2Record wave;
    wave.surfaceFlags = 0xC06;
    wave.AddPolygon({wave.AddVertex(0, 0, 0, 0, 0, 1, 0.1f, 0, 0),
                     wave.AddVertex(0.5f, 0, 0, 0, 0, 1, 0, 0, 0),
                     wave.AddVertex(0, 0.5f, 0, 0, 0, 1, 0, 0, 0)});
    writer.Object("POL2", WithId(3), wave.Tagged(), wave.Legacy());
    FanRecord fan;
    // The rotation is what gives the fan a step to take on each period.
    fan.RotateAboutZ(10);
    fan.polygons.push_back(FanPolygon{0xFFFFFF, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}});
    fan.Write(writer, WithId(4));
    LineRecord oscillating = Line(0);
    oscillating.oscillating = true;
    oscillating.Write(writer, WithId(5));
    Line(lines::kModeDash).Write(writer, WithId(6));
    // Three camera views give the path steps to take; the empty CameraPathRecord written later has
    // none.
    CameraPathRecord{{{0, 0, 5, 0, 0, 0, 0, 1, 0}, {0, 1, 5, 0, 0, 0, 0, 1, 0}, {1, 1, 5, 0, 0, 0, 0, 1, 0}}}
        .Write(writer, WithId(7));
    // TEX and POLY share id 8, so the texture belongs to that surface. The POLY's frame is the one
    // that advances; the TEX object's own frame stays 0.
    writer.Object("TEX ", WithId(8), Texture(1).Tagged(), Texture(1).Legacy());
    writer.Object("POLY", WithId(8), Square(0x0000FF).Tagged(), Square(0x0000FF).Legacy());
    // Lookalikes.
    writer.Object("TEX ", WithId(9), Texture(0).Tagged(), Texture(0).Legacy());
    writer.Object("POLY", WithId(9), Square(0x00FF00).Tagged(), Square(0x00FF00).Legacy());
    writer.Object("POLY", WithId(10), Square(0xFF0000).Tagged(), Square(0xFF0000).Legacy());
    Line(0).Write(writer, WithId(11));
    CameraPathRecord().Write(writer, WithId(12));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("kinds.Orbiscope").toStdString();
    ASSERT_TRUE(writer.Save(path));

    TestView view;
    view.SetCursorSource([] { return POINT{50, 500}; });
    view.SetVisibleSource([] { return true; });
    view.OpenFile(QString::fromStdString(path).toStdWString());
    view.Frame();
    const std::vector<CGLObject*> objects = view.GetObjects();
    // One object per record written: seven animated kinds, the TEX/POLY pairs with ids 8 and 9,
    // the POLY with id 10, the plain line and the empty camera path make 14.
    ASSERT_EQ(objects.size(), 14u);
    // A full second passes, so this first tick is already one period; it also settles the button
    // row.
    clock.now += 1000;
    view.OnTimer(CChildView::IDT_IDLE_TICK);  // the bar settles; the first period
    // Counted after the first period, so the next period must add exactly one frame request.
    const int before = view.FrameRequests();
    clock.now += 34;
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.FrameRequests(), before + 1);

    struct Expected {
        const wchar_t* tag;
        int id;
        int frame;  // after two periods
    };
    // After two periods the particle record is at 4 and the other stepping kinds are at 2, so the
    // particles take two frames per period. Every lookalike and both TEX objects stay at 0.
    const Expected expected[] = {
        {L"PTCL", 1, 4}, {L"PTC2", 2, 2},  {L"POL2", 3, 2},  {L"FAN ", 4, 2},  {L"LIN2", 5, 2},
        {L"LINE", 6, 2}, {L"UFO ", 7, 2},  {L"TEX ", 8, 0},  {L"POLY", 8, 2},  {L"TEX ", 9, 0},
        {L"POLY", 9, 0}, {L"POLY", 10, 0}, {L"LINE", 11, 0}, {L"UFO ", 12, 0},
    };
    for (const Expected& e : expected) {
        // Objects are matched by tag and id together, because the TEX and POLY records share ids 8
        // and 9.
        const auto found = std::find_if(objects.begin(), objects.end(),
                                        [&](const CGLObject* o) { return o->tag == e.tag && o->id == e.id; });
        ASSERT_NE(found, objects.end()) << e.id;
        EXPECT_EQ((*found)->anim.frame, e.frame) << e.id;
    }
}

// The scenes a user leaves on screen: a surface alone, with a rotating fan beside it, or in
// two animation cycles. Written as a version-1 file (no tree: the whole top band counts).
std::wstring SaveIdleScene(const QTemporaryDir& folder, const std::string& name, bool fan, bool cycles) {
    SceneWriter writer(1);
    // With cycles, two cycle blocks each hold the same POLY with id 1; without, the POLY is
    // written once, outside any block.
    const int blocks = cycles ? 2 : 1;
    for (int i = 0; i < blocks; ++i) {
        if (cycles) {
            writer.BeginCycle();
        }
        writer.Object("POLY", WithId(1), Square(0x0000FF).Tagged(), Square(0x0000FF).Legacy());
        if (cycles) {
            writer.EndCycle();
        }
    }
    if (fan) {
        FanRecord rotating;
        rotating.RotateAboutZ(10);
        rotating.polygons.push_back(FanPolygon{0xFFFFFF, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}});
        rotating.Write(writer, WithId(2));
    }
    // The file goes into the caller's folder, and the path is returned as a wide string for
    // OpenFile.
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(writer.Save(path));
    return QString::fromStdString(path).toStdWString();
}

// The view shown at the top left with the display's pointer far away, at the bottom right.
void ShowAwayFromThePointer(TestView& view) {
    // The pointer is parked at the primary screen's bottom right, so it is outside the view's top
    // band. Waiting for exposure makes sure the window is on screen before its timers and mouse
    // moves are checked.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    view.ResizeClient(200, 150);
    view.move(20, 20);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// A static scene: once the row has slid away the idle timer sleeps and no cycle timer runs;
// a pointer move into the top band wakes it and brings the row back at once; a second after
// the pointer went below the band the row leaves and the timer sleeps again.
TEST_F(ViewTimers, StaticSceneSleepsOnceSettledAndThePointerWakesIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TestView view;
    view.OpenFile(SaveIdleScene(folder, "static.Orbiscope", false, false));
    ShowAwayFromThePointer(view);
    EXPECT_FALSE(view.CycleTimerAwake());
    EXPECT_TRUE(view.TimersRunning());

    // -128 is the offset of the fully hidden row. The button-row test below shows that 128 is the
    // first pointer y below the band.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IdleTimerAwake(); }, 5000));
    EXPECT_EQ(view.ButtonBarOffset(), -128);
    EXPECT_TRUE(view.TimersRunning()) << "asleep is still on";
    QTest::qWait(100);
    EXPECT_FALSE(view.IdleTimerAwake()) << "nothing wakes it while the pointer stays away";

    QWindow* window = view.windowHandle();
    ASSERT_NE(window, nullptr);
    // y = 20 lies inside the top band: the row must be back on the same move, without waiting for
    // a tick.
    QTest::mouseMove(window, QPoint(60, 20));
    EXPECT_TRUE(view.IdleTimerAwake());
    EXPECT_EQ(view.ButtonBarOffset(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IdleTimerAwake(); }, 5000))
        << "the pointer resting in the band changes nothing either";
    EXPECT_EQ(view.ButtonBarOffset(), 0);

    // y = 140 lies below the band; the row waits a second before it leaves.
    QTest::mouseMove(window, QPoint(60, 140));
    EXPECT_TRUE(view.IdleTimerAwake());
    EXPECT_EQ(view.ButtonBarOffset(), 0) << "the row holds for a second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.ButtonBarOffset() == -128; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IdleTimerAwake(); }, 5000));

    // A resize would normally wake the idle timer. After StopTimers it must not, and StartTimers
    // must wake it again.
    view.StopTimers();
    view.ResizeClient(180, 150);
    EXPECT_FALSE(view.IdleTimerAwake()) << "stopped timers stay stopped";
    view.StartTimers();
    EXPECT_TRUE(view.IdleTimerAwake());
}

// An animated scene keeps the idle timer running while its objects have steps to take; the
// options pane's speed 0 lets it sleep and a speed above 0 wakes it. A scene with cycles runs
// both timers.
TEST_F(ViewTimers, AnimatedOrCycledScenesKeepTheirTimersRunning) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        TestView view;
        view.OpenFile(SaveIdleScene(folder, "fan.Orbiscope", true, false));
        ShowAwayFromThePointer(view);
        EXPECT_FALSE(view.CycleTimerAwake());
        const int before = view.FrameRequests();
        // 1.5 s outlasts the row's one-second hold, so the extra requests counted here come from
        // the fan's turning.
        QTest::qWait(1500);  // past the row's second
        EXPECT_TRUE(view.IdleTimerAwake());
        EXPECT_GT(view.FrameRequests(), before + 5) << "the fan turns";

        // Speed 0 asks for one redraw for the changed option, then leaves the fan with nothing to
        // step, so the timer may sleep. Notifying speed 30 must wake it again.
        GetAnimationSpeed() = 0;
        const int requests = view.FrameRequests();
        NotifyOptionsChanged();
        EXPECT_GT(view.FrameRequests(), requests) << "an option changed: drawn again";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IdleTimerAwake(); }, 5000));
        GetAnimationSpeed() = 30;
        NotifyOptionsChanged();
        EXPECT_TRUE(view.IdleTimerAwake());
    }
    TestView view;
    view.OpenFile(SaveIdleScene(folder, "cycles.Orbiscope", false, true));
    ShowAwayFromThePointer(view);
    // A cycle index of 0 or more means the scene has a current cycle. Each cycle step reloads a
    // block, which raises the load generation, so more than five steps in 1.5 s shows the cycle
    // timer running.
    ASSERT_GE(view.Cycle(), 0);
    EXPECT_TRUE(view.CycleTimerAwake());
    const int generation = view.GetLoadGeneration();
    QTest::qWait(1500);
    EXPECT_TRUE(view.IdleTimerAwake()) << "a scene with cycles is redrawn on every tick";
    EXPECT_TRUE(view.CycleTimerAwake());
    EXPECT_GT(view.GetLoadGeneration(), generation + 5);
    // A step asks for its frame itself: the ticks pass on their redraws while a step is due.
    const int frames = view.FrameRequests();
    // A manual step requests exactly one frame of its own, with no extra redraw from the ticks.
    view.StepCycle();
    EXPECT_EQ(view.FrameRequests(), frames + 1);

    // Another file without cycles: the cycle timer ends.
    view.OpenFile(SaveIdleScene(folder, "static.Orbiscope", false, false));
    EXPECT_FALSE(view.CycleTimerAwake());
}

TEST_F(ViewTimers, IdleTickStepsTheAnimationAtTheConfiguredRateAndRedrawsOnChange) {
    ManualClock clock;  // before the view, whose animation stopwatch starts with it
    ProbeView view;
    auto* probe = view.Add<AnimatedProbe>();
    POINT cursor{50, 500};
    view.SetCursorSource([&] { return cursor; });
    view.SetVisibleSource([] { return true; });
    // This first tick settles the row and the frame count, so later requests come only from
    // animation steps.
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

    // With speed 0 no elapsed time reaches a period, so even 100 s on the clock gives no step.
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
    // Each pass sets exactly one guard: in size-move, sizing, moving, already inside an idle tick,
    // or hidden. Each one alone must block the step, even though a full second has passed.
    for (int guard = 0; guard < 5; ++guard) {
        view.m_bInSizeMove = guard == 0;
        view.m_bSizing = guard == 1;
        view.m_bMoving = guard == 2;
        view.m_bInIdleTick = guard == 3;
        visible = guard != 4;
        view.OnTimer(CChildView::IDT_IDLE_TICK);
        EXPECT_EQ(probe->advances, 0) << guard;
    }
    // With every guard cleared the tick steps once. The in-tick flag is 0 again afterwards, so the
    // tick clears its own reentry guard.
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
    // y = 127 is still inside the top band, while 128 is the first row outside it.
    POINT cursor{50, 127};
    view.SetCursorSource([&] { return cursor; });
    view.SetVisibleSource([] { return true; });
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.GetButtonBarOffset(), 0);
    cursor.y = 128;
    // Exactly 1000 ms after the pointer left, the row still holds. One more millisecond hides it
    // with a single redraw, and a pointer back in the band restores it on the next tick, with no
    // clock change and a second redraw.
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
    // Without a current cycle, a tick that changes nothing requests no frame. Once cycle 0 is set,
    // each of the next two ticks requests one.
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.FrameRequests(), before);  // nothing changed
    view.Parser().SetCurrentCycle(0);
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    view.OnTimer(CChildView::IDT_IDLE_TICK);
    EXPECT_EQ(view.FrameRequests(), before + 2);
}

TEST_F(ViewTimers, VRModesRunNoIdleTimer) {
    {
        // A desktop view starts its idle timer on construction, and StopTimers stops every timer.
        // The block ends this view before openVR is switched on for the next one.
        CChildView desktop;
        EXPECT_TRUE(desktop.IdleTimerRunning());
        desktop.StopTimers();
        EXPECT_FALSE(desktop.TimersRunning());
        desktop.StartTimers();
        EXPECT_TRUE(desktop.IdleTimerRunning());
        EXPECT_FALSE(desktop.RotateAboutModelCentre());
    }
    GetAppState().openVR = true;
    // In VR mode no idle timer runs, but the cycle timer still does, and rotation turns about the
    // model centre.
    CChildView vr;
    EXPECT_FALSE(vr.IdleTimerRunning());
    EXPECT_TRUE(vr.TimersRunning());  // the cycle timer
    EXPECT_TRUE(vr.RotateAboutModelCentre());
}

TEST_F(ViewTimers, InertiaSlotRunsItsStepUntilStopped) {
    ProbeView view;
    int steps = 0;
    // Each inertia tick runs the stored step; the step stops the timer on its second run, so the
    // remaining two ticks do nothing.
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
