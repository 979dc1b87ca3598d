// The view's mouse and keyboard input driven with Qt's own events: drags, wheel, key presets,
// arrow keys, the Ctrl pause, left clicks on scene objects and the controller schemes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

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
#include "VirtualKeys.h"
#include "XKeyboard.h"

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
    bool IsAnimated() const override { return true; }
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
    // AddField with the field's box from (1, -1, -1) to (3, 1, 1): the whole scene, centred
    // on (2, 0, 0).
    CGLObjectFLD* AddOffCentreField(ProbeView& view) {
        CGLObjectFLD* field = AddField(view, 1);
        const float box[6] = {1, 3, -1, 1, -1, 1};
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

    // The scene written to a file and opened in a 600 x 400 view (k = 0.001).
    void Open(TestView& view, const SceneWriter& writer, FakeFrame* frame = nullptr) {
        ASSERT_TRUE(m_folder.isValid());
        const std::string path = m_folder.filePath(QString("scene%1.Orbiscope").arg(++m_files)).toStdString();
        ASSERT_TRUE(writer.Save(path));
        view.SetFrame(frame);
        view.ResizeClient(600, 400);
        view.OpenFile(QString::fromStdString(path).toStdWString());
        ASSERT_TRUE(view.FileRead());
    }
    static std::vector<CGLObjectFLD*> Fields(CChildView& view) {
        std::vector<CGLObjectFLD*> fields;
        for (CGLObject* object : view.GetObjects()) {
            if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
                fields.push_back(field);
            }
        }
        return fields;
    }

    platform::KeyTracker* m_tracker = nullptr;
    QTemporaryDir m_folder;
    int m_files = 0;
};

// Rodrigues' rotation of v about the unit vector a.
void Rotate(const double a[3], double angle, const double v[3], double out[3]) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dot = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
    const double cross[3] = {a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2], a[0] * v[1] - a[1] * v[0]};
    for (int i = 0; i < 3; ++i) {
        out[i] = v[i] * c + cross[i] * s + a[i] * dot * (1 - c);
    }
}

// The camera turned about the world axis a through its centre by angle.
LookAtCamera Turned(const LookAtCamera& c, const double a[3], double angle) {
    LookAtCamera out = c;
    const double offset[3] = {c.eye[0] - c.center[0], c.eye[1] - c.center[1], c.eye[2] - c.center[2]};
    double turned[3];
    Rotate(a, angle, offset, turned);
    Rotate(a, angle, c.up, out.up);
    for (int i = 0; i < 3; ++i) {
        out.eye[i] = c.center[i] + turned[i];
    }
    return out;
}

bool SameCamera(const LookAtCamera& a, const LookAtCamera& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A square of half size h at z = 0 facing +z in one colour, in the box -1..1.
PolyRecord Square(uint32_t color, float h) {
    PolyRecord poly;
    poly.color = color;
    poly.surfaceFlags = 0x2 | 0x4 | 0x800;
    std::fill(std::begin(poly.min), std::end(poly.min), -1.0f);
    std::fill(std::begin(poly.range), std::end(poly.range), 2.0f);
    const int a = poly.AddVertex(-h, -h, 0, 0, 0, 1);
    const int b = poly.AddVertex(h, -h, 0, 0, 0, 1);
    const int c = poly.AddVertex(h, h, 0, 0, 0, 1);
    const int d = poly.AddVertex(-h, h, 0, 0, 0, 1);
    poly.AddPolygon({a, b, c, d});
    return poly;
}

// Environment (orthographic, blue), a light and the given fields, each with a red square.
SceneWriter FieldScene(int version, int fields) {
    SceneWriter writer(version);
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.0f;
    env.windowSize = std::pair<int32_t, int32_t>{300, 200};
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 200);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    for (int i = 1; i <= fields; ++i) {
        FieldRecord field;
        field.camera = std::array<float, 9>{0, 0, 5, 0, 0, 0, 0, 1, 0};
        if (version >= 2) {
            field.viewport = std::array<float, 4>{(i - 1) / float(fields), 0, i / float(fields), 1};
        }
        field.Write(writer, CommonFields::Of(i, i));
        const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.2f);
        writer.Object("POLY", CommonFields::Of(100 + i, i), square.Tagged(), square.Legacy());
    }
    return writer;
}

}  // namespace

TEST_F(ViewInput, DragFlagsChooseRotationPanOrScale) {
    const LookAtCamera start = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0});
    struct Case {
        const char* name;
        std::vector<Qt::MouseButton> buttons;  // pressed in this order, all held for the move
        QPoint move;
        LookAtCamera expected;
    };
    const Case cases[] = {
        {"left rotates",
         {Qt::LeftButton},
         {40, 0},
         Camera({-5 * std::sin(0.2), 0, 5 * std::cos(0.2), 0, 0, 0, 0, 1, 0})},
        {"middle rotates",
         {Qt::MiddleButton},
         {0, -60},
         Camera({0, -5 * std::sin(0.3), 5 * std::cos(0.3), 0, 0, 0, 0, std::cos(0.3), std::sin(0.3)})},
        {"left and middle do nothing", {Qt::LeftButton, Qt::MiddleButton}, {40, 30}, start},
        // 100 pixels to the right double the magnification.
        {"right scales up", {Qt::RightButton}, {100, 20}, Camera({0, 0, 2.5, 0, 0, 0, 0, 1, 0})},
        {"right scales down", {Qt::RightButton}, {-100, 0}, Camera({0, 0, 10, 0, 0, 0, 0, 1, 0})},
        // k = 0.001: 100 pixels are 0.1 eye distances; the scene follows the pointer.
        {"right and left pan",
         {Qt::RightButton, Qt::LeftButton},
         {100, 50},
         Camera({-0.5, 0.25, 5, -0.5, 0.25, 0, 0, 1, 0})},
        {"left and right pan",
         {Qt::LeftButton, Qt::RightButton},
         {100, 50},
         Camera({-0.5, 0.25, 5, -0.5, 0.25, 0, 0, 1, 0})},
        {"middle and right pan",
         {Qt::MiddleButton, Qt::RightButton},
         {-100, 0},
         Camera({0.5, 0, 5, 0.5, 0, 0, 0, 1, 0})},
        {"all three do nothing", {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}, {40, 30}, start},
        {"no button does nothing", {}, {40, 30}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddField(view, 1, start);
        const QPoint from(300, 200);
        Move(view, from, Qt::NoButton);
        Qt::MouseButtons held;
        for (Qt::MouseButton b : c.buttons) {
            held |= b;
            Button(view, QEvent::MouseButtonPress, b, from, held);
        }
        Move(view, from + c.move, held);
        EXPECT_CAMERA_NEAR(field->currentCamera, c.expected, 1e-9);
        for (Qt::MouseButton b : c.buttons) {
            held &= ~Qt::MouseButtons(b);
            Button(view, QEvent::MouseButtonRelease, b, from + c.move, held);
        }
        EXPECT_FALSE(view.LeftDrag() || view.MiddleDrag() || view.RightDrag());
        // Moves after the release change nothing.
        const LookAtCamera after = field->currentCamera;
        Move(view, from, Qt::NoButton);
        EXPECT_TRUE(SameCamera(field->currentCamera, after));
    }
}

