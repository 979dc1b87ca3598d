/*
 * Tests the mouse camera operations and the matrix helpers behind them. Each operation takes a
 * MouseCamera by reference, changes its eye, centre and up, and returns whether it did so. The
 * worked examples pin exact results, the pair tests check that the about-a-point forms reduce to
 * the centre forms and keep their pivot fixed on screen, and the refusal tests require a failed
 * call to leave the camera unchanged. The MouseMath tests compare unprojection with gluUnProject
 * and view matrices with LookAtCamera, and also cover pivoted inversion, the screen plane and the
 * wheel step.
 */
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "CameraOperations.h"
#include "LookAtCamera.h"
#include "Matrix4.h"
#include "MouseMath.h"
#include "NavigationTestSupport.h"
#include "WheelZoom.h"

using namespace MouseOperationLibrary;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One worked example: a starting camera, the operation, which must return true, and the expected
// eye, centre and up.
struct OperationCase {
    const char* name;
    MouseCamera start;
    std::function<bool(MouseCamera&)> op;
    double eye[3], center[3], up[3];
};

TEST(CameraOperations, ReproduceTheWorkedExamples) {
    const MouseCamera base = MakeCamera(0, 0, 10);
    // The snap keeps the eye's distance from the centre: eye minus centre is (0.1, -5, 0.2), so d
    // = sqrt(0.01 + 25 + 0.04), and the eye lands on the y axis through the centre, below it
    // without shift and above it with shift.
    const double d = std::sqrt(0.1 * 0.1 + 25.0 + 0.2 * 0.2);
    // For MakeCamera(4, 6, 3, 1, 2, 3), eye minus centre is (3, 4, 0), length 5; the isometric
    // view puts the eye 5 away with equal offsets, 5 / sqrt(3) on each axis.
    const double i5 = 5.0 / std::sqrt(3.0);
    // Zoom 2 halves the distance from 10 to 5; zooming at (4, 0, 0) also moves eye and centre
    // halfway toward that point in x; a drag of 0.5 in either direction and a roll of 0.5 each
    // make a quarter turn; the axis presets keep the distance 5 and put the eye on +x and -y, or
    // with shift on -x and -z.
    const OperationCase cases[] = {
        {"pan", base, [](MouseCamera& c) { return Pan(c, 0.1, 0); }, {-3, 0, 10}, {-3, 0, 0}, {0, 1, 0}},
        {"zoom", base, [](MouseCamera& c) { return Zoom(c, 2); }, {0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
        {"zoom at point",
         base,
         [](MouseCamera& c) { return ZoomAtPoint(c, 2, Vec3(4, 0, 0)); },
         {2, 0, 5},
         {2, 0, 0},
         {0, 1, 0}},
        {"drag rotate",
         base,
         [](MouseCamera& c) { return DragRotate(c, 0.5, 0); },
         {-10, 0, 0},
         {0, 0, 0},
         {0, 1, 0}},
        {"drag rotate upward",
         base,
         [](MouseCamera& c) { return DragRotate(c, 0, 0.5); },
         {0, -10, 0},
         {0, 0, 0},
         {0, 0, 1}},
        {"roll", base, [](MouseCamera& c) { return Roll(c, 0.5); }, {0, 0, 10}, {0, 0, 0}, {1, 0, 0}},
        {"X",
         MakeCamera(4, 6, 3, 1, 2, 3),
         [](MouseCamera& c) { return AxisViewX(c, false); },
         {6, 2, 3},
         {1, 2, 3},
         {0, 0, 1}},
        {"shift X",
         MakeCamera(4, 6, 3, 1, 2, 3),
         [](MouseCamera& c) { return AxisViewX(c, true); },
         {-4, 2, 3},
         {1, 2, 3},
         {0, 0, 1}},
        {"Y",
         MakeCamera(4, 6, 3, 1, 2, 3),
         [](MouseCamera& c) { return AxisViewY(c, false); },
         {1, -3, 3},
         {1, 2, 3},
         {0, 0, 1}},
        {"shift Z",
         MakeCamera(4, 6, 3, 1, 2, 3),
         [](MouseCamera& c) { return AxisViewZ(c, true); },
         {1, 2, -2},
         {1, 2, 3},
         {0, 1, 0}},
        {"I",
         MakeCamera(4, 6, 3, 1, 2, 3),
         [](MouseCamera& c) { return IsometricView(c, false); },
         {1 + i5, 2 + i5, 3 + i5},
         {1, 2, 3},
         {0, 0, 1}},
        {"A",
         MakeCamera(1.1, -3, 3.2, 1, 2, 3, 0.2, 0.1, 1),
         [](MouseCamera& c) { return SnapToNearestAxis(c, false) == 3; },
         {1, 2 - d, 3},
         {1, 2, 3},
         {0, 0, 1}},
        {"shift A",
         MakeCamera(1.1, -3, 3.2, 1, 2, 3, 0.2, 0.1, 1),
         [](MouseCamera& c) { return SnapToNearestAxis(c, true) == 3; },
         {1, 2 + d, 3},
         {1, 2, 3},
         {0, 0, 1}},
    };
    for (const OperationCase& k : cases) {
        SCOPED_TRACE(k.name);
        MouseCamera c = k.start;
        ASSERT_TRUE(k.op(c));
        EXPECT_VEC3_NEAR(c.eye, k.eye[0], k.eye[1], k.eye[2], kTol);
        EXPECT_VEC3_NEAR(c.center, k.center[0], k.center[1], k.center[2], kTol);
        EXPECT_VEC3_NEAR(c.up, k.up[0], k.up[1], k.up[2], kTol);
    }
}

TEST(CameraOperations, SnapTiesGoToTheEarlierAxis) {
    // Eye exactly between +x and +y; up exactly between +y and +z.
    MouseCamera c = MakeCamera(1, 1, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(SnapToNearestAxis(c, false), 0);
    EXPECT_VEC3_NEAR(c.eye, std::sqrt(2.0), 0, 0, kTol);
    EXPECT_VEC3_NEAR(c.up, 0, 1, 0, kTol);
}

// The operations about a point are the centre forms moved to that point: about the centre
// they must agree with them, and elsewhere they must keep the point where the viewer sees it.
TEST(CameraOperations, PointFormsAgreeWithCentreFormsAndKeepThePivot) {
    MouseCamera tilted = MakeCamera(3, -2, 5, 0.5, 1, -1, 0.3, 1, 0.2);
    ASSERT_TRUE(Zoom(tilted, 1.0));  // makes up perpendicular to the viewing direction
    const Vec3 centre(tilted.center[0], tilted.center[1], tilted.center[2]);

    struct Pair {
        const char* name;
        std::function<bool(MouseCamera&)> centreForm, pointForm;
    };
    // Each pair runs a centre form and the same operation about the centre point with equal
    // arguments; the two results must match within kTol.
    const Pair pairs[] = {
        {"rotate", [](MouseCamera& c) { return DragRotate(c, 0.3, -0.2); },
         [&](MouseCamera& c) { return RotateAboutPoint(c, 0.3, -0.2, centre); }},
        {"roll", [](MouseCamera& c) { return Roll(c, 0.3); },
         [&](MouseCamera& c) { return RollAboutPoint(c, 0.3, centre); }},
        {"zoom", [](MouseCamera& c) { return Zoom(c, 1.7); },
         [&](MouseCamera& c) { return ZoomAtPoint(c, 1.7, centre); }},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        MouseCamera a = tilted, b = tilted;
        ASSERT_TRUE(p.centreForm(a));
        ASSERT_TRUE(p.pointForm(b));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.eye[i], b.eye[i], kTol);
            EXPECT_NEAR(a.center[i], b.center[i], kTol);
            EXPECT_NEAR(a.up[i], b.up[i], kTol);
        }
    }

    const Vec3 pivot(2, -1, 4);
    const double pv[3] = {pivot.x, pivot.y, pivot.z};
    double before[16], after[16], seenBefore[3], seenAfter[3];
    ASSERT_TRUE(LookAtToMatrix(tilted, before));
    // The pivot's position in eye space before the turn; after each turn, the new view matrix must
    // map the pivot to the same eye-space point.
    TransformPoint4(before, pv, seenBefore);
    const std::function<bool(MouseCamera&)> turns[] = {
        [&](MouseCamera& c) { return RotateAboutPoint(c, 0.3, -0.2, pivot); },
        [&](MouseCamera& c) { return RollAboutPoint(c, 0.3, pivot); },
        [&](MouseCamera& c) { return RotateAboutAxis(c, Vec3(1, 2, 3), 0.7, pivot); },
    };
    for (const auto& turn : turns) {
        MouseCamera c = tilted;
        ASSERT_TRUE(turn(c));
        ASSERT_TRUE(LookAtToMatrix(c, after));
        TransformPoint4(after, pv, seenAfter);
        EXPECT_VEC3_NEAR(seenAfter, seenBefore[0], seenBefore[1], seenBefore[2], kTol);
    }

    // The roll about a point keeps the viewing direction.
    MouseCamera rolled = tilted;
    ASSERT_TRUE(RollAboutPoint(rolled, 0.3, pivot));
    for (int i = 0; i < 3; ++i) {
        // The offset from centre to eye must be unchanged by the roll about a point.
        EXPECT_NEAR(rolled.eye[i] - rolled.center[i], tilted.eye[i] - tilted.center[i], kTol);
    }
}

TEST(CameraOperations, FixedAngleRotations) {
    MouseCamera c = MakeCamera(0, 0, 10);
    // From eye (0, 0, 10), a first angle of pi / 2 moves the eye to (0, -10, 0), and a second
    // angle of -pi / 12 swings it 15 degrees toward +x, keeping the distance 10.
    ASSERT_TRUE(RotateByAngles(c, kPi / 2, 0));
    EXPECT_VEC3_NEAR(c.eye, 0, -10, 0, kTol);
    c = MakeCamera(0, 0, 10);
    ASSERT_TRUE(RotateByAngles(c, 0, -kPi / 12));
    EXPECT_VEC3_NEAR(c.eye, 10 * std::sin(kPi / 12), 0, 10 * std::cos(kPi / 12), kTol);
}

// A camera without a view, or an operation whose result has none, leaves the camera as it was.
TEST(CameraOperations, DegenerateCamerasAndResultsAreRefused) {
    // Three cameras with no usable view: eye on the centre, up along the viewing direction, and a
    // NaN eye coordinate.
    const MouseCamera eyeOnCentre = MakeCamera(1, 2, 3, 1, 2, 3);
    const MouseCamera upAlongView = MakeCamera(0, 5, 0, 0, 0, 0, 0, 1, 0);
    const MouseCamera notFinite = MakeCamera(kNaN, 0, 1);
    const MouseCamera good = MakeCamera(0, 0, 10);
    const Vec3 p(1, 1, 1);
    const std::function<bool(MouseCamera&)> ops[] = {
        [](MouseCamera& c) { return Pan(c, 0.1, 0.1); },
        [](MouseCamera& c) { return DragRotate(c, 0.1, 0.1); },
        [](MouseCamera& c) { return Roll(c, 0.1); },
        [](MouseCamera& c) { return Zoom(c, 2); },
        [&](MouseCamera& c) { return RotateAboutPoint(c, 0.1, 0.1, p); },
        [&](MouseCamera& c) { return RollAboutPoint(c, 0.1, p); },
        [&](MouseCamera& c) { return ZoomAtPoint(c, 2, p); },
        [&](MouseCamera& c) { return RotateAboutAxis(c, Vec3(0, 0, 1), 0.1, p); },
        [](MouseCamera& c) { return RotateByAngles(c, 0.1, 0.1); },
    };
    // The presets set a new up vector, so only a missing eye distance stops them.
    const std::function<bool(MouseCamera&)> presets[] = {
        [](MouseCamera& c) { return AxisViewX(c, false); },
        [](MouseCamera& c) { return IsometricView(c, true); },
        [](MouseCamera& c) { return SnapToNearestAxis(c, false) >= 0; },
    };
    // Each refusal must return false and leave the camera equal to its start, as SameBytes judges
    // it.
    for (const MouseCamera& start : {eyeOnCentre, upAlongView, notFinite}) {
        for (const auto& op : ops) {
            MouseCamera c = start;
            EXPECT_FALSE(op(c));
            EXPECT_TRUE(SameBytes(c, start));
        }
    }
    for (const MouseCamera& start : {eyeOnCentre, notFinite}) {
        for (const auto& op : presets) {
            MouseCamera c = start;
            EXPECT_FALSE(op(c));
            EXPECT_TRUE(SameBytes(c, start));
        }
    }
    // A good camera with arguments whose result would have no view: a zero or infinite zoom
    // factor, and a non-finite point or pivot.
    const std::function<bool(MouseCamera&)> badResults[] = {
        [](MouseCamera& c) { return Zoom(c, 0); },
        [](MouseCamera& c) { return Zoom(c, kInf); },
        [](MouseCamera& c) { return ZoomAtPoint(c, 2, Vec3(kNaN, 0, 0)); },
        [](MouseCamera& c) { return RotateAboutPoint(c, 0.1, 0, Vec3(0, kInf, 0)); },
    };
    for (const auto& op : badResults) {
        MouseCamera c = good;
        EXPECT_FALSE(op(c));
        EXPECT_TRUE(SameBytes(c, good));
    }
}

TEST(MouseMath, UnprojectMatchesGluAndInvertsProjection) {
    MouseCamera cam = MakeCamera(3, -2, 5, 0.5, 1, -1, 0.3, 1, 0.2);
    double view[16];
    ASSERT_TRUE(LookAtToMatrix(cam, view));
    // glFrustum(-0.8, 1.2, -0.5, 0.6, 1, 100)
    const double l = -0.8, r = 1.2, b = -0.5, t = 0.6, n = 1, f = 100;
    // Column-major, laid out as glFrustum builds it from the bounds above.
    const double frustum[16] = {2 * n / (r - l),
                                0,
                                0,
                                0,
                                0,
                                2 * n / (t - b),
                                0,
                                0,
                                (r + l) / (r - l),
                                (t + b) / (t - b),
                                -(f + n) / (f - n),
                                -1,
                                0,
                                0,
                                -2 * f * n / (f - n),
                                0};
    const int viewport[4] = {30, 20, 640, 480};
    // Window points at the viewport's lower-left corner, inside it, at its far corner and outside
    // it, with depths from 0.1 to 0.999.
    const double windows[][3] = {{30, 20, 0.5}, {400, 300, 0.1}, {669, 499, 0.9}, {-50, 700, 0.999}};
    for (const auto& w : windows) {
        double mine[3], glu[3], back[3];
        ASSERT_TRUE(UnprojectPoint(w[0], w[1], w[2], view, frustum, viewport, mine));
        ASSERT_EQ(gluUnProject(w[0], w[1], w[2], view, frustum, viewport, &glu[0], &glu[1], &glu[2]),
                  GL_TRUE);
        // The tolerance grows with the size of the result, since points unprojected near depth 1
        // lie far away.
        EXPECT_VEC3_NEAR(mine, glu[0], glu[1], glu[2], 1e-9 * (1 + std::fabs(glu[0]) + std::fabs(glu[2])));
        ASSERT_TRUE(ProjectPoint(mine[0], mine[1], mine[2], view, frustum, viewport, back));
        EXPECT_VEC3_NEAR(back, w[0], w[1], w[2], 1e-7);
    }

    // An all-zero projection cannot be inverted and a zero-width viewport has no scale, so both
    // calls must return 0 and leave out as it was.
    double singular[16] = {};
    double out[3] = {7, 7, 7};
    EXPECT_EQ(UnprojectPoint(1, 1, 0.5, view, singular, viewport, out), 0);
    const int empty[4] = {0, 0, 0, 480};
    EXPECT_EQ(UnprojectPoint(1, 1, 0.5, view, frustum, empty, out), 0);
    EXPECT_VEC3_NEAR(out, 7, 7, 7, 0);
}

// The view converts its field cameras with LookAtCamera; the controller's matrices must mean
// the same thing. (They part only for an up vector not perpendicular to the viewing direction,
// which LookAtCamera squeezes and the controller does not.)
TEST(MouseMath, ViewMatrixAgreesWithTheViewsCamera) {
    LookAtCamera view;
    // Here up (3, 2.5, 0) is perpendicular to the viewing direction (-2.5, 3, -6), since -7.5 +
    // 7.5 + 0 = 0, so the two conversions must agree.
    const double eye[3] = {3, -2, 5}, center[3] = {0.5, 1, -1}, up[3] = {3, 2.5, 0};
    for (int i = 0; i < 3; ++i) {
        view.eye[i] = eye[i];
        view.center[i] = center[i];
        view.up[i] = up[i];
    }
    double theirs[16], mine[16];
    ASSERT_EQ(view.GetViewMatrix(theirs), 1);
    ASSERT_EQ(LookAtToMatrix(eye, center, up, mine), 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(mine[i], theirs[i], 1e-12);
    }
    // MatrixToLookAt and SetViewMatrix must recover the same eye, centre and up from the same
    // matrix.
    double e[3], c[3], u[3];
    ASSERT_EQ(MatrixToLookAt(theirs, e, c, u), 1);
    LookAtCamera back;
    back.SetViewMatrix(theirs);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(e[i], back.eye[i], 1e-12);
        EXPECT_NEAR(c[i], back.center[i], 1e-12);
        EXPECT_NEAR(u[i], back.up[i], 1e-12);
    }
}

