// The view's touch input driven with Qt's touch events on the real, shown view: one finger
// turns the fields as the same mouse drag does, two fingers pinch and pan, a flick coasts on
// the 5 ms inertia timer (stepped here by hand on the hand-stepped clock) until it rests or a
// new touch stops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

#include "GLObjectFLD.h"
#include "ManipulationEventSink.h"
#include "ViewSettings.h"
#include "ViewTestSupport.h"

namespace {

QPointingDevice* TouchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Counts the left clicks the objects are offered.
class ClickCounter : public RecordingProbe {
public:
    explicit ClickCounter(IChildView* owner) : RecordingProbe(owner, "clicks", nullptr) {}
    int OnLButtonDown(POINT) override {
        ++presses;
        return 0;
    }
    int presses = 0;
};

LookAtCamera FromFront() {
    LookAtCamera c;
    const double nine[9] = {0, 0, 5, 0, 0, 0, 0, 1, 0};
    std::copy(nine, nine + 9, c.eye);
    return c;
}

double Distance(const LookAtCamera& c) {
    return std::sqrt(std::pow(c.eye[0] - c.center[0], 2) + std::pow(c.eye[1] - c.center[1], 2) +
                     std::pow(c.eye[2] - c.center[2], 2));
}

// Turn of the eye about the vertical axis through the centre, radians.
double TurnAboutY(const LookAtCamera& c) {
    return std::atan2(c.eye[0] - c.center[0], c.eye[2] - c.center[2]);
}

bool Finite(const LookAtCamera& c) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(c.eye[i]) || !std::isfinite(c.center[i]) || !std::isfinite(c.up[i])) {
            return false;
        }
    }
    return true;
}

class ViewTouch : public ::testing::Test {
protected:
    void SetUp() override {
        CChildView::SetSampleTried(true);
        GetViewSettings().mouseOperation = 3;  // the view's own navigation, for the mouse drags
        GetViewSettings().mouseOperationSub = 0;
    }

    // A view 600 pixels wide (k = 0.001) with one field seen from +z at distance 5.
    static CGLObjectFLD* AddField(ProbeView& view) {
        auto* field = view.Add<CGLObjectFLD>();
        field->tag = L"FLD ";
        field->id = 1;
        field->fieldId = 1;
        field->currentCamera = FromFront();
        field->homeCamera = field->currentCamera;
        const float box[6] = {-1, 1, -1, 1, -1, 1};
        std::copy(box, box + 6, field->bbox);
        return field;
    }
    // Touch events reach a window only once it is on the screen.
    static void ShowView(ProbeView& view) {
        view.ResizeClient(600, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.ClientWidth(), 600);
    }
    static void Press(QWidget& view, int id, QPoint at) {
        QTest::touchEvent(&view, TouchScreen()).press(id, at, &view);
    }
    static void Release(QWidget& view, int id, QPoint at) {
        QTest::touchEvent(&view, TouchScreen()).release(id, at, &view);
    }
    static void Move(QWidget& view, int id, QPoint to) {
        QTest::touchEvent(&view, TouchScreen()).move(id, to, &view);
    }
    static void Steps(CChildView& view, ManualClock& clock, int count) {
        for (int i = 0; i < count && view.InertiaRunning(); ++i) {
            clock.now += 5;
            view.OnTimer(CChildView::IDT_INERTIA);
        }
    }
    static void MouseDrag(QWidget& view, QPoint a, QPoint b) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(a), QPointF(a), QPointF(view.mapToGlobal(a)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), QPointF(view.mapToGlobal(b)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(b), QPointF(b), QPointF(view.mapToGlobal(b)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
    }
};

TEST_F(ViewTouch, OneFingerDragTurnsLikeTheSameMouseDrag) {
    ManualClock clock;  // standing still: the drag has no speed to coast with
    const QPoint start(300, 200);
    for (QPoint drag : {QPoint(30, 0), QPoint(0, -25), QPoint(30, 40)}) {
        SCOPED_TRACE(drag.x() * 1000 + drag.y());
        ProbeView touched;
        CGLObjectFLD* field = AddField(touched);
        auto* clicks = touched.Add<ClickCounter>();
        ShowView(touched);
        Press(touched, 0, start);
        Move(touched, 0, start + drag);
        Release(touched, 0, start + drag);
        EXPECT_EQ(clicks->presses, 0) << "no mouse click was made from the touch";
        EXPECT_FALSE(touched.LeftDrag());

        ProbeView moused;
        CGLObjectFLD* reference = AddField(moused);
        moused.ResizeClient(600, 400);
        MouseDrag(moused, start, start + drag);

        EXPECT_GT(std::fabs(field->currentCamera.eye[0]) + std::fabs(field->currentCamera.eye[1]), 0.01);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(field->currentCamera.eye[i], reference->currentCamera.eye[i], 1e-9);
            EXPECT_NEAR(field->currentCamera.up[i], reference->currentCamera.up[i], 1e-9);
        }
    }
}