TEST_F(ViewInput, KeysHeldDuringALeftDragConstrainOrRollIt) {
    const LookAtCamera start = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0});
    // 50 pixels across a view 600 wide: 1.8 * 50 / 600 = 0.15 radians; the 30 pixels down
    // play no part in the constrained turns.
    const double a = 0.15;
    const double xAxis[3] = {1, 0, 0};
    const double yAxis[3] = {0, 1, 0};
    const double zAxis[3] = {0, 0, 1};
    double iso[3];
    IsometricDirection(&iso[0], &iso[1], &iso[2]);
    // The scene turns by +a about the axis, so the camera goes round by -a.
    const LookAtCamera rolled = Camera({0, 0, 5, 0, 0, 0, -std::sin(a), std::cos(a), 0});
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        LookAtCamera expected;
        // Only the key that constrained the drag keeps its preset back on release.
        bool releaseKeepsView = true;
    };
    const Case cases[] = {
        {"X", {Qt::Key_X}, Turned(start, xAxis, -a)},
        {"Y", {Qt::Key_Y}, Turned(start, yAxis, -a)},
        {"Z", {Qt::Key_Z}, Turned(start, zAxis, -a)},
        {"I", {Qt::Key_I}, Turned(start, iso, -a)},
        {"A takes the nearest axis, z", {Qt::Key_A}, Turned(start, zAxis, -a)},
        {"X before Y", {Qt::Key_Y, Qt::Key_X}, Turned(start, xAxis, -a), false},
        {"Shift rolls", {Qt::Key_Shift}, rolled},
        // The axis turn and then the roll: a turn about z followed by the roll cancel.
        {"Z then roll", {Qt::Key_Z, Qt::Key_Shift}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddField(view, 1, start);
        for (Qt::Key key : c.keys) {
            QTest::keyPress(&view, key);
        }
        Move(view, {300, 200}, Qt::NoButton);
        Drag(view, Qt::LeftButton, {300, 200}, {350, 230});
        EXPECT_CAMERA_NEAR(field->currentCamera, c.expected, 1e-9);
        // Letting the keys go keeps the dragged view: no preset jumps in.
        const LookAtCamera dragged = field->currentCamera;
        for (Qt::Key key : c.keys) {
            QTest::keyRelease(&view, key);
        }
        EXPECT_EQ(SameCamera(field->currentCamera, dragged), c.releaseKeepsView);
    }
}

TEST_F(ViewInput, ConstraintMarkHoldsThePresetUntilAFreeDrag) {
    ManualClock clock;
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddField(view, 1);
    clock.now += 1000;
    QTest::keyPress(&view, Qt::Key_X);
    Drag(view, Qt::LeftButton, {300, 200}, {340, 200});
    QTest::keyRelease(&view, Qt::Key_X);
    const LookAtCamera dragged = field->currentCamera;
    clock.now += 1000;
    QTest::keyClick(&view, Qt::Key_X);  // the mark is still set
    EXPECT_TRUE(SameCamera(field->currentCamera, dragged));
    Drag(view, Qt::LeftButton, {340, 200}, {341, 200});  // a free drag clears it
    clock.now += 1000;
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({5, 0, 0, 0, 0, 0, 0, 0, 1}), 1e-9);
}

TEST_F(ViewInput, PresetKeysLookAlongTheirAxes) {
    const double i5 = 5.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        LookAtCamera expected;
        double tol;
    };
    const Case cases[] = {
        {"X", Qt::Key_X, Qt::NoModifier, Camera({5, 0, 0, 0, 0, 0, 0, 0, 1}), 1e-9},
        {"Shift X", Qt::Key_X, Qt::ShiftModifier, Camera({-5, 0, 0, 0, 0, 0, 0, 0, 1}), 1e-9},
        {"Y looks from -y", Qt::Key_Y, Qt::NoModifier, Camera({0, -5, 0, 0, 0, 0, 0, 0, 1}), 1e-9},
        {"Shift Y", Qt::Key_Y, Qt::ShiftModifier, Camera({0, 5, 0, 0, 0, 0, 0, 0, 1}), 1e-9},
        {"Z", Qt::Key_Z, Qt::NoModifier, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0}), 1e-9},
        {"Shift Z", Qt::Key_Z, Qt::ShiftModifier, Camera({0, 0, -5, 0, 0, 0, 0, 1, 0}), 1e-9},
        {"I", Qt::Key_I, Qt::NoModifier,
         Camera({i5, i5, i5, 0, 0, 0, -std::sqrt(1 / 6.0), -std::sqrt(1 / 6.0), std::sqrt(2 / 3.0)}), 1e-3},
        {"Shift I", Qt::Key_I, Qt::ShiftModifier,
         Camera({-i5, -i5, i5, 0, 0, 0, std::sqrt(1 / 6.0), std::sqrt(1 / 6.0), std::sqrt(2 / 3.0)}), 1e-3},
        // From an eye nearest to -y with up leaning on +x.
        {"A", Qt::Key_A, Qt::NoModifier, Camera({0, -5, 0, 0, 0, 0, 1, 0, 0}), 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddField(view, 1, Camera({0, -4, 3, 0, 0, 0, 0.8, 0.36, 0.48}));
        clock.now += 1000;
        const int frames = view.FrameRequests();
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_CAMERA_NEAR(field->currentCamera, c.expected, c.tol);
        EXPECT_GT(view.FrameRequests(), frames);
    }
}