TEST(MouseMath, GaussInverseNeedsAndUsesPivoting) {
    // Zero in the first diagonal element: elimination without row exchanges fails here.
    const double m[16] = {0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 5, 1};
    double inv[16], product[16];
    ASSERT_EQ(InvertMatrixGauss(m, inv), 1);
    MultiplyMatrix4(product, m, inv);
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 array, so the product must be the
        // identity.
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12);
    }
    // The second four values are twice the first four, so the matrix is singular and the inversion
    // must report 0.
    const double rankTwo[16] = {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(InvertMatrixGauss(rankTwo, inv), 0);
}

TEST(MouseMath, ScreenPlaneMapsPixelsFromTheTopLeft) {
    OrthoField f;
    ScreenPlane plane;
    // OrthoField's view spans 10 by 5 world units across an 800 by 400 pixel screen, which is 80
    // pixels per unit.
    ASSERT_TRUE(BuildScreenPlane(f.camera, f.projection, f.viewport, 800, 400, plane));
    EXPECT_NEAR(plane.worldWidth, 10, 1e-6);
    EXPECT_NEAR(plane.worldHeight, 5, 1e-6);
    // Pixels count from the top-left: (0, 0) maps to (-5, 2.5), the centre (400, 200) to the
    // origin, and (600, 100) to (2.5, 1.25), so pixel y grows downward while world y grows upward.
    const double cases[][5] = {
        {0, 0, -5, 2.5, 0}, {800, 400, 5, -2.5, 0}, {400, 200, 0, 0, 0}, {600, 100, 2.5, 1.25, 0}};
    for (const auto& k : cases) {
        const Vec3 p = ScreenToPlane(plane, k[0], k[1]);
        EXPECT_NEAR(p.x, k[2], 1e-6);
        EXPECT_NEAR(p.y, k[3], 1e-6);
        EXPECT_NEAR(p.z, k[4], 1e-6);
    }
    double zero[16] = {};
    EXPECT_FALSE(BuildScreenPlane(f.camera, zero, f.viewport, 800, 400, plane));
}