TEST_F(ViewTouch, PinchScalesByItsRatioAndDoesNotCoast) {
    struct Case {
        int from;  // finger distance, pixels, about x = 300
        int to;
        double ratio;  // of the eye distances before and after
    };
    // Each finger is its own step: 200 -> 250 -> 300 is 1.25 x 1.2; 200 -> 150 -> 100 is
    // 0.75 x 0.66666 (the factor truncated to five places).
    const Case cases[] = {{200, 300, 1.5}, {200, 100, 0.75 * 0.66666}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ManualClock clock;
        ProbeView view;
        CGLObjectFLD* field = AddField(view);
        ShowView(view);
        Press(view, 0, {300 - c.from / 2, 200});
        QTest::touchEvent(&view, TouchScreen()).stationary(0).press(1, {300 + c.from / 2, 200}, &view);
        clock.now += 20;
        QTest::touchEvent(&view, TouchScreen())
            .move(0, {300 - c.to / 2, 200}, &view)
            .move(1, {300 + c.to / 2, 200}, &view);
        EXPECT_NEAR(5.0 / Distance(field->currentCamera), c.ratio, 1e-9);
        // The look direction is kept.
        EXPECT_NEAR(field->currentCamera.eye[2] - field->currentCamera.center[2],
                    Distance(field->currentCamera), 1e-9);

        QTest::touchEvent(&view, TouchScreen())
            .release(0, {300 - c.to / 2, 200}, &view)
            .release(1, {300 + c.to / 2, 200}, &view);
        const LookAtCamera lifted = field->currentCamera;
        Steps(view, clock, 100);
        EXPECT_FALSE(view.InertiaRunning());
        EXPECT_EQ(std::memcmp(&field->currentCamera, &lifted, sizeof lifted), 0)
            << "a pinch coasts no further";
    }
}

TEST_F(ViewTouch, TwoFingerMovePans) {
    ManualClock clock;
    ProbeView view;
    CGLObjectFLD* field = AddField(view);
    ShowView(view);
    Press(view, 0, {200, 200});
    QTest::touchEvent(&view, TouchScreen()).stationary(0).press(1, {400, 200}, &view);
    QTest::touchEvent(&view, TouchScreen()).move(0, {200, 220}, &view).move(1, {400, 220}, &view);
    const LookAtCamera& c = field->currentCamera;
    // 20 pixels down at k = 0.001 move the scene 0.02 eye distances down with the fingers:
    // the camera goes 0.1 up. Each finger's step also scales a little, and the two scales
    // nearly cancel.
    EXPECT_NEAR(c.center[1], 0.1, 1e-3);
    EXPECT_NEAR(c.center[0], 0.0, 1e-9);
    EXPECT_NEAR(Distance(c), 5.0, 1e-3);
    EXPECT_NEAR(c.eye[0] - c.center[0], 0.0, 1e-9);
    EXPECT_NEAR(c.eye[1] - c.center[1], 0.0, 1e-9);
    EXPECT_NEAR(c.up[1], 1.0, 1e-12);
    QTest::touchEvent(&view, TouchScreen()).release(0, {200, 220}, &view).release(1, {400, 220}, &view);
}

// Presses at (300, 200) and flicks right by a pixel every 10 ms for two steps: 100
// hundredths per 10 ms, 10 per ms, braking at 0.05 per ms squared: 200 ms and 1000
// hundredths (10 pixels, 0.05 radians) of coast.
void Flick(QWidget& view, ManualClock& clock) {
    QTest::touchEvent(&view, TouchScreen()).press(0, {300, 200}, &view);
    clock.now += 10;
    QTest::touchEvent(&view, TouchScreen()).move(0, {301, 200}, &view);
    clock.now += 10;
    QTest::touchEvent(&view, TouchScreen()).move(0, {302, 200}, &view);
    QTest::touchEvent(&view, TouchScreen()).release(0, {302, 200}, &view);
}