TEST_F(ViewInput, SecondPressWithinHalfASecondAlsoCentresTheScene) {
    ManualClock clock;
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddOffCentreField(view);
    clock.now += 1000;
    QTest::keyClick(&view, Qt::Key_X);
    // Along x with the scene centre where the old view showed it.
    const LookAtCamera first = Camera({7, -2, 0, 2, -2, 0, 0, 0, 1});
    EXPECT_CAMERA_NEAR(field->currentCamera, first, 1e-9);
    clock.now += 499;
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({7, 0, 0, 2, 0, 0, 0, 0, 1}), 1e-9);
    // 500 ms is no longer a second press.
    field->currentCamera = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0});
    clock.now += 500;
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_CAMERA_NEAR(field->currentCamera, first, 1e-9);
}

TEST_F(ViewInput, HeldKeyWithAutoRepeatCountsOnce) {
    ManualClock clock;
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddOffCentreField(view);
    clock.now += 1000;
    QTest::keyPress(&view, Qt::Key_X);
    for (int i = 0; i < 3; ++i) {
        AutoRepeatRelease(view, Qt::Key_X);
        EXPECT_TRUE(host::IsKeyDown('X'));
        EXPECT_TRUE(SameCamera(field->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})));
    }
    QTest::keyRelease(&view, Qt::Key_X);
    // Applied once: a second application within the interval would also centre the scene.
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({7, -2, 0, 2, -2, 0, 0, 0, 1}), 1e-9);

    // An arrow key's repeated presses repeat its step.
    field->currentCamera = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0});
    QTest::keyPress(&view, Qt::Key_Left);
    AutoRepeatRelease(view, Qt::Key_Left);
    AutoRepeatRelease(view, Qt::Key_Left);
    QTest::keyRelease(&view, Qt::Key_Left);
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({0.045, 0, 5, 0.045, 0, 0, 0, 1, 0}), 1e-9);
}

// Holding X under X11's auto-repeat sends release-press pairs with one time stamp, and Qt
// leaves the release unmarked when the press is not in its queue yet (as under load). The
// key still counts as released once: one look along x, not the double press that also
// centres the scene. The same holds for the Ctrl pause. Events as Qt makes them from the X
// server's, delivered while the view lags behind the server (it has seen the real release).
TEST_F(ViewInput, HeldKeyWithUnmarkedRepeatReleasesCountsOnce) {
    m_tracker->SetHeldQuery([](quint32) { return false; });
    auto send = [](QWidget& view, QEvent::Type type, Qt::Key key, quint32 keyCode, quint64 time) {
        QKeyEvent event(type, key, Qt::NoModifier, keyCode, 0, 0);
        event.setTimestamp(time);
        QApplication::sendEvent(&view, &event);
    };
    auto hold = [&](QWidget& view, Qt::Key key, quint32 keyCode, const std::function<void()>& whileHeld) {
        send(view, QEvent::KeyPress, key, keyCode, 10000);
        for (quint64 time = 10660; time < 12000; time += 40) {
            send(view, QEvent::KeyRelease, key, keyCode, time);
            send(view, QEvent::KeyPress, key, keyCode, time);
            QCoreApplication::processEvents();
            whileHeld();
        }
        send(view, QEvent::KeyRelease, key, keyCode, 12000);
        QCoreApplication::processEvents();
    };

    ManualClock clock;
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddOffCentreField(view);
    clock.now += 1000;
    constexpr quint32 kXKeyCodeX = 53;
    hold(view, Qt::Key_X, kXKeyCodeX, [&] {
        EXPECT_TRUE(SameCamera(field->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})));
    });
    EXPECT_FALSE(host::IsKeyDown('X'));
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({7, -2, 0, 2, -2, 0, 0, 0, 1}), kTol);

    constexpr quint32 kXKeyCodeControlL = 37;
    hold(view, Qt::Key_Control, kXKeyCodeControlL, [&] { EXPECT_TRUE(view.CtrlPause()); });
    EXPECT_FALSE(view.CtrlPause());
}

