/*
 * Exercises the mouse navigation controller made by CreateMouseOperation: its creation checks, the
 * conversions between a camera record and a view matrix, and the event calls (Move, Wheel,
 * ButtonUp, KeyDown, CharKey, Pick) under numbered schemes with key and button masks. Most event
 * tests use the EventTest fixture, which presses at the viewport centre and sets an 800 by 400
 * viewport before each test. Expected cameras are built by calling the library's camera operations
 * (Pan, Zoom, RotateAboutPoint and the rest) directly. The tests therefore check which operation
 * an event reaches and with what share of the pointer movement, not that operation's maths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "CameraOperations.h"
#include "Matrix4.h"
#include "NavigationTestSupport.h"

using namespace MouseOperationLibrary;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Button bits for the buttons argument; they are distinct powers of two, so masks are written as
// sums, e.g. L + M = 3.
constexpr int L = 1, M = 2, R = 4;
// Modifier bits for the keys argument, combined by addition in the same way.
constexpr int CTRL = 1, SHIFT = 2, ALT = 4;

// The cases fix the result codes: 0 for success, 1 for a null output pointer, 2 for a rejected
// version and 3 for a rejected name. The version is checked first: "Other" with a bad version
// gives 2, not 3. A null version passes like the exact one, but any other string must match
// exactly, so one digit short, one digit long or empty is refused.
TEST(CreateMouseOperation, ChecksVersionFirstThenName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* version;
        int result;
    };
    const Case cases[] = {
        {L"MouseOperation2", L"20161115", 0},
        {L"MouseOperation2", nullptr, 0},
        {L"MouseOperation2", L"2016111", 2},
        {L"MouseOperation2", L"201611150", 2},
        {L"MouseOperation2", L"", 2},
        {L"MouseOperation", L"20161115", 3},
        {L"MouseOperation22", L"20161115", 3},
        {L"Other", L"2016", 2},
        {nullptr, L"20161115", 3},
        {nullptr, nullptr, 3},
    };
    for (const Case& k : cases) {
        IMouseOperation* out = nullptr;
        EXPECT_EQ(CreateMouseOperation(k.name, &out, k.version), k.result);
        // An object is handed out exactly when the result is 0, so a failed call must leave the
        // output null.
        EXPECT_EQ(out != nullptr, k.result == 0);
        if (out) {
            // Each successful creation hands out an object that must be released here.
            out->Release();
        }
    }
    // The null output check is made with both pointer types the function accepts. The second call
    // also passes a null version, which is accepted, so its 1 comes from the output pointer alone.
    EXPECT_EQ(CreateMouseOperation(L"MouseOperation2", static_cast<IMouseOperation**>(nullptr), L"20161115"),
              1);
    EXPECT_EQ(CreateMouseOperation(L"MouseOperation2", static_cast<MouseOperation**>(nullptr), nullptr), 1);
}

// The up (0, 1, 1) is not perpendicular to the view (2, 2, 1), since their dot product is 3. The
// round trip must return an up that is perpendicular and of unit length.
TEST(MatrixForms, CameraRoundTripNormalisesUpAndAddsOffsets) {
    ControllerPtr c = MakeController();
    MouseCamera cam = MakeCamera(1, 2, 3, -1, 0, 2, 0, 1, 1);
    double m[16];
    ASSERT_TRUE(c->CameraToMatrix(cam, m));
    MouseCamera back;
    back.offsetX = 9;  // a fresh record: the offsets are not carried through the matrix
    ASSERT_TRUE(c->MatrixToCamera(m, back));
    EXPECT_VEC3_NEAR(back.eye, 1, 2, 3, kTol);
    EXPECT_VEC3_NEAR(back.center, -1, 0, 2, kTol);
    const double view[3] = {back.eye[0] - back.center[0], back.eye[1] - back.center[1],
                            back.eye[2] - back.center[2]};
    EXPECT_NEAR(back.up[0] * view[0] + back.up[1] * view[1] + back.up[2] * view[2], 0, kTol);
    EXPECT_NEAR(std::hypot(back.up[0], back.up[1], back.up[2]), 1, kTol);
    EXPECT_GT(back.up[1] + back.up[2], 0.0);  // still the side the original up pointed to
    EXPECT_EQ(back.offsetX, 0);

    // The offsets land in the translation entries 12 and 13 with their own signs: offsetY -0.5
    // lowers m[13] by 0.5.
    cam.offsetX = 0.25;
    cam.offsetY = -0.5;
    double shifted[16];
    ASSERT_TRUE(c->CameraToMatrix(cam, shifted));
    EXPECT_DOUBLE_EQ(shifted[12], m[12] + 0.25);
    EXPECT_DOUBLE_EQ(shifted[13], m[13] - 0.5);
}

// Button mask 0 means there is nothing to do. The matrix stays byte for byte as it was, but lastX
// and lastY still take the pointer, so the next movement is measured from (123, 45).
TEST(MatrixForms, NoButtonsLeaveTheMatrixButRecordThePointer) {
    ControllerPtr c = MakeController();
    OrthoField f;
    double m[16];
    ASSERT_TRUE(c->CameraToMatrix(MakeCamera(1, 2, 3), m));
    double copy[16];
    std::memcpy(copy, m, sizeof m);
    EXPECT_FALSE(c->MoveMatrix(9, 0, 0, 123, 45, f.projection, f.viewport, m));
    EXPECT_EQ(std::memcmp(copy, m, sizeof m), 0);
    EXPECT_EQ(c->State().lastX, 123);
    EXPECT_EQ(c->State().lastY, 45);
}

// A matrix or camera without a view is refused and left as it was; the pointer is still tracked.
TEST(MatrixForms, MatricesAndCamerasWithoutAViewAreRefused) {
    ControllerPtr c = MakeController();
    OrthoField f;
    // Three matrices with no usable view: all zeros, a scale of zero, and an identity whose x
    // translation is NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double zero[16] = {};
    double scaledToNothing[16];
    UniformScale(0, scaledToNothing);
    double notFinite[16];
    IdentityMatrix4(notFinite);
    notFinite[12] = nan;
    for (double* bad : {zero, scaledToNothing, notFinite}) {
        double copy[16];
        std::memcpy(copy, bad, sizeof copy);
        MouseCamera cam;
        EXPECT_FALSE(c->MatrixToCamera(bad, cam));
        // Pressing and setting the viewport each round gives the calls a start point and a height.
        // Any refusal then comes from the matrix alone.
        c->ButtonDown(10, 10);
        c->SetViewportSize(800, 400);
        EXPECT_FALSE(c->MoveMatrix(5, CTRL, L, 50, 60, f.projection, f.viewport, bad));
        // A refused movement still records the pointer position.
        EXPECT_EQ(c->State().lastX, 50);
        EXPECT_FALSE(c->WheelMatrix(12, 0, 50, 60, 120, f.projection, f.viewport, bad));
        EXPECT_FALSE(c->WheelMatrix(11, 0, 50, 60, 120, f.projection, f.viewport, bad));
        EXPECT_FALSE(c->CharKeyMatrix(0, 'X', bad));
        EXPECT_FALSE(c->KeyDownMatrix(10, CTRL, 1, bad));
        c->PickMatrix(400, 200, 0.5, f.projection, f.viewport, bad);
        // The comparison is made on bytes because the NaN entry would never compare equal with ==.
        EXPECT_EQ(std::memcmp(copy, bad, sizeof copy), 0);
    }

    // Eye equals centre, so the camera has no view direction.
    const MouseCamera eyeOnCentre = MakeCamera(1, 2, 3, 1, 2, 3);
    double untouched[16];
    IdentityMatrix4(untouched);
    EXPECT_FALSE(c->CameraToMatrix(eyeOnCentre, untouched));
    EXPECT_EQ(untouched[0], 1.0);
    MouseCamera cam = eyeOnCentre;
    EXPECT_FALSE(c->Move(5, CTRL, R, 90, 60, f.projection, f.viewport, cam));
    EXPECT_FALSE(c->CharKey(0, 'A', cam));
    // Pick reports through an int: 0 here on failure, 1 on success in PickMovesTheLookAtPoint.
    EXPECT_EQ(c->Pick(400, 200, 0.5, f.projection, f.viewport, cam), 0);
    EXPECT_TRUE(SameBytes(cam, eyeOnCentre));
}

// Each test starts from a press at (400, 200), the middle of an 800 by 400 viewport. Movements are
// divided by the 400-pixel height.
class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        c->ButtonDown(400, 200);
        c->SetViewportSize(800, 400);
    }
    ControllerPtr c = MakeController();
    OrthoField f;
};

TEST_F(EventTest, MovementsAreMeasuredInViewportHeightsUpward) {
    // Scheme 14 pans with the middle button: 40 pixels up is a pan of (0, 0.1).
    ASSERT_TRUE(c->Move(14, 0, M, 400, 160, f.projection, f.viewport, f.camera));
    EXPECT_VEC3_NEAR(f.camera.center, 0, -0.3, 0, kTol);
    // Scheme 5 zooms with CTRL+right: 100 pixels right is 2^(4 * 0.25) = 2.
    f.camera = MakeCamera(0, 0, 1);
    ASSERT_TRUE(c->Move(5, CTRL, R, 500, 160, f.projection, f.viewport, f.camera));
    EXPECT_VEC3_NEAR(f.camera.eye, 0, 0, 0.5, kTol);

    // No viewport height: no movement, but the operation runs and reports.
    c->SetViewportSize(800, 0);
    const MouseCamera before = f.camera;
    // With height 0 the pointer jump from (500, 160) to (700, 10) moves nothing, yet Move still
    // returns true.
    EXPECT_TRUE(c->Move(5, CTRL, R, 700, 10, f.projection, f.viewport, f.camera));
    EXPECT_VEC3_NEAR(f.camera.eye, before.eye[0], before.eye[1], before.eye[2], kTol);
}

// One movement of 40 pixels right and 20 up on a 400-pixel-high viewport (dx 0.1, dy 0.05)
// under a binding of each operation code: the camera must change exactly as the camera
// operation of that code with its own share of the movement.
TEST_F(EventTest, EachCodeRunsItsOwnCameraOperation) {
    // From the press at (600, 100) to (640, 80): 40/400 = 0.1 to the right and 20/400 = 0.05
    // upward.
    const double dx = 0.1, dy = 0.05;
    const Vec3 press(2.5, 1.25, 0);  // world point under the press at (600, 100)
    const Vec3 pivot(1, -1, 0.5);
    struct Case {
        int scheme, keys, buttons, code;
        std::uint32_t heldMs;  // press to movement, for the press-and-hold rule
        std::function<bool(MouseCamera&)> expected;
    };
    // Each expected operation gets a signed multiple of the movement. Zoom factors are 2^(4·d) or
    // 2^(6·d), some with the sign reversed, and code 8 rolls by -dx. Code 5 is the only case that
    // holds the press before moving; every other case moves at the same instant as the press.
    const Case cases[] = {
        {14, 0, M, 1, 0, [&](MouseCamera& k) { return Pan(k, dx, dy); }},
        {14, SHIFT, M, 2, 0, [&](MouseCamera& k) { return DragRotate(k, dx, dy); }},
        {10, 0, M, 4, 0, [&](MouseCamera& k) { return RotateAboutPoint(k, dx, dy, pivot); }},
        {13, 0, M, 5, 800, [&](MouseCamera& k) { return RotateAboutPoint(k, dx, dy, press); }},
        {6, CTRL + SHIFT, M, 6, 0, [&](MouseCamera& k) { return Roll(k, dx); }},
        {12, CTRL, M, 8, 0, [&](MouseCamera& k) { return RollAboutPoint(k, -dx, press); }},
        {5, CTRL, R, 9, 0, [&](MouseCamera& k) { return Zoom(k, std::exp2(4 * dx)); }},
        {8, CTRL + ALT, R, 10, 0, [&](MouseCamera& k) { return Zoom(k, std::exp2(4 * dx)); }},
        {9, CTRL, M, 11, 0, [&](MouseCamera& k) { return Zoom(k, std::exp2(6 * dy)); }},
        {10, SHIFT, M, 12, 0, [&](MouseCamera& k) { return Zoom(k, std::exp2(4 * dy)); }},
        {11, CTRL + SHIFT, M, 13, 0, [&](MouseCamera& k) { return Zoom(k, std::exp2(-6 * dy)); }},
        {13, CTRL, M, 14, 0, [&](MouseCamera& k) { return ZoomAtPoint(k, std::exp2(-4 * dy), press); }},
        {14, CTRL, M, 15, 0, [&](MouseCamera& k) { return Zoom(k, std::exp2(-4 * dy)); }},
    };
    std::uint32_t now = 0;
    // The clock reads now by reference, so the times set in the loop reach the controller.
    c->SetClock([&now] { return now; });
    c->SetRotationCenter(pivot.x, pivot.y, pivot.z);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // Each case starts a new press at time 1000 before adding its hold time.
        now = 1000;
        c->ButtonDown(600, 100);
        now += k.heldMs;
        MouseCamera cam = MakeCamera(0, 0, 1);
        ASSERT_TRUE(c->Move(k.scheme, k.keys, k.buttons, 640, 80, f.projection, f.viewport, cam));
        EXPECT_EQ(c->State().operation, k.code);
        MouseCamera want = MakeCamera(0, 0, 1);
        ASSERT_TRUE(k.expected(want));
        const double tol = 1e-6;  // the press point comes through the screen plane
        EXPECT_VEC3_NEAR(cam.eye, want.eye[0], want.eye[1], want.eye[2], tol);
        EXPECT_VEC3_NEAR(cam.center, want.center[0], want.center[1], want.center[2], tol);
        EXPECT_VEC3_NEAR(cam.up, want.up[0], want.up[1], want.up[2], tol);
    }
}

// The pointer moves 40 pixels down, so dy = -0.1. Zooming by s = 2^(-4·-0.1) = 2^0.4 toward p puts
// the centre at p - p/s and the eye 1/s in front of it.
TEST_F(EventTest, PressPointOperationsPivotOnTheWorldPointUnderThePress) {
    // Scheme 13: CTRL + middle zooms toward the press point, (600, 100) -> world (2.5, 1.25, 0).
    c->ButtonDown(600, 100);
    ASSERT_TRUE(c->Move(13, CTRL, M, 600, 140, f.projection, f.viewport, f.camera));  // dy = -0.1
    const double s = std::exp2(0.4);
    EXPECT_VEC3_NEAR(f.camera.center, 2.5 - 2.5 / s, 1.25 - 1.25 / s, 0, kTol);
    EXPECT_VEC3_NEAR(f.camera.eye, 2.5 - 2.5 / s, 1.25 - 1.25 / s, 1 / s, kTol);
}

TEST_F(EventTest, TrackballTurnsThePointUnderThePointer) {
    // Sphere radius 0.9 * 2.5 = 2.25 world units (180 pixels) about the centre. The plane's
    // corners sit a millionth of a pixel outside the viewport, hence the looser tolerance.
    const double tol = 1e-6;
    // The pointer has not moved from the press, so the camera must stay byte-identical. subState 1
    // marks the inside-the-sphere rotation.
    ASSERT_TRUE(c->Move(9, 0, L + M, 400, 200, f.projection, f.viewport, f.camera));
    EXPECT_TRUE(SameBytes(f.camera, OrthoField().camera));  // no movement: no axis
    EXPECT_EQ(c->State().subState, 1);

    // 80 pixels right is one world unit. A point 1 unit off the axis on a sphere of radius 2.25
    // turns the view by theta with sin(theta) = 1/2.25, and the unit-distance eye swings toward
    // -x.
    ASSERT_TRUE(c->Move(9, 0, L + M, 480, 200, f.projection, f.viewport, f.camera));
    const double sinTheta = 1 / 2.25;
    EXPECT_VEC3_NEAR(f.camera.eye, -sinTheta, 0, std::sqrt(1 - sinTheta * sinTheta), tol);
    EXPECT_VEC3_NEAR(f.camera.up, 0, 1, 0, tol);

    // Outside the sphere, a quarter turn of the pointer counter-clockwise rolls the scene with it.
    f.camera = MakeCamera(0, 0, 1);
    c->ButtonDown(592, 200);                                                        // world (2.4, 0)
    ASSERT_TRUE(c->Move(9, 0, M + R, 400, 8, f.projection, f.viewport, f.camera));  // world (0, 2.4)
    // The press at 2.4 world units lies outside the 2.25 sphere, which gives subState 2, the roll
    // mode. The eye stays put and the up turns from +y to +x.
    EXPECT_EQ(c->State().subState, 2);
    EXPECT_VEC3_NEAR(f.camera.eye, 0, 0, 1, tol);
    EXPECT_VEC3_NEAR(f.camera.up, 1, 0, 0, tol);
}

// A notch of +120 moves the camera away under schemes 10, 12, 13 and 11 with CTRL; scheme 14
// reverses the direction. Scheme 8 takes half the exponent toward the point. Scheme 11 without
// CTRL returns true but leaves the camera alone. Schemes 9, 5 and 7 return false.
TEST_F(EventTest, WheelUnderEachScheme) {
    struct Case {
        int scheme, keys;
        double delta;
        bool result;
        double factor;     // eye distance divided by this; 0: camera untouched
        bool towardPoint;  // toward the point under (600, 100), world (2.5, 1.25, 0)
    };
    // Worked value: 2^-0.24 ≈ 0.847, so dividing the eye distance 1 by it gives about 1.18.
    const double out = std::exp2(-0.24);  // one notch forward: the camera moves away
    const Case cases[] = {
        {8, 0, 120, true, std::exp2(-0.12), true},
        {10, 0, 120, true, out, false},
        {10, 0, -120, true, 1 / out, true},
        {11, CTRL, 120, true, out, true},
        {11, 0, 120, true, 0, false},
        {11, SHIFT, 120, true, 0, false},
        {12, SHIFT, 120, true, out, true},
        {13, 0, 120, true, out, true},
        {14, 0, 120, true, 1 / out, true},
        {9, 0, 120, false, 0, false},
        {5, CTRL, 120, false, 0, false},
        {7, 0, 120, false, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scheme);
        MouseCamera cam = MakeCamera(0, 0, 1);
        EXPECT_EQ(c->Wheel(k.scheme, k.keys, 600, 100, k.delta, f.projection, f.viewport, cam), k.result);
        // factor 0 marks a camera that must be left byte for byte as it was.
        if (k.factor == 0) {
            EXPECT_TRUE(SameBytes(cam, MakeCamera(0, 0, 1)));
            continue;
        }
        // Zooming toward p keeps p fixed on screen. The centre moves to p - p/factor and the eye
        // follows at distance 1/factor; p is the origin for zooms that are not toward the point.
        const double px = k.towardPoint ? 2.5 : 0, py = k.towardPoint ? 1.25 : 0;
        EXPECT_VEC3_NEAR(cam.center, px - px / k.factor, py - py / k.factor, 0, kTol);
        EXPECT_VEC3_NEAR(cam.eye, px - px / k.factor, py - py / k.factor, 1 / k.factor, kTol);
    }

    // A projection that cannot be unprojected gives no point to zoom toward.
    double zero[16] = {};
    MouseCamera cam = MakeCamera(0, 0, 1);
    // Scheme 12 zooms toward the point under the pointer. With an all-zero projection there is no
    // such point, so the call returns false and leaves the camera alone.
    EXPECT_FALSE(c->Wheel(12, 0, 600, 100, 120, zero, f.viewport, cam));
    EXPECT_TRUE(SameBytes(cam, MakeCamera(0, 0, 1)));
}

// The click at (300, 100) sits 100 pixels left of and 200 pixels above the centre (400, 300).
// Divided by the new height 600, that gives the pan (100/600, -200/600) that brings it to the
// middle.
TEST_F(EventTest, ClicksCentreTheClickedPoint) {
    c->SetViewportSize(800, 600);
    const MouseCamera start = MakeCamera(0, 0, 10);
    MouseCamera expected = start;
    ASSERT_TRUE(Pan(expected, 100.0 / 600, -200.0 / 600));

    c->ButtonDown(300, 100);
    MouseCamera cam = start;
    // A release at the press position counts as a click, and under scheme 9 with the middle button
    // it centres the point.
    EXPECT_TRUE(c->ButtonUp(9, 0, M, 300, 100, cam));
    EXPECT_VEC3_NEAR(cam.center, expected.center[0], expected.center[1], expected.center[2], kTol);

    cam = start;
    // A single pixel between press and release is enough to stop the click.
    EXPECT_FALSE(c->ButtonUp(9, 0, M, 301, 100, cam));  // moved before the release
    EXPECT_FALSE(c->ButtonUp(9, 0, L, 300, 100, cam));
    // Under scheme 11 the right-button click needs CTRL and SHIFT together; CTRL alone returns
    // false.
    EXPECT_FALSE(c->ButtonUp(11, CTRL, R, 300, 100, cam));
    EXPECT_TRUE(SameBytes(cam, start));
    EXPECT_TRUE(c->ButtonUp(11, CTRL + SHIFT, R, 300, 100, cam));
    EXPECT_VEC3_NEAR(cam.center, expected.center[0], expected.center[1], expected.center[2], kTol);

    cam = start;
    // Clicking the viewport centre leaves nothing to pan, so the call returns false.
    EXPECT_FALSE(c->ButtonUp(11, CTRL + SHIFT, R, 400, 300, cam));  // already the centre
    EXPECT_TRUE(SameBytes(cam, start));
}

// Under scheme 10, directions 1 to 4 are accepted and 0 or 5 are refused, as is every direction
// under scheme 9. CTRL moves the eye 3 units, SHIFT swings it a quarter turn, and no modifier or
// CTRL+SHIFT turns it by pi/12 at distance 10.
TEST_F(EventTest, KeysAndCharacters) {
    struct Case {
        int scheme, keys, direction;
        bool result;
        double eye[3];
    };
    // The eye at distance 10 turned by pi/12: about (2.588, 0, 9.659).
    const double s15 = 10 * std::sin(kPi / 12), c15 = 10 * std::cos(kPi / 12);
    const Case cases[] = {
        {10, CTRL, 1, true, {3, 0, 10}},   {10, CTRL, 2, true, {0, -3, 10}},
        {10, SHIFT, 2, true, {0, -10, 0}}, {10, SHIFT, 1, true, {-10, 0, 0}},
        {10, 0, 3, true, {s15, 0, c15}},   {10, CTRL + SHIFT, 4, true, {0, s15, c15}},
        {9, CTRL, 1, false, {0, 0, 10}},   {10, CTRL, 0, false, {0, 0, 10}},
        {10, CTRL, 5, false, {0, 0, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.scheme << "/" << k.keys << "/" << k.direction);
        MouseCamera cam = MakeCamera(0, 0, 10);
        EXPECT_EQ(c->KeyDown(k.scheme, k.keys, k.direction, cam), k.result);
        EXPECT_VEC3_NEAR(cam.eye, k.eye[0], k.eye[1], k.eye[2], kTol);
    }

    // The offset from centre to eye is (3, 4, 0), of length 5. 'X' with SHIFT alone puts the eye 5
    // units along -x from the centre, giving (-4, 2, 3); with CTRL+SHIFT it goes along +x, giving
    // (6, 2, 3).
    MouseCamera cam = MakeCamera(4, 6, 3, 1, 2, 3);
    EXPECT_TRUE(c->CharKey(SHIFT, 'X', cam));
    EXPECT_VEC3_NEAR(cam.eye, -4, 2, 3, kTol);
    EXPECT_TRUE(c->CharKey(CTRL + SHIFT, 'X', cam));  // SHIFT must be alone to reverse
    EXPECT_VEC3_NEAR(cam.eye, 6, 2, 3, kTol);
    const MouseCamera before = cam;
    // Lower-case 'x' and the letter 'B' are refused and change nothing.
    EXPECT_FALSE(c->CharKey(0, 'x', cam));
    EXPECT_FALSE(c->CharKey(0, 'B', cam));
    EXPECT_TRUE(SameBytes(cam, before));
}

TEST_F(EventTest, PickMovesTheLookAtPoint) {
    MouseCamera cam = MakeCamera(0, 0, 1);
    // Pixel (600, 100) at depth 0.5 is world (2.5, 1.25, 0). Pick returns 1 and moves the centre
    // there, with the eye keeping its (0, 0, 1) offset.
    EXPECT_EQ(c->Pick(600, 100, 0.5, f.projection, f.viewport, cam), 1);
    EXPECT_VEC3_NEAR(cam.center, 2.5, 1.25, 0, kTol);
    EXPECT_VEC3_NEAR(cam.eye, 2.5, 1.25, 1, kTol);
}

}  // namespace
