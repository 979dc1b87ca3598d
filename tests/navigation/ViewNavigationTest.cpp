// The maths of the view's own navigation: command matrices, axis rotations, nearest axis,
// presets, wheel step and the application of a command to a camera, with the failure cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "ViewNavigation.h"

namespace {

constexpr double kTol = 1e-9;

// Only eye, center and up are filled; any other member keeps its default.
LookAtCamera Camera(const double eye[3], const double center[3], const double up[3]) {
    LookAtCamera c;
    for (int i = 0; i < 3; ++i) {
        c.eye[i] = eye[i];
        c.center[i] = center[i];
        c.up[i] = up[i];
    }
    return c;
}

LookAtCamera Camera(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
                    double uz) {
    const double e[3] = {ex, ey, ez};
    const double c[3] = {cx, cy, cz};
    const double u[3] = {ux, uy, uz};
    return Camera(e, c, u);
}

void Apply3(const double m[16], const double in[3], double out[3]) {
    for (int r = 0; r < 3; ++r) {
        // Uses only the upper-left 3x3 of the column-major matrix, ignoring translation, so it
        // maps directions rather than points.
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2];
    }
}

// Rodrigues' rotation of v about the unit vector a, written out independently of the code.
void Rotate(const double a[3], double angle, const double v[3], double out[3]) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dot = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
    const double cross[3] = {a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2], a[0] * v[1] - a[1] * v[0]};
    for (int i = 0; i < 3; ++i) {
        // v·cos + (a×v)·sin + a(a·v)(1−cos). This holds only for a unit axis a, and every caller
        // passes a world axis or the unit isometric direction.
        out[i] = v[i] * c + cross[i] * s + a[i] * dot * (1 - c);
    }
}

double Distance(const LookAtCamera& c) {
    // The eye-to-centre distance, which presets must keep.
    return std::sqrt((c.eye[0] - c.center[0]) * (c.eye[0] - c.center[0]) +
                     (c.eye[1] - c.center[1]) * (c.eye[1] - c.center[1]) +
                     (c.eye[2] - c.center[2]) * (c.eye[2] - c.center[2]));
}

void ExpectSameCamera(const LookAtCamera& a, const LookAtCamera& b, double tol) {
    for (int i = 0; i < 3; ++i) {
        // Each component is checked on its own, and the message names the vector and index that
        // differ.
        EXPECT_NEAR(a.eye[i], b.eye[i], tol) << "eye " << i;
        EXPECT_NEAR(a.center[i], b.center[i], tol) << "center " << i;
        EXPECT_NEAR(a.up[i], b.up[i], tol) << "up " << i;
    }
}

}  // namespace

TEST(ViewNavigationMatrices, AxisAngleRotationIsRightHandedAboutAnyAxisLength) {
    struct Case {
        double axis[3];
        double angle;
        double in[3];
        double out[3];
    };
    // h is a quarter turn, pi/2.
    const double h = std::acos(-1.0) / 2.0;
    // The axis is normalised inside: lengths 3 and -2 behave as the unit axes, and a zero axis
    // gives the identity. A third of a turn about (1, 1, 1) cycles x to y.
    const Case cases[] = {
        {{0, 0, 1}, h, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, h, {0, 1, 0}, {0, 0, 1}},
        {{0, 3, 0}, h, {0, 0, 1}, {1, 0, 0}},    // a longer axis turns the same way
        {{0, 0, -2}, h, {1, 0, 0}, {0, -1, 0}},  // a reversed axis turns the other way
        {{1, 1, 1}, 2 * std::acos(-1.0) / 3, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, h, {1, 2, 3}, {1, 2, 3}},  // no axis: identity
        {{0, 0, 1}, 0, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        double m[16];
        AxisAngleRotationMatrix(c.axis[0], c.axis[1], c.axis[2], c.angle, m);
        double out[3];
        Apply3(m, c.in, out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[i], c.out[i], kTol)
                << "axis " << c.axis[0] << " " << c.axis[1] << " " << c.axis[2];
        }
        // Each rotation must leave the translation zero and the last entry 1.
        EXPECT_EQ(m[15], 1.0);
        EXPECT_EQ(m[12], 0.0);
    }
}