// Shift with a preset key: the preset acts on the key's release and reads Shift as held at
// that release, however quickly the keys come (a release from the keyboard waits for the
// events queued after it, to tell it from a repeat). Events as Qt makes them from the X
// server's, or made by the application (q), without a pause unless "|" says so.
TEST_F(ViewInput, ShiftWithAPresetKeyKeepsTheOrderOfTheKeys) {
    m_tracker->SetHeldQuery([](quint32) { return false; });  // the server is ahead of the view
    // The off-centre scene seen along x, from -x with Shift, its centre kept in place.
    const LookAtCamera plain = Camera({7, -2, 0, 2, -2, 0, 0, 0, 1});
    const LookAtCamera shifted = Camera({-3, 2, 0, 2, 2, 0, 0, 0, 1});
    const struct {
        const char* name;
        const char* script;
        LookAtCamera expected;
    } cases[] = {
        {"typed quickly, in one go", "S+ X+ X- S-", shifted},
        {"Shift released by the application", "S+ X+ X- qS-", shifted},
        {"slow typing", "S+ | X+ | X- | S-", shifted},
        {"X repeating while Shift is held", "S+ X+ | X* | X* | X- S-", shifted},
        {"Shift released first, in one go", "S+ X+ S- X-", plain},
        {"Shift released first, a pause before X", "S+ X+ S- | X-", plain},
        {"X alone", "X+ X-", plain},
        {"made by the application, in one go", "qS+ qX+ qX- qS-", shifted},
        {"Z reads Shift itself", "S+ Z+ Z- S-", Camera({4, 0, -5, 4, 0, 0, 0, 1, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddOffCentreField(view);
        clock.now += 1000;
        XKeyboard(&view).Play(std::string(c.script) + " |");
        // Applied once: a second application within half a second would also centre the scene.
        EXPECT_CAMERA_NEAR(field->currentCamera, c.expected, 1e-9);
        EXPECT_FALSE(host::IsKeyDown(VK_SHIFT));
    }
}

TEST_F(ViewInput, ArrowKeysPanAndCtrlArrowsZoom) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        LookAtCamera expected;
    };
    // 3k = 0.003 eye distances, 0.015 world units at distance 5; the scene moves with the key.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, Camera({0.015, 0, 5, 0.015, 0, 0, 0, 1, 0})},
        {Qt::Key_Right, Qt::NoModifier, Camera({-0.015, 0, 5, -0.015, 0, 0, 0, 1, 0})},
        {Qt::Key_Up, Qt::NoModifier, Camera({0, -0.015, 5, 0, -0.015, 0, 0, 1, 0})},
        {Qt::Key_Down, Qt::NoModifier, Camera({0, 0.015, 5, 0, 0.015, 0, 0, 1, 0})},
        {Qt::Key_Up, Qt::ControlModifier, Camera({0, 0, 5 / 1.02, 0, 0, 0, 0, 1, 0})},
        {Qt::Key_Down, Qt::ControlModifier, Camera({0, 0, 5 * 1.02, 0, 0, 0, 0, 1, 0})},
        {Qt::Key_Left, Qt::ShiftModifier, Camera({0.015, 0, 5, 0.015, 0, 0, 0, 1, 0})},
        {Qt::Key_Q, Qt::NoModifier, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddOffCentreField(view);
        view.SetRotateAboutModelCentre(true);  // plays no part for the keys
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_CAMERA_NEAR(field->currentCamera, c.expected, 1e-9);
    }
}

TEST_F(ViewInput, ViewWithoutWidthTakesNoStep) {
    ProbeView view;
    view.ResizeClient(0, 100);
    CGLObjectFLD* field = AddField(view, 1);
    const LookAtCamera start = field->currentCamera;
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    Drag(view, Qt::LeftButton, {0, 10}, {0, 50});
    Wheel(view, 120, {0, 10});
    EXPECT_TRUE(SameCamera(field->currentCamera, start));
    EXPECT_TRUE(CameraIsFinite(field->currentCamera));
}

TEST_F(ViewInput, WheelMovesEyeAndCentreByTheBoxDiagonal) {
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddField(view, 1);
    CGLObjectFLD* noBox = AddField(view, 2);
    // A field record without its box item keeps the empty box.
    const float empty[6] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    std::copy(empty, empty + 6, noBox->bbox);
    // One notch: 120 * 0.001 box diagonals (2 sqrt 3) towards the centre.
    const double step = 0.12 * 2 * std::sqrt(3.0);
    Wheel(view, 120);
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({0, 0, 5 - step, 0, 0, -step, 0, 1, 0}), 1e-9);
    EXPECT_TRUE(SameCamera(noBox->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})));
    Wheel(view, -120);
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0}), 1e-9);
    // With the right button held the notch also scales by 2^0 = 1: the same step.
    Button(view, QEvent::MouseButtonPress, Qt::RightButton, {300, 200}, Qt::RightButton);
    Wheel(view, 120, {300, 200}, Qt::RightButton);
    Button(view, QEvent::MouseButtonRelease, Qt::RightButton, {300, 200}, Qt::NoButton);
    EXPECT_CAMERA_NEAR(field->currentCamera, Camera({0, 0, 5 - step, 0, 0, -step, 0, 1, 0}), 1e-9);
    // The stored delta is spent: a later move without buttons does nothing.
    const LookAtCamera after = field->currentCamera;
    Move(view, {320, 220}, Qt::NoButton);
    EXPECT_TRUE(SameCamera(field->currentCamera, after));
}

TEST_F(ViewInput, ScaleAndPanMoveTheDrawnScene) {
    TestView view;
    Open(view, FieldScene(0, 1));
    auto redCentroid = [](const QImage& image, int* count) {
        long sum = 0;
        *count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 120 && qGreen(p) < 60 && qBlue(p) < 60) {
                    sum += x;
                    ++*count;
                }
            }
        }
        return *count ? double(sum) / *count : -1.0;
    };
    int before = 0;
    const double x0 = redCentroid(view.Frame(), &before);
    ASSERT_GT(before, 0);
    // A right drag of 100 pixels doubles the magnification: four times the area.
    Move(view, {300, 200}, Qt::NoButton);
    Drag(view, Qt::RightButton, {300, 200}, {400, 200});
    int zoomed = 0;
    const double x1 = redCentroid(view.Frame(), &zoomed);
    EXPECT_GT(zoomed, before * 3);
    EXPECT_LT(zoomed, before * 5);
    EXPECT_NEAR(x1, x0, 2.0);
    Move(view, {300, 200}, Qt::NoButton);
    Button(view, QEvent::MouseButtonPress, Qt::RightButton, {300, 200}, Qt::RightButton);
    Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {300, 200}, Qt::RightButton | Qt::LeftButton);
    Move(view, {400, 200}, Qt::RightButton | Qt::LeftButton);
    Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {400, 200}, Qt::RightButton);
    Button(view, QEvent::MouseButtonRelease, Qt::RightButton, {400, 200}, Qt::NoButton);
    int panned = 0;
    const double x2 = redCentroid(view.Frame(), &panned);
    EXPECT_GT(x2, x1 + 20);
    EXPECT_NEAR(panned, zoomed, zoomed / 20 + 4);
}

