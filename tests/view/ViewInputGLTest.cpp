// The view's mouse and keyboard input driven with Qt's own events: drags, wheel, key presets,
// arrow keys, the Ctrl pause, left clicks on scene objects and the controller schemes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "AppState.h"
#include "GLObjectFLD.h"
#include "HostServices.h"
#include "KeyTracker.h"
#include "MouseOperation.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SurfaceRecords.h"
#include "ViewNavigation.h"
#include "ViewSettings.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

constexpr double kTol = 1e-9;

LookAtCamera Camera(std::initializer_list<double> nine) {
    LookAtCamera c;
    double* out = c.eye;
    for (double v : nine) {
        *out++ = v;  // eye, center and up lie back to back
    }
    return c;
}

#define EXPECT_CAMERA_NEAR(actual, expected, tol)                              \
    do {                                                                       \
        const LookAtCamera& a_ = (actual);                                     \
        const LookAtCamera& e_ = (expected);                                   \
        for (int i_ = 0; i_ < 3; ++i_) {                                       \
            EXPECT_NEAR(a_.eye[i_], e_.eye[i_], tol) << "eye " << i_;          \
            EXPECT_NEAR(a_.center[i_], e_.center[i_], tol) << "center " << i_; \
            EXPECT_NEAR(a_.up[i_], e_.up[i_], tol) << "up " << i_;             \
        }                                                                      \
    } while (0)

// Takes clicks inside a square of pixels and counts presses and releases.
class ClickTarget : public RecordingProbe {
public:
    explicit ClickTarget(IChildView* owner) : RecordingProbe(owner, "target", nullptr) {}
    int OnLButtonDown(POINT p) override {
        ++presses;
        lastPress = p;
        return p.x >= 10 && p.x < 30 && p.y >= 10 && p.y < 30;
    }
    int OnLButtonUp(POINT p) override {
        ++releases;
        lastRelease = p;
        return 0;
    }
    void AdvanceFrame() override { StepAnimation(); }
    int presses = 0;
    int releases = 0;
    POINT lastPress;
    POINT lastRelease;
};

class ViewInput : public ::testing::Test {
protected:
    void SetUp() override {
        CChildView::SetSampleTried(true);
        GetAppState().openVR = false;
        GetAppState().oculus = false;
        GetViewSettings().mouseOperation = 3;  // the view's own navigation
        GetViewSettings().mouseOperationSub = 0;
        m_tracker = platform::KeyTracker::Install(qApp);
        ASSERT_NE(m_tracker, nullptr);
        m_tracker->ReleaseAll();
    }
    void TearDown() override {
        m_tracker->ReleaseAll();
        GetViewSettings().mouseOperation = 3;
        GetAppState().openVR = false;
    }

    // A view 600 pixels wide (k = 0.001) with one field seen from +z at distance 5.
    CGLObjectFLD* AddField(ProbeView& view, int id,
                           const LookAtCamera& camera = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})) {
        auto* field = view.Add<CGLObjectFLD>();
        field->tag = L"FLD ";
        field->id = id;
        field->fieldId = id;
        field->currentCamera = camera;
        field->homeCamera = camera;
        const float box[6] = {-1, 1, -1, 1, -1, 1};
        std::copy(box, box + 6, field->bbox);
        return field;
    }
    static void Wheel(QWidget& view, int delta, QPoint at = {100, 100},
                      Qt::MouseButtons buttons = Qt::NoButton) {
        QWheelEvent event(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(), QPoint(0, delta), buttons,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }
    static void Move(QWidget& view, QPoint to, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(view.mapToGlobal(to)), Qt::NoButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    static void Button(QWidget& view, QEvent::Type type, Qt::MouseButton button, QPoint at,
                       Qt::MouseButtons buttons, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized) {
        QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons,
                          Qt::NoModifier, source);
        QApplication::sendEvent(&view, &event);
    }
    // A left (or other) drag from a to b in one movement.
    static void Drag(QWidget& view, Qt::MouseButton button, QPoint a, QPoint b) {
        Button(view, QEvent::MouseButtonPress, button, a, button);
        Move(view, b, button);
        Button(view, QEvent::MouseButtonRelease, button, b, Qt::NoButton);
    }
    static void AutoRepeatRelease(QWidget& view, Qt::Key key) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&view, &release);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&view, &press);
    }

    platform::KeyTracker* m_tracker = nullptr;
};

}  // namespace

TEST_F(ViewInput, LeftDragRotatesByFiveThousandthsOfARadianPerPixel) {
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddField(view, 1);
    Drag(view, Qt::LeftButton, {100, 100}, {140, 100});
    // 40 pixels to the right: the front of the scene turns right by 0.2 radians, so the eye
    // goes round to the left.
    EXPECT_CAMERA_NEAR(field->currentCamera,
                       Camera({-5 * std::sin(0.2), 0, 5 * std::cos(0.2), 0, 0, 0, 0, 1, 0}), 1e-9);
    EXPECT_FALSE(view.LeftDrag());
}