TEST(ViewNavigationMatrices, DragRotationTurnsTheFrontWithThePointer) {
    // Window y grows downward, view y upward: the point in front of the centre follows the
    // pointer and turns by 0.005 radians per pixel of drag length.
    const double drags[][2] = {{40, 0}, {-40, 0}, {0, 30}, {0, -30}, {30, 40}, {-7, 3}};
    for (const auto& d : drags) {
        double m[16];
        MakeDragRotationMatrix(d[0], d[1], m);
        const double length = std::hypot(d[0], d[1]);
        const double theta = 0.005 * length;
        const double front[3] = {0, 0, 1};
        double out[3];
        Apply3(m, front, out);
        EXPECT_NEAR(out[0], std::sin(theta) * d[0] / length, kTol) << d[0] << "," << d[1];
        EXPECT_NEAR(out[1], -std::sin(theta) * d[1] / length, kTol) << d[0] << "," << d[1];
        EXPECT_NEAR(out[2], std::cos(theta), kTol);
        // The axis lies in the screen, across the drag: it does not move.
        const double axis[3] = {-d[1] / length, -d[0] / length, 0};
        Apply3(m, axis, out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[i], axis[i], kTol);
        }
    }
    double m[16];
    // A zero drag must give the identity: entries 0, 5, 10 and 15 are the ones with i % 5 == 0.
    MakeDragRotationMatrix(0, 0, m);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], i % 5 == 0 ? 1.0 : 0.0, kTol);
    }
}

TEST(ViewNavigationMatrices, TranslationsScaleAndRollPutTheirValuesWhereTheViewReadsThem) {
    double m[16];
    // TransformPoint applies the translation, so (0.5, 0.5, 0.5) moves by (1, 2, 3).
    MakeTranslationMatrix(1, 2, 3, m);
    const double p[3] = {0.5, 0.5, 0.5};
    double out[3];
    TransformPoint(m, p[0], p[1], p[2], out);
    EXPECT_NEAR(out[0], 1.5, kTol);
    EXPECT_NEAR(out[1], 2.5, kTol);
    EXPECT_NEAR(out[2], 3.5, kTol);
    // Translation sits in entries 12 to 14. The XY form leaves z at 0 and the Z form leaves x at
    // 0.
    MakeXYTranslationMatrix(4, 5, m);
    EXPECT_EQ(m[12], 4.0);
    EXPECT_EQ(m[13], 5.0);
    EXPECT_EQ(m[14], 0.0);
    MakeZTranslationMatrix(6, m);
    EXPECT_EQ(m[12], 0.0);
    EXPECT_EQ(m[14], 6.0);
    MakeUniformScaleMatrix(2.5, m);
    EXPECT_EQ(m[0], 2.5);
    EXPECT_EQ(m[5], 2.5);
    EXPECT_EQ(m[10], 2.5);
    EXPECT_EQ(m[15], 1.0);
    // The roll keeps the viewing axis and turns the screen plane.
    MakeRollMatrix(0.3, m);
    const double x[3] = {1, 0, 0};
    const double z[3] = {0, 0, 1};
    Apply3(m, z, out);
    EXPECT_NEAR(out[2], 1.0, kTol);
    Apply3(m, x, out);
    EXPECT_NEAR(out[0], std::cos(0.3), kTol);
    // A roll of 0.3 sends x to (cos 0.3, -sin 0.3) while z stays on the axis.
    EXPECT_NEAR(out[1], -std::sin(0.3), kTol);

    // p * m, in place.
    double a[16];
    double b[16];
    MakeTranslationMatrix(1, 0, 0, a);
    MakeUniformScaleMatrix(2, b);
    MultiplyMatrix4InPlace(a, b);  // b := T * S: scale first, then move
    // (1, 1, 1) is scaled to (2, 2, 2), then moved to (3, 2, 2).
    TransformPoint(b, 1, 1, 1, out);
    EXPECT_NEAR(out[0], 3.0, kTol);
    EXPECT_NEAR(out[1], 2.0, kTol);
}