TEST_F(ViewInput, CtrlHeldPausesAnAnimatedSurface) {
    ManualClock clock;
    SceneWriter writer = FieldScene(0, 1);
    Pol2Record wave;
    wave.surfaceFlags = 0x6;
    wave.color = SurfaceMesh::Rgb(255, 200, 0);
    std::fill(std::begin(wave.min), std::end(wave.min), -1.0f);
    std::fill(std::begin(wave.range), std::end(wave.range), 2.0f);
    wave.AddVertex(-0.8f, -0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddVertex(-0.4f, -0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddVertex(-0.4f, 0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddVertex(-0.8f, 0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddPolygon({0, 1, 2, 3});
    writer.Object("POL2", CommonFields::Of(200, 1), wave.Tagged(), wave.Legacy());
    TestView view;
    Open(view, writer);
    CGLObject* surface = nullptr;
    for (CGLObject* object : view.GetObjects()) {
        if (object && object->tag == L"POL2") {
            surface = object;
        }
    }
    ASSERT_NE(surface, nullptr);
    auto tick = [&] {
        clock.now += 100;
        view.OnIdleTick();
    };
    tick();
    const int moving = surface->anim.frame;
    EXPECT_GT(moving, 0);

    QTest::keyPress(&view, Qt::Key_Control);
    EXPECT_TRUE(view.CtrlPause());
    const int held = surface->anim.frame;
    const QImage pausedImage = view.Frame();
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    EXPECT_EQ(surface->anim.frame, held);
    EXPECT_EQ(view.Frame(), pausedImage);

    QTest::keyRelease(&view, Qt::Key_Control);
    EXPECT_FALSE(view.CtrlPause());
    tick();
    EXPECT_EQ(surface->anim.frame, held + 1);
    EXPECT_NE(view.Frame(), pausedImage);
}

TEST_F(ViewInput, LeftClicksGoToTheSceneObjectsFirst) {
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddField(view, 1);
    auto* target = view.Add<ClickTarget>();
    auto* other = view.Add<ClickTarget>();
    const LookAtCamera start = field->currentCamera;

    // Inside the target: taken, no drag; every object was asked; the release goes to them.
    Move(view, {20, 20}, Qt::NoButton);
    int frames = view.FrameRequests();
    Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::LeftButton);
    EXPECT_EQ(target->presses, 1);
    EXPECT_EQ(other->presses, 1);
    EXPECT_EQ(target->lastPress.x, 20);
    EXPECT_FALSE(view.LeftDrag());
    EXPECT_GT(view.FrameRequests(), frames);
    Move(view, {60, 60}, Qt::LeftButton);
    EXPECT_TRUE(SameCamera(field->currentCamera, start));
    Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {60, 60}, Qt::NoButton);
    EXPECT_EQ(target->releases, 1);
    EXPECT_EQ(target->lastRelease.x, 60);

    // A press without a move to it first is offered where it happened.
    Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {15, 25}, Qt::LeftButton);
    EXPECT_EQ(target->lastPress.x, 15);
    EXPECT_EQ(target->lastPress.y, 25);
    Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {15, 25}, Qt::NoButton);

    // Outside: a drag; its release is not offered to the objects.
    Move(view, {100, 100}, Qt::NoButton);
    Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(view.LeftDrag());
    Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {100, 100}, Qt::NoButton);
    EXPECT_EQ(target->releases, 2);

    // While another button drags, a left press is not offered at all.
    const int asked = target->presses;
    Button(view, QEvent::MouseButtonPress, Qt::RightButton, {20, 20}, Qt::RightButton);
    Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::RightButton | Qt::LeftButton);
    EXPECT_EQ(target->presses, asked);
    EXPECT_TRUE(view.LeftDrag() && view.RightDrag());
    Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {20, 20}, Qt::RightButton);
    Button(view, QEvent::MouseButtonRelease, Qt::RightButton, {20, 20}, Qt::NoButton);
}

TEST_F(ViewInput, MouseEventsMadeFromTouchOrPenAreIgnored) {
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddField(view, 1);
    auto* target = view.Add<ClickTarget>();
    const LookAtCamera start = field->currentCamera;
    for (Qt::MouseEventSource source : {Qt::MouseEventSynthesizedBySystem, Qt::MouseEventSynthesizedByQt}) {
        Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {20, 20}, Qt::LeftButton, source);
        EXPECT_EQ(target->presses, 0);
        EXPECT_FALSE(view.LeftDrag());
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 80), QPointF(80, 80),
                         QPointF(view.mapToGlobal(QPoint(80, 80))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier, source);
        QApplication::sendEvent(&view, &move);
        EXPECT_EQ(view.CursorPoint().x, 0);
        Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {80, 80}, Qt::NoButton, source);
        EXPECT_EQ(target->releases, 0);
    }
    EXPECT_TRUE(SameCamera(field->currentCamera, start));
    // Middle and right presses are not filtered.
    Button(view, QEvent::MouseButtonPress, Qt::RightButton, {20, 20}, Qt::RightButton,
           Qt::MouseEventSynthesizedBySystem);
    EXPECT_TRUE(view.RightDrag());
    Button(view, QEvent::MouseButtonRelease, Qt::RightButton, {20, 20}, Qt::NoButton,
           Qt::MouseEventSynthesizedBySystem);
    EXPECT_FALSE(view.RightDrag());
}

// What a fresh controller makes of one event on a field camera, through the view matrix scaled
// by 5 as the view hands it over. step receives the controller and the matrix.
template <class Step>
LookAtCamera ThroughController(const LookAtCamera& start, Step&& step) {
    MouseOperation* raw = nullptr;
    EXPECT_EQ(CreateMouseOperation(kMouseOperationClassName, &raw, kMouseOperationVersion), 0);
    double n[16];
    EXPECT_TRUE(start.GetViewMatrix(n));
    for (int i = 0; i < 15; ++i) {
        n[i] *= (i % 4 == 3) ? 1.0 : 5.0;
    }
    EXPECT_TRUE(step(*raw, n));
    raw->Release();
    for (int i = 0; i < 15; ++i) {
        n[i] *= (i % 4 == 3) ? 1.0 : 0.2;
    }
    LookAtCamera result;
    result.SetViewMatrix(n);
    return result;
}