TEST_F(ViewTouch, AFlickCoastsOnAndRests) {
    ManualClock clock;
    ProbeView view;
    CGLObjectFLD* field = AddField(view);
    ShowView(view);
    Flick(view, clock);
    const double dragged = TurnAboutY(field->currentCamera);
    EXPECT_NEAR(std::fabs(dragged), 0.01, 1e-9);  // two pixels at 0.005 radians each
    ASSERT_TRUE(view.InertiaRunning());

    double last = dragged;
    int steps = 0;
    while (view.InertiaRunning() && steps < 1000) {
        const int frames = view.FrameRequests();
        clock.now += 5;
        view.OnTimer(CChildView::IDT_INERTIA);
        ++steps;
        const double turn = TurnAboutY(field->currentCamera);
        EXPECT_GE(std::fabs(turn), std::fabs(last)) << "step " << steps;
        EXPECT_GT(turn * dragged, 0.0) << "the same way as the drag";
        last = turn;
        if (view.InertiaRunning()) {
            // Steps are drawn by the idle tick while the inertia sink reports them...
            EXPECT_EQ(view.FrameRequests(), frames);
            EXPECT_TRUE(view.TouchDeltaPending());
        } else {
            // ... and the resting step asks for its own frame: no later tick sees it.
            EXPECT_EQ(view.FrameRequests(), frames + 1);
            EXPECT_FALSE(view.TouchDeltaPending());
        }
    }
    EXPECT_EQ(steps, 40);  // 200 ms in steps of 5
    // Each step is cut to whole hundredths of a pixel: at most one lost per step.
    EXPECT_LE(std::fabs(last) - 0.01, 0.05 + 1e-9);
    EXPECT_GE(std::fabs(last) - 0.01, 0.05 - 40 * 0.00005);
    const LookAtCamera rested = field->currentCamera;
    clock.now += 500;
    view.OnTimer(CChildView::IDT_INERTIA);
    EXPECT_EQ(std::memcmp(&field->currentCamera, &rested, sizeof rested), 0);
}

TEST_F(ViewTouch, TheIdleTickDrawsWhileTouchStepsArrive) {
    ManualClock clock;
    ProbeView view;
    CGLObjectFLD* field = AddField(view);
    ShowView(view);
    view.SetCursorSource([] { return POINT{300, 300}; });  // away from the button bar
    view.OnIdleTick();
    const int idle = view.FrameRequests();
    view.OnIdleTick();
    ASSERT_EQ(view.FrameRequests(), idle) << "a still scene is not drawn again";
    Press(view, 0, {300, 200});
    Move(view, 0, {320, 200});
    ASSERT_TRUE(view.TouchDeltaPending());
    const int before = view.FrameRequests();
    view.OnIdleTick();
    EXPECT_EQ(view.FrameRequests(), before + 1);
    Release(view, 0, {320, 200});
    EXPECT_FALSE(view.TouchDeltaPending());
    EXPECT_GT(field->currentCamera.eye[0] * field->currentCamera.eye[0], 0.0);
}

TEST_F(ViewTouch, ANewTouchStopsTheCoast) {
    ManualClock clock;
    ProbeView view;
    CGLObjectFLD* field = AddField(view);
    ShowView(view);
    Flick(view, clock);
    Steps(view, clock, 3);
    ASSERT_TRUE(view.InertiaRunning());
    ASSERT_TRUE(view.InertiaSink()->IsDeltaDuringInertia());

    // While the coast reports steps, a pinch step (scale and pan) is ignored.
    const LookAtCamera coasting = field->currentCamera;
    view.OnManipulationDelta(500, 0, 1.5f, 10, 0);
    EXPECT_EQ(std::memcmp(&field->currentCamera, &coasting, sizeof coasting), 0);

    QTest::touchEvent(&view, TouchScreen()).press(1, {100, 100}, &view);
    EXPECT_FALSE(view.InertiaRunning());
    EXPECT_FALSE(view.InertiaSink()->IsDeltaDuringInertia());
    const LookAtCamera held = field->currentCamera;
    clock.now += 100;
    view.OnTimer(CChildView::IDT_INERTIA);
    EXPECT_EQ(std::memcmp(&field->currentCamera, &held, sizeof held), 0);
    // Lifted without moving: nothing to coast.
    QTest::touchEvent(&view, TouchScreen()).release(1, {100, 100}, &view);
    Steps(view, clock, 10);
    EXPECT_FALSE(view.InertiaRunning());
    EXPECT_EQ(std::memcmp(&field->currentCamera, &held, sizeof held), 0);
}

TEST_F(ViewTouch, StepsThatAreNotNumbersOrTooLargeStayHarmless) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float tx, ty, scale;
        bool moves;
    };
    const Case cases[] = {
        {kNaN, 0, 1, false},  {0, kInf, 1, false}, {10, 0, kNaN, false},
        {0, 0, -kInf, false}, {0, 0, -3, false},  // a mirrored scale is no scale, and its pan is 0
        {1e20f, 0, 1, true},                      // turns by the largest int's worth of hundredths
        {0, -1e20f, 2, true},                     // pans by it
        {0, 0, 1e20f, true},                      // scales by the largest int / 100000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ProbeView view;
        CGLObjectFLD* field = AddField(view);
        view.ResizeClient(600, 400);
        const LookAtCamera start = field->currentCamera;
        view.OnManipulationDelta(c.tx, c.ty, c.scale, 0, 0);
        EXPECT_TRUE(Finite(field->currentCamera));
        EXPECT_EQ(std::memcmp(&field->currentCamera, &start, sizeof start) != 0, c.moves);
    }
}

}  // namespace