TEST(ViewNavigationMatrices, IsometricDirectionIsTheUnitDiagonal) {
    double x = 0, y = 0, z = 0;
    IsometricDirection(&x, &y, &z);
    // 54.74 degrees of elevation is the diagonal to four digits.
    const double expected = 1.0 / std::sqrt(3.0);
    EXPECT_NEAR(x, expected, 1e-4);
    EXPECT_NEAR(y, expected, 1e-4);
    EXPECT_NEAR(z, expected, 1e-4);
    // x and y must be exactly equal, not just close.
    EXPECT_DOUBLE_EQ(x, y);
    EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-12);
}

TEST(ViewNavigationAxisRotation, TurnsTheCameraAboutTheWorldAxisThroughItsCentre) {
    // A camera that looks along no axis and is rolled, so that V's rows and columns differ:
    // the isometric axis must be the world diagonal whatever the orientation.
    const LookAtCamera source = Camera(3, -2, 4, 1, 0.5, -1, 2.5, 2, 0);
    double ix = 0, iy = 0, iz = 0;
    IsometricDirection(&ix, &iy, &iz);
    const struct {
        int axis;
        double world[3];
    } cases[] = {{0, {1, 0, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {4, {ix, iy, iz}}};
    const double angle = 0.07;  // the command turns by three times this
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        double m[16];
        // A null pivot turns the camera about its own centre.
        ASSERT_TRUE(MakeAxisRotationCommand(source, angle, c.axis, m));
        LookAtCamera moved = source;
        ASSERT_TRUE(ApplyCameraMatrix(moved, m, nullptr));
        // The scene turns by +3 angle about the axis, so the camera goes round by -3 angle.
        const double offset[3] = {source.eye[0] - source.center[0], source.eye[1] - source.center[1],
                                  source.eye[2] - source.center[2]};
        double expected[3];
        // The expected offset is the source offset turned by -3·angle about the world axis.
        Rotate(c.world, -3 * angle, offset, expected);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(moved.center[i], source.center[i], 1e-9);
            EXPECT_NEAR(moved.eye[i] - moved.center[i], expected[i], 1e-9);
        }
        // The world axis keeps its place on the screen.
        double before[16];
        double after[16];
        ASSERT_TRUE(source.GetViewMatrix(before));
        ASSERT_TRUE(moved.GetViewMatrix(after));
        double a[3];
        double b[3];
        Apply3(before, c.world, a);
        Apply3(after, c.world, b);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a[i], b[i], 1e-9);
        }
    }
}

TEST(ViewNavigationAxisRotation, NoCommandWithoutAViewOrForAnUnknownAxis) {
    // There are three cameras with no usable view (eye on centre, up along the view, NaN eye) and
    // one good camera. The good camera is used with axis codes 3 and -1, which are refused.
    const LookAtCamera collapsed = Camera(1, 1, 1, 1, 1, 1, 0, 1, 0);
    const LookAtCamera upAlongView = Camera(0, 0, 5, 0, 0, 0, 0, 0, 1);
    const LookAtCamera notFinite = Camera(std::nan(""), 0, 5, 0, 0, 0, 0, 1, 0);
    const LookAtCamera good = Camera(0, 0, 5, 0, 0, 0, 0, 1, 0);
    double m[16] = {42};
    EXPECT_FALSE(MakeAxisRotationCommand(collapsed, 0.1, 0, m));
    EXPECT_FALSE(MakeAxisRotationCommand(upAlongView, 0.1, 1, m));
    EXPECT_FALSE(MakeAxisRotationCommand(notFinite, 0.1, 2, m));
    EXPECT_FALSE(MakeAxisRotationCommand(good, 0.1, 3, m));
    EXPECT_FALSE(MakeAxisRotationCommand(good, 0.1, -1, m));
    // m started as {42, 0, ...}; every refused call must leave it untouched.
    EXPECT_EQ(m[0], 42.0);
}