TEST_F(ViewInput, OtherSchemesMoveTheCameraThroughTheFieldsController) {
    TestView view;
    Open(view, FieldScene(0, 1));
    view.Frame();  // the field's projection is stored by a frame
    CGLObjectFLD* field = Fields(view).at(0);
    ASSERT_EQ(view.MouseOperations().size(), 1u);
    const LookAtCamera start = field->currentCamera;

    // "TYPE G" (id 10, scheme 14): a middle drag without keys pans.
    GetViewSettings().mouseOperation = 10;
    const int viewport[4] = {0, 0, 600, 400};
    const LookAtCamera expected = ThroughController(start, [&](MouseOperation& c, double* n) {
        c.ButtonDown(300, 200);
        c.SetViewportSize(600, 400);
        c.SetRotationCenter(0, 0, 0);
        return c.MoveMatrix(14, 0, MouseOperationLibrary::kButtonMiddle, 360, 240, field->projection,
                            viewport, n);
    });

    Move(view, {300, 200}, Qt::NoButton);
    Button(view, QEvent::MouseButtonPress, Qt::MiddleButton, {300, 200}, Qt::MiddleButton);
    Move(view, {360, 240}, Qt::MiddleButton);
    EXPECT_CAMERA_NEAR(field->currentCamera, expected, 1e-9);
    EXPECT_FALSE(SameCamera(field->currentCamera, start));
    Button(view, QEvent::MouseButtonRelease, Qt::MiddleButton, {360, 240}, Qt::NoButton);

    // The same drag under the view's own scheme rotates instead.
    GetViewSettings().mouseOperation = 3;
    field->currentCamera = start;
    Button(view, QEvent::MouseButtonPress, Qt::MiddleButton, {300, 200}, Qt::MiddleButton);
    Move(view, {360, 240}, Qt::MiddleButton);
    Button(view, QEvent::MouseButtonRelease, Qt::MiddleButton, {360, 240}, Qt::NoButton);
    EXPECT_GT(std::fabs(field->currentCamera.eye[0] - expected.eye[0]), 0.1);
}

TEST_F(ViewInput, ControllerSchemesTakeTheWheelAndButtonReleases) {
    TestView view;
    Open(view, FieldScene(0, 1));
    view.Frame();
    CGLObjectFLD* field = Fields(view).at(0);
    const LookAtCamera start = field->currentCamera;
    const int viewport[4] = {0, 0, 600, 400};

    // "TYPE G" (scheme 14): the wheel zooms towards the point under the pointer.
    GetViewSettings().mouseOperation = 10;
    const LookAtCamera wheeled = ThroughController(start, [&](MouseOperation& c, double* n) {
        return c.WheelMatrix(14, 0, 450, 100, 120.0, field->projection, viewport, n);
    });
    const int frames = view.FrameRequests();
    Wheel(view, 120, {450, 100});
    EXPECT_CAMERA_NEAR(field->currentCamera, wheeled, 1e-9);
    EXPECT_FALSE(SameCamera(field->currentCamera, start));
    EXPECT_GT(view.FrameRequests(), frames);

    // "TYPE B" (id 5, scheme 9): a middle click without movement pans the clicked point to
    // the centre on the release.
    GetViewSettings().mouseOperation = 5;
    field->currentCamera = start;
    const LookAtCamera clicked = ThroughController(start, [&](MouseOperation& c, double* n) {
        c.ButtonDown(450, 100);
        c.SetViewportSize(600, 400);
        return c.ButtonUpMatrix(9, 0, MouseOperationLibrary::kButtonMiddle, 450, 100, n);
    });
    Move(view, {450, 100}, Qt::NoButton);
    Button(view, QEvent::MouseButtonPress, Qt::MiddleButton, {450, 100}, Qt::MiddleButton);
    Button(view, QEvent::MouseButtonRelease, Qt::MiddleButton, {450, 100}, Qt::NoButton);
    EXPECT_CAMERA_NEAR(field->currentCamera, clicked, 1e-9);
    EXPECT_FALSE(SameCamera(field->currentCamera, start));

    // The wheel under the same scheme does nothing.
    const LookAtCamera kept = field->currentCamera;
    Wheel(view, 120, {450, 100});
    EXPECT_TRUE(SameCamera(field->currentCamera, kept));
}

TEST_F(ViewInput, KeysTheViewDoesNotUseGoToItsParent) {
    struct Parent : QWidget {
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
        std::vector<int> keys;
    };
    Parent parent;
    auto* view = new ProbeView;
    view->setParent(&parent);
    view->ResizeClient(600, 400);
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_X, Qt::Key_Q, Qt::Key_Left, Qt::Key_Control}) {
        QTest::keyPress(view, key);
        QTest::keyRelease(view, key);
    }
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_F5, Qt::Key_Q}));
}

TEST_F(ViewInput, FieldsWithoutAControllerAreSkipped) {
    // A view whose objects did not come through a load has no controllers at all.
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* field = AddField(view, 1);
    GetViewSettings().mouseOperation = 10;
    Drag(view, Qt::MiddleButton, {300, 200}, {360, 240});
    Wheel(view, 120);
    EXPECT_TRUE(SameCamera(field->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})));
}