TEST(WheelZoomStep, EmptyOrBrokenBoxesDoNotMoveTheCamera) {
    struct Case {
        float box[6];
        double eyeDistance, step;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The box holds a min and a max per axis; with extents 3, 4 and 0 its diagonal is 5, and the
    // step is delta times rate times diagonal over eye distance: 120 * 0.001 * 5 / 10 = 0.06.
    const Case cases[] = {
        {{0, 3, 0, 4, 0, 0}, 10, 120 * 0.001 * 5 / 10},
        {{0, 3, 0, 4, 0, 0}, 2.5, 120 * 0.001 * 5 / 2.5},
        {{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX}, 10, 0},  // a field without a box
        {{0, 3, 1, 0, 0, 0}, 10, 0},                                         // one axis empty
        {{1, 1, 2, 2, 3, 3}, 10, 0},                                         // zero size
        {{0, 3, 0, 4, 0, 0}, 0, 0},
        {{0, inf, 0, 4, 0, 0}, 10, 0},
        {{0, 3, 0, 4, 0, 0}, kNaN, 0},
    };
    for (const Case& k : cases) {
        // Each empty, zero-size or non-finite box, and each zero or NaN eye distance, must give a
        // step of exactly 0.
        EXPECT_DOUBLE_EQ(WheelZoomStep(120, 0.001, k.eyeDistance, k.box), k.step);
    }
}

}  // namespace