// NearestAxis returns the index of the largest |component| of eye minus centre, taking the first
// on a tie, and reports its sign through an optional flag. A zero offset gives +x.
TEST(ViewNavigationNearestAxis, FirstLargestComponentWins) {
    struct Case {
        double offset[3];
        int axis;
        bool negative;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0, false}, {{-2, 1, 0}, 0, true},     {{0.5, -0.9, 0.1}, 1, true},
        {{0, 0, 3}, 2, false}, {{0.1, 0.2, -5}, 2, true}, {{1, 1, 0}, 0, false},  // tie: x first
        {{-1, 1, 0}, 0, true},                         // -x and +y tie: -x comes first
        {{0, 2, 2}, 1, false}, {{0, 0, 0}, 0, false},  // no direction: +x
    };
    for (const Case& c : cases) {
        const LookAtCamera camera =
            Camera(10 + c.offset[0], 20 + c.offset[1], 30 + c.offset[2], 10, 20, 30, 0, 1, 0);
        // The flag starts as the opposite of the answer, so a call that never writes it is caught.
        bool negative = !c.negative;
        EXPECT_EQ(NearestAxis(camera, &negative), c.axis)
            << c.offset[0] << " " << c.offset[1] << " " << c.offset[2];
        EXPECT_EQ(negative, c.negative) << c.offset[0] << " " << c.offset[1] << " " << c.offset[2];
        // A null flag must be accepted and give the same axis.
        EXPECT_EQ(NearestAxis(camera, nullptr), c.axis);
    }
}

TEST(ViewNavigationPresets, EyeAndUpOfEveryPresetAtTheSourceDistance) {
    const double origin[3] = {0, 0, 0};
    // The isometric up (-s6, -s6, s23) has unit length, since 1/6 + 1/6 + 4/6 = 1, and is
    // perpendicular to the diagonal.
    const double s6 = std::sqrt(1.0 / 6.0);
    const double s23 = std::sqrt(2.0 / 3.0);
    // i5 = 5/√3 puts the eye 5 units along the diagonal, the source distance.
    const double i5 = 5.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        ViewPreset preset;
        bool reversed;
        LookAtCamera source;
        double eye[3];
        double up[3];
        double tol = 1e-9;
    };
    const LookAtCamera front = Camera(0, 0, 5, 0, 0, 0, 0, 1, 0);
    // AlongY sets the eye on -y when not reversed. Reversing Isometric negates only x and y. The
    // iso tolerance is 1e-3 because the direction is right only to four digits. For NearestAxis
    // the reversal flag leaves the eye on the nearest axis. The up's tie between -x and +y comes
    // out as +y.
    const Case cases[] = {
        {"x", ViewPreset::AlongX, false, front, {5, 0, 0}, {0, 0, 1}},
        {"-x", ViewPreset::AlongX, true, front, {-5, 0, 0}, {0, 0, 1}},
        {"y", ViewPreset::AlongY, false, front, {0, -5, 0}, {0, 0, 1}},
        {"-y", ViewPreset::AlongY, true, front, {0, 5, 0}, {0, 0, 1}},
        {"z", ViewPreset::AlongZ, false, Camera(3, 0, 4, 0, 0, 0, 0, 1, 0), {0, 0, 5}, {0, 1, 0}},
        {"-z", ViewPreset::AlongZ, true, front, {0, 0, -5}, {0, 1, 0}},
        {"iso", ViewPreset::Isometric, false, front, {i5, i5, i5}, {-s6, -s6, s23}, 1e-3},
        {"-iso", ViewPreset::Isometric, true, front, {-i5, -i5, i5}, {s6, s6, s23}, 1e-3},
        // Nearest axis: the up follows the source's up across the viewing axis.
        {"near +y, up z",
         ViewPreset::NearestAxis,
         false,
         Camera(0, 4.8, 1.4, 0, 0, 0, 0.3, 0.1, 0.9),
         {0, 5, 0},
         {0, 0, 1}},
        {"near -x, up -y",
         ViewPreset::NearestAxis,
         false,
         Camera(-4.8, 1.4, 0, 0, 0, 0, 0, -0.8, 0.6),
         {-5, 0, 0},
         {0, -1, 0}},
        {"near +z, tie takes y",
         ViewPreset::NearestAxis,
         false,
         Camera(0, 0, 5, 0, 0, 0, -0.5, 0.5, 0),
         {0, 0, 5},
         {0, 1, 0}},
        {"near +x, up -z",
         ViewPreset::NearestAxis,
         true,
         Camera(5, 0, 0, 0, 0, 0, 0, 0.1, -0.9),
         {5, 0, 0},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookAtCamera result;
        ASSERT_TRUE(MakeViewPreset(c.preset, c.reversed, c.source, origin, result));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(result.center[i], 0.0, 1e-9);
            EXPECT_NEAR(result.eye[i], c.eye[i], c.tol);
            EXPECT_NEAR(result.up[i], c.up[i], c.tol);
        }
    }
}