TEST_F(ViewInput, TreeSelectionChoosesTheFieldsThatMove) {
    struct Case {
        const char* name;
        int fields;
        std::vector<int> selected;
        std::vector<bool> moves;
    };
    const Case cases[] = {
        {"both fields selected", 2, {1, 2}, {true, true}},
        {"nothing selected, two fields", 2, {}, {false, false}},
        {"a square of field 2", 2, {102}, {false, true}},
        {"a light, linked to no field", 2, {30}, {false, false}},
        {"nothing selected, one field", 1, {}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestView view;
        FakeFrame frame;
        // A tree naming the light, every field and every square, all under one root.
        SceneWriter scene = FieldScene(2, c.fields);
        std::vector<scenewriter::TreeNode> nodes;
        auto node = [&](int32_t data, int32_t id, int32_t parent) {
            scenewriter::TreeNode n;
            n.name = u"node";
            n.data = data;
            n.id = id;
            n.parent = parent;
            nodes.push_back(n);
        };
        node(-1, 0, -1);
        node(30, 1, 0);
        for (int i = 1; i <= c.fields; ++i) {
            node(i, 10 * i, 0);
            node(100 + i, 10 * i + 1, 10 * i);
        }
        scene.Tree(nodes);
        Open(view, scene, &frame);
        frame.SelectOnly(c.selected);
        ASSERT_EQ(frame.TreeGetSelectedIds().size(), c.selected.size()) << "nodes the tree shows";
        const std::vector<CGLObjectFLD*> fields = Fields(view);
        ASSERT_EQ(fields.size(), c.moves.size());
        // A drag, an arrow key and a preset act on the same fields.
        for (int step = 0; step < 3; ++step) {
            std::vector<LookAtCamera> before;
            for (CGLObjectFLD* f : fields) {
                before.push_back(f->currentCamera);
            }
            if (step == 0) {
                Drag(view, Qt::LeftButton, {300, 200}, {330, 200});
            } else if (step == 1) {
                QTest::keyClick(&view, Qt::Key_Left);
            } else {
                QTest::keyClick(&view, Qt::Key_Y);
            }
            for (size_t i = 0; i < fields.size(); ++i) {
                EXPECT_EQ(!SameCamera(fields[i]->currentCamera, before[i]), c.moves[i])
                    << "step " << step << " field " << i;
            }
        }
        // R takes the active fields home.
        for (CGLObjectFLD* f : fields) {
            f->currentCamera = Camera({1, 2, 3, 0, 0, 0, 0, 0, 1});
        }
        QTest::keyClick(&view, Qt::Key_R);
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(SameCamera(fields[i]->currentCamera, fields[i]->homeCamera), c.moves[i])
                << "field " << i;
        }
    }
}

TEST_F(ViewInput, FieldWhoseEyeIsOnItsCentreIsLeftAlone) {
    ManualClock clock;
    ProbeView view;
    view.ResizeClient(600, 400);
    CGLObjectFLD* good = AddField(view, 1);
    CGLObjectFLD* collapsed = AddField(view, 2, Camera({1, 1, 1, 1, 1, 1, 0, 1, 0}));
    const LookAtCamera kept = collapsed->currentCamera;
    for (Qt::Key key : {Qt::Key_X, Qt::Key_I, Qt::Key_A}) {
        QTest::keyPress(&view, key);
        Drag(view, Qt::LeftButton, {300, 200}, {330, 220});
        QTest::keyRelease(&view, key);
    }
    Drag(view, Qt::LeftButton, {300, 200}, {330, 220});
    Drag(view, Qt::RightButton, {300, 200}, {330, 220});
    Wheel(view, 120);
    QTest::keyClick(&view, Qt::Key_Down);
    for (Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Z, Qt::Key_I, Qt::Key_A}) {
        clock.now += 200;  // also the second presses that centre the scene
        QTest::keyClick(&view, key);
        QTest::keyClick(&view, key);
    }
    for (int kind = 1; kind <= 3; ++kind) {
        const POINT delta{150000, 30};
        view.NavigateByDelta(kind, &delta);
    }
    EXPECT_TRUE(SameCamera(collapsed->currentCamera, kept));
    EXPECT_FALSE(SameCamera(good->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})));
    EXPECT_TRUE(CameraIsFinite(good->currentCamera));
}

TEST_F(ViewInput, RotationTurnsAboutTheModelCentreAfterS) {
    for (bool modelCentre : {false, true}) {
        SCOPED_TRACE(modelCentre);
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddField(view, 1);
        const float box[6] = {1, 3, -1, 1, -1, 1};  // centre (2, 0, 0)
        std::copy(box, box + 6, field->bbox);
        if (modelCentre) {
            QTest::keyClick(&view, Qt::Key_S);
        }
        EXPECT_EQ(view.RotateAboutModelCentre(), modelCentre);
        const LookAtCamera start = field->currentCamera;
        Drag(view, Qt::LeftButton, {300, 200}, {360, 180});
        // The pivot keeps its place on the screen; the other point moves.
        double before[16];
        double after[16];
        ASSERT_TRUE(start.GetViewMatrix(before));
        ASSERT_TRUE(field->currentCamera.GetViewMatrix(after));
        for (int which = 0; which < 2; ++which) {
            const double x = which == 0 ? 2.0 : 0.0;
            double p[3];
            double q[3];
            TransformPoint(before, x, 0, 0, p);
            TransformPoint(after, x, 0, 0, q);
            const double moved = std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]);
            const bool pivot = (which == 0) == modelCentre;
            EXPECT_EQ(moved < 1e-9, pivot) << "point x = " << x;
        }
        // Pan is not affected by the flag.
        field->currentCamera = start;
        Button(view, QEvent::MouseButtonPress, Qt::RightButton, {300, 200}, Qt::RightButton);
        Button(view, QEvent::MouseButtonPress, Qt::MiddleButton, {300, 200},
               Qt::RightButton | Qt::MiddleButton);
        Move(view, {400, 200}, Qt::RightButton | Qt::MiddleButton);
        Button(view, QEvent::MouseButtonRelease, Qt::MiddleButton, {400, 200}, Qt::RightButton);
        Button(view, QEvent::MouseButtonRelease, Qt::RightButton, {400, 200}, Qt::NoButton);
        EXPECT_CAMERA_NEAR(field->currentCamera, Camera({-0.5, 0, 5, -0.5, 0, 0, 0, 1, 0}), 1e-9);
    }
}

