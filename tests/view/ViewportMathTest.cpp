/*
 * Checks the pure viewport helpers against tables of expected values: the pixel rectangle and
 * projection bounds of a field, the button mode after a slow frame, the eye and spectator
 * viewports of an OpenVR window with their pass counts, and the clamping of a window size. Each
 * test walks its table and compares every returned member, so a failure names its case by trace or
 * message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ViewportMath.h"

using namespace viewmath;

namespace {

// One field's inputs (window size, four fractional edges, projection parameters) and the rectangle
// and projection bounds expected back.
struct ViewportCase {
    const char* what;
    int width, height;
    float fraction[4];
    ProjectionParams params;
    int left, bottom, right, top;
    double xmin, xmax, ymin, ymax;
};

// In the odd-width case 0.5 × 801 = 400.5 truncates to a left edge of 400, leaving 401 columns;
// with mode 0, x spans ±1 and y spans ±600/401.
const ViewportCase kCases[] = {
    // Single-precision products truncated: 1000 x 0.7f is 700 in float (699.99... in double).
    {"float truncation", 1000, 1000, {0.0f, 0.0f, 0.7f, 0.7f}, {0, 1, 1.0}, 0, 0, 700, 700, -1, 1, -1, 1},
    {"right half of an odd width",
     801,
     600,
     {0.5f, 0.0f, 1.0f, 1.0f},
     {0, 1, 1.0},
     400,
     0,
     801,
     600,
     -1,
     1,
     -600.0 / 401,
     600.0 / 401},
    {"shorter side, landscape",
     400,
     300,
     {0, 0, 1, 1},
     {2, 1, 1.0},
     0,
     0,
     400,
     300,
     -4.0 / 3,
     4.0 / 3,
     -1,
     1},
    {"shorter side, portrait", 300, 400, {0, 0, 1, 1}, {2, 1, 1.0}, 0, 0, 300, 400, -1, 1, -4.0 / 3, 4.0 / 3},
    {"vertical half size", 400, 200, {0, 0, 1, 1}, {1, 1, 0.5}, 0, 0, 400, 200, -1, 1, -0.5, 0.5},
    {"orthographic window is five times larger",
     800,
     400,
     {0, 0, 1, 1},
     {0, 0, 1.0},
     0,
     0,
     800,
     400,
     -5,
     5,
     -2.5,
     2.5},
    {"unknown aspect mode acts as 0", 200, 100, {0, 0, 1, 1}, {7, 1, 2.0}, 0, 0, 200, 100, -2, 2, -1, 1},
    // A collapsed field keeps finite bounds (as if one pixel across).
    {"zero width", 500, 100, {0.5f, 0.0f, 0.5f, 1.0f}, {0, 1, 1.0}, 250, 0, 250, 100, -1, 1, -100, 100},
    {"zero height", 100, 500, {0.0f, 0.5f, 1.0f, 0.5f}, {2, 1, 1.0}, 0, 250, 100, 250, -100, 100, -1, 1},
};

}  // namespace

// Exact equality is intended: the expected bounds are the same quotients the helper computes, so
// only rounding identical to it passes.
TEST(FieldViewport, Cases) {
    for (const ViewportCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const ViewportRecord vp = FieldViewport(c.width, c.height, c.fraction, c.params);
        EXPECT_EQ(vp.left, c.left);
        EXPECT_EQ(vp.bottom, c.bottom);
        EXPECT_EQ(vp.right, c.right);
        EXPECT_EQ(vp.top, c.top);
        EXPECT_DOUBLE_EQ(vp.xmin, c.xmin);
        EXPECT_DOUBLE_EQ(vp.xmax, c.xmax);
        EXPECT_DOUBLE_EQ(vp.ymin, c.ymin);
        EXPECT_DOUBLE_EQ(vp.ymax, c.ymax);
        EXPECT_TRUE(std::isfinite(vp.xmax) && std::isfinite(vp.ymax));
    }
}

// Mode 0 turns into 1 only past 300 ms and only for an unexempt frame; modes 1 and 2 come back
// unchanged here even at 5000 ms.
TEST(SlowFrameRule, OnlyOpenGLButtonsOfUnexemptFramesAbove300Ms) {
    struct Case {
        int mode;
        bool exempt;
        uint32_t ms;
        int expected;
    } const cases[] = {
        {0, false, 301, 1}, {0, false, 300, 0}, {0, true, 301, 0}, {1, false, 5000, 1}, {2, false, 5000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonModeAfterFrame(c.mode, c.exempt, c.ms), c.expected)
            << "mode " << c.mode << " exempt " << c.exempt << " " << c.ms << " ms";
    }
}

// The 961 columns split 480 and 481; a spectator takes the top 271 of 541 rows, leaving the eyes
// 270.
TEST(OpenVRWindowViewport, HalvesWithAndWithoutSpectator) {
    struct Case {
        int pass;
        bool spectator;
        PixelRect expected;
    } const cases[] = {
        {0, false, {0, 0, 480, 541}},  {1, false, {480, 0, 481, 541}}, {0, true, {0, 0, 480, 270}},
        {1, true, {480, 0, 481, 270}}, {2, true, {0, 270, 961, 271}},
    };
    for (const Case& c : cases) {
        const PixelRect r = OpenVRWindowViewport(961, 541, c.pass, c.spectator);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
    EXPECT_EQ(PassCount(false, true), 1);
    EXPECT_EQ(PassCount(true, false), 2);
    EXPECT_EQ(PassCount(true, true), 3);
}

// Sizes above the screen shrink to it, and sizes below one grow to one.
TEST(ClampWindowSize, KeepsTheSceneWindowOnTheScreen) {
    EXPECT_EQ(ClampWindowSize(715, 507, 1280, 1000), std::make_pair(715, 507));
    EXPECT_EQ(ClampWindowSize(4000, 3000, 1280, 1000), std::make_pair(1280, 1000));
    EXPECT_EQ(ClampWindowSize(-20, 0, 1280, 1000), std::make_pair(1, 1));
}