// For every preset, reversed or not, the scene centre must land on the same view-space point and
// the eye distance must stay the same.
TEST(ViewNavigationPresets, SceneCentreKeepsItsPlaceOnTheScreen) {
    const LookAtCamera source = Camera(3, -2, 4, 1, 0.5, -1, 2.5, 2, 0);
    const double centre[3] = {2, -1, 0.5};
    double before[16];
    ASSERT_TRUE(source.GetViewMatrix(before));
    double p1[3];
    TransformPoint(before, centre[0], centre[1], centre[2], p1);
    for (ViewPreset preset : {ViewPreset::AlongX, ViewPreset::AlongY, ViewPreset::AlongZ,
                              ViewPreset::Isometric, ViewPreset::NearestAxis}) {
        for (bool reversed : {false, true}) {
            // The trace number 2·preset + reversed picks out the failing combination.
            SCOPED_TRACE(static_cast<int>(preset) * 2 + reversed);
            LookAtCamera result;
            ASSERT_TRUE(MakeViewPreset(preset, reversed, source, centre, result));
            double after[16];
            ASSERT_TRUE(result.GetViewMatrix(after));
            double p2[3];
            TransformPoint(after, centre[0], centre[1], centre[2], p2);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p1[i], p2[i], 1e-9);
            }
            EXPECT_NEAR(Distance(result), Distance(source), 1e-9);
        }
    }
}

TEST(ViewNavigationPresets, CentreOnPointKeepsDirectionAndDistance) {
    const LookAtCamera source = Camera(3, -2, 4, 1, 0.5, -1, 2.5, 2, 0);
    const double c[3] = {2, -1, 0.5};
    LookAtCamera result;
    // The centre moves to c and the eye shifts by the same vector.
    ASSERT_TRUE(CenterOnPoint(source, result, c));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(result.center[i], c[i], 1e-9);
        EXPECT_NEAR(result.eye[i] - result.center[i], source.eye[i] - source.center[i], 1e-9);
    }
}

// On failure the result is set to the source camera itself; result starts at (9, 9, 9) to prove it
// is overwritten. KeepPointInView, by contrast, leaves its target as it was.
TEST(ViewNavigationPresets, SourceWithoutAViewGivesItselfBack) {
    const LookAtCamera collapsed = Camera(1, 2, 3, 1, 2, 3, 0, 1, 0);
    const double origin[3] = {0, 0, 0};
    for (ViewPreset preset : {ViewPreset::AlongX, ViewPreset::Isometric, ViewPreset::NearestAxis}) {
        LookAtCamera result = Camera(9, 9, 9, 0, 0, 0, 0, 1, 0);
        EXPECT_FALSE(MakeViewPreset(preset, false, collapsed, origin, result));
        EXPECT_TRUE(result == collapsed);
    }
    LookAtCamera result;
    EXPECT_FALSE(CenterOnPoint(collapsed, result, origin));
    EXPECT_TRUE(result == collapsed);
    LookAtCamera target = Camera(0, 0, 5, 0, 0, 0, 0, 1, 0);
    const LookAtCamera kept = target;
    EXPECT_FALSE(KeepPointInView(collapsed, target, 0, 0, 0));
    EXPECT_TRUE(target == kept);
}