TEST_F(ViewInput, GestureStepsScaleOnlyByUsableFactors) {
    struct Case {
        int kind;
        POINT delta;
        LookAtCamera expected;
    };
    const LookAtCamera start = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0});
    const Case cases[] = {
        {1, {200000, 7}, Camera({0, 0, 2.5, 0, 0, 0, 0, 1, 0})},
        {1, {50000, 0}, Camera({0, 0, 10, 0, 0, 0, 0, 1, 0})},
        {1, {0, 0}, start},        // a factor of 0 would collapse the view
        {1, {-100000, 0}, start},  // a negative one would mirror it
        // Two-finger pan: a hundredth of the mouse's pan.
        {2, {10000, 5000}, Camera({-0.5, 0.25, 5, -0.5, 0.25, 0, 0, 1, 0})},
        // One-finger rotation: a hundredth of the pixels, as the mouse drag turns.
        {3, {4000, 0}, Camera({-5 * std::sin(0.2), 0, 5 * std::cos(0.2), 0, 0, 0, 0, 1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddField(view, 1, start);
        QTest::keyPress(&view, Qt::Key_X);  // touch rotation ignores the constraint keys
        view.NavigateByDelta(c.kind, &c.delta);
        EXPECT_CAMERA_NEAR(field->currentCamera, c.expected, 1e-9);
        QTest::keyRelease(&view, Qt::Key_X);
    }
}

TEST_F(ViewInput, AKeyConstrainsEveryOneOfManyFieldsToItsOwnAxis) {
    // More fields than a fixed table of a hundred would hold, each nearest to another axis.
    ProbeView view;
    view.ResizeClient(600, 400);
    const LookAtCamera cameras[3] = {Camera({5, 0.5, 0, 0, 0, 0, 0, 0, 1}),
                                     Camera({0, -5, 0.5, 0, 0, 0, 1, 0, 0}),
                                     Camera({0.5, 0, 5, 0, 0, 0, 0, 1, 0})};
    const int count = 150;
    std::vector<CGLObjectFLD*> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back(AddField(view, i + 1, cameras[i % 3]));
    }
    QTest::keyPress(&view, Qt::Key_A);
    Drag(view, Qt::LeftButton, {300, 200}, {350, 200});
    QTest::keyRelease(&view, Qt::Key_A);
    const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < count; i += 7) {
        SCOPED_TRACE(i);
        EXPECT_CAMERA_NEAR(fields[static_cast<size_t>(i)]->currentCamera,
                           Turned(cameras[i % 3], axes[i % 3], -0.15), 1e-9);
    }
}

TEST_F(ViewInput, OpenVRArrowsMoveTheSpectatorWithoutRedrawing) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int index;
        double change;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 0, 0.03},   {Qt::Key_Left, Qt::ShiftModifier, 3, -1.0},
        {Qt::Key_Right, Qt::NoModifier, 0, -0.03}, {Qt::Key_Right, Qt::ShiftModifier, 3, 1.0},
        {Qt::Key_Up, Qt::NoModifier, 2, 0.03},     {Qt::Key_Up, Qt::ShiftModifier, 1, -0.03},
        {Qt::Key_Down, Qt::NoModifier, 2, -0.03},  {Qt::Key_Down, Qt::ShiftModifier, 1, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ProbeView view;
        view.ResizeClient(600, 400);
        CGLObjectFLD* field = AddField(view, 1);
        AppState& app = GetAppState();
        app.openVR = true;
        app.frustumCountdown = 0;
        const double before[4] = {1, 2, 3, 4};
        std::copy(before, before + 4, app.spectator);
        const int frames = view.FrameRequests();
        QTest::keyClick(&view, c.key, c.modifiers);
        app.openVR = false;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(app.spectator[i], before[i] + (i == c.index ? c.change : 0.0), 1e-12) << i;
        }
        EXPECT_EQ(app.frustumCountdown, 300);
        EXPECT_EQ(view.FrameRequests(), frames);
        EXPECT_TRUE(SameCamera(field->currentCamera, Camera({0, 0, 5, 0, 0, 0, 0, 1, 0})));
    }
}

TEST_F(ViewInput, AKeyKeepsTheAxisItFoundUntilReleased) {
    ProbeView view;
    view.ResizeClient(600, 400);
    const LookAtCamera alongZ = Camera({0, 0, 5, 0, 0, 0, 0, 1, 0});
    const LookAtCamera alongX = Camera({5, 0, 0, 0, 0, 0, 0, 0, 1});
    CGLObjectFLD* field = AddField(view, 1, alongZ);
    const double xAxis[3] = {1, 0, 0};
    const double zAxis[3] = {0, 0, 1};
    QTest::keyPress(&view, Qt::Key_A);
    Move(view, {300, 200}, Qt::NoButton);
    Button(view, QEvent::MouseButtonPress, Qt::LeftButton, {300, 200}, Qt::LeftButton);
    Move(view, {350, 200}, Qt::LeftButton);
    // Something else turns the camera towards x in the middle of the drag: the axis found at
    // the drag's first step (z) still holds.
    field->currentCamera = alongX;
    Move(view, {400, 200}, Qt::LeftButton);
    EXPECT_CAMERA_NEAR(field->currentCamera, Turned(alongX, zAxis, -0.15), 1e-9);
    Button(view, QEvent::MouseButtonRelease, Qt::LeftButton, {400, 200}, Qt::NoButton);
    QTest::keyRelease(&view, Qt::Key_A);
    // A free drag lets A go; the next constrained drag looks again.
    Drag(view, Qt::LeftButton, {400, 200}, {400, 201});
    field->currentCamera = alongX;
    QTest::keyPress(&view, Qt::Key_A);
    Drag(view, Qt::LeftButton, {400, 200}, {450, 200});
    QTest::keyRelease(&view, Qt::Key_A);
    EXPECT_CAMERA_NEAR(field->currentCamera, Turned(alongX, xAxis, -0.15), 1e-9);
}