// step = delta · 0.001 · box diagonal / eye distance. For the notch, 120 · 0.001 · 2√3 / 5 ≈
// 0.0831. A zero-size, inverted, NaN or overflowing box gives 0, and so does an eye on the centre.
TEST(ViewNavigationWheel, StepIsDeltaTimesKTimesDiagonalOverDistance) {
    const LookAtCamera camera = Camera(0, 0, 5, 0, 0, 0, 0, 1, 0);
    const float cube[6] = {-1, 1, -1, 1, -1, 1};
    const float flat[6] = {2, 2, 3, 3, 4, 4};
    const float none[6] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float broken[6] = {nan, 1, -1, 1, -1, 1};
    const float huge[6] = {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX};
    struct Case {
        const char* name;
        const float* box;
        LookAtCamera camera;
        int delta;
        double step;
    };
    const double diagonal = 2 * std::sqrt(3.0);
    const Case cases[] = {
        {"notch", cube, camera, 120, 120 * 0.001 * diagonal / 5},
        {"back", cube, camera, -240, -240 * 0.001 * diagonal / 5},
        {"twice as far", cube, Camera(0, 0, 10, 0, 0, 0, 0, 1, 0), 120, 120 * 0.001 * diagonal / 10},
        {"zero-size box", flat, camera, 120, 0},
        {"no box", none, camera, 120, 0},
        {"box not finite", broken, camera, 120, 0},
        {"box too large", huge, Camera(0, 0, 1e-300, 0, 0, 0, 0, 1, 0), 120, 0},
        {"eye on centre", cube, Camera(0, 0, 0, 0, 0, 0, 0, 1, 0), 120, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WheelZoomDistance(c.camera, c.box, c.delta, 0.001), c.step, 1e-12) << c.name;
    }
}

TEST(ViewNavigationApply, CommandsMoveTheCameraOrLeaveItWhole) {
    const LookAtCamera start = Camera(0, 0, 5, 0, 0, 0, 0, 1, 0);
    double m[16];

    // Scale 2: eye twice as close, centre kept.
    LookAtCamera camera = start;
    MakeUniformScaleMatrix(2, m);
    ASSERT_TRUE(ApplyCameraMatrix(camera, m, nullptr));
    ExpectSameCamera(camera, Camera(0, 0, 2.5, 0, 0, 0, 0, 1, 0), kTol);

    // A pan of 0.1 eye distances to the right moves the camera half a unit to the left.
    camera = start;
    MakeXYTranslationMatrix(0.1, 0, m);
    ASSERT_TRUE(ApplyCameraMatrix(camera, m, nullptr));
    ExpectSameCamera(camera, Camera(-0.5, 0, 5, -0.5, 0, 0, 0, 1, 0), kTol);

    // About a pivot, the pivot keeps its place on the screen while the view turns.
    camera = start;
    AxisAngleRotationMatrix(0, 1, 0, 0.4, m);
    const double pivot[3] = {1, 0, 0};
    // With a pivot, the pivot keeps its view-space position. The eye must still have left the z
    // axis, so the view really turned.
    ASSERT_TRUE(ApplyCameraMatrix(camera, m, pivot));
    double before[16];
    double after[16];
    ASSERT_TRUE(start.GetViewMatrix(before));
    ASSERT_TRUE(camera.GetViewMatrix(after));
    double a[3];
    double b[3];
    TransformPoint(before, 1, 0, 0, a);
    TransformPoint(after, 1, 0, 0, b);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], kTol);
    }
    EXPECT_GT(std::fabs(camera.eye[0]), 0.1);

    // Failures keep every value of the camera.
    struct Bad {
        const char* name;
        LookAtCamera camera;
        double scale;
    };
    const Bad bad[] = {
        {"scale 0", start, 0.0},
        {"scale not finite", start, std::numeric_limits<double>::infinity()},
        {"scale NaN", start, std::nan("")},
        {"eye on centre", Camera(1, 1, 1, 1, 1, 1, 0, 1, 0), 2.0},
        {"camera NaN", Camera(0, 0, std::nan(""), 0, 0, 0, 0, 1, 0), 2.0},
    };
    // Each bad scale or camera must return false and leave the camera byte for byte as it was.
    for (const Bad& c : bad) {
        LookAtCamera kept = c.camera;
        MakeUniformScaleMatrix(c.scale, m);
        EXPECT_FALSE(ApplyCameraMatrix(kept, m, nullptr)) << c.name;
        EXPECT_EQ(std::memcmp(&kept, &c.camera, sizeof kept), 0) << c.name;
    }
}
