#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "PolygonClip.h"
#include "ProxyGeometry.h"

namespace {

const float kBox[6] = {-1, 1, -1, 1, -1, 1};

// glOrtho(-2, 2, -2, 2, -10, 10) with an identity model-view: the viewer looks along -z, and
// window depth w lies at z = 10 - 20 w.
ProxyView OrthoView(int width, int height) {
    ProxyView view{};
    for (int i = 0; i < 16; ++i) {
        view.modelview[i] = view.projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
    view.projection[0] = 0.5;
    view.projection[5] = 0.5;
    view.projection[10] = -0.1;
    view.viewport[0] = 0;
    view.viewport[1] = 0;
    view.viewport[2] = width;
    view.viewport[3] = height;
    return view;
}

void Mvp(const ProxyView& view, float mvp[16]) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                s += view.projection[4 * k + r] * view.modelview[4 * c + k];
            }
            mvp[4 * c + r] = static_cast<float>(s);
        }
    }
}

ProxyPolygons Build(const ProxyView& view, double depth, bool clip = true) {
    float mvp[16];
    Mvp(view, mvp);
    ProxyPolygons out;
    BuildProxyPolygons(kBox, mvp, clip ? PlaneClipCallback(&ClipProxyPolygon) : PlaneClipCallback(), depth,
                       view, out);
    return out;
}

double MaxZ(const ProxyPolygons& p, int polygon) {
    double z = -1e300;
    for (int i = 0; i < p.counts[polygon]; ++i) {
        z = std::max(z, p.z[polygon][i]);
    }
    return z;
}

}  // namespace

TEST(ProxyGeometry, WithoutClippingTheSixFacesAreTheBoxCornersInOrder) {
    const ProxyPolygons p = Build(OrthoView(200, 200), 0.5, false);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(p.counts[f], 4) << f;
    }
    EXPECT_EQ(p.counts[6], 0);
    // Face 0 (y = ymin) is corners 0, 4, 5, 1; face 5 (z = zmax) corners 7, 6, 5, 4.
    const double face0[4][3] = {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}};
    const double face5[4][3] = {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.x[0][i], face0[i][0]);
        EXPECT_EQ(p.y[0][i], face0[i][1]);
        EXPECT_EQ(p.z[0][i], face0[i][2]);
        EXPECT_EQ(p.x[5][i], face5[i][0]);
        EXPECT_EQ(p.y[5][i], face5[i][1]);
        EXPECT_EQ(p.z[5][i], face5[i][2]);
    }
}

// The plane through the middle (z = 0): the half nearer the viewer goes, and the cap is the
// box's xy rectangle at z = 0 turned to face away from the viewer (drawn in the entry pass).
TEST(ProxyGeometry, PlaneThroughTheMiddleCutsTheFrontHalfAndCapsIt) {
    const ProxyPolygons p = Build(OrthoView(200, 200), 0.5);
    EXPECT_EQ(p.counts[5], 0);  // z = zmax lies wholly in front
    EXPECT_EQ(p.counts[4], 4);
    for (int f : {0, 1, 2, 3}) {
        EXPECT_GE(p.counts[f], 4) << f;
        EXPECT_NEAR(MaxZ(p, f), 0.0, 1e-6) << f;
    }
    ASSERT_EQ(p.counts[6], 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.z[6][i], 0.0, 1e-6);
        EXPECT_EQ(std::fabs(p.x[6][i]), 1.0);
        EXPECT_EQ(std::fabs(p.y[6][i]), 1.0);
    }
    const double e1[2] = {p.x[6][1] - p.x[6][0], p.y[6][1] - p.y[6][0]};
    const double e2[2] = {p.x[6][2] - p.x[6][0], p.y[6][2] - p.y[6][0]};
    EXPECT_LT(e1[0] * e2[1] - e1[1] * e2[0], 0.0) << "the cap's normal points away from the viewer";
}

TEST(ProxyGeometry, PlaneOutsideTheBoxLeavesNoCap) {
    const struct {
        const char* name;
        double depth;
        int faceCount;
    } cases[] = {
        {"in front of the box (z = 9)", 0.05, 4},
        {"behind the box (z = -9)", 0.95, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProxyPolygons p = Build(OrthoView(200, 200), c.depth);
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(p.counts[f], c.faceCount) << f;
        }
        EXPECT_EQ(p.counts[6], 0);
    }
}

// In a viewport 60 pixels or less across one side, points inset 30 pixels from the corners
// would meet or pass each other and turn the plane round or leave it without a normal: the
// cut must be the same as in a wide viewport.
TEST(ProxyGeometry, NarrowViewportsCutLikeWideOnes) {
    const int sizes[][2] = {{200, 200}, {40, 200}, {200, 40}, {60, 200}, {30, 30}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        const ProxyPolygons p = Build(OrthoView(size[0], size[1]), 0.5);
        EXPECT_EQ(p.counts[5], 0);
        EXPECT_EQ(p.counts[4], 4);
        ASSERT_EQ(p.counts[6], 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(p.z[6][i], 0.0, 1e-6);
        }
    }
}

// When the plane cannot be placed the box is drawn whole rather than cut at a plane made of
// undefined points.
TEST(ProxyGeometry, PlaneThatCannotBePlacedLeavesTheBoxWhole) {
    ProxyView singular = OrthoView(200, 200);
    for (double& m : singular.modelview) {
        m = 0.0;
    }
    ProxyView empty = OrthoView(0, 200);
    const struct {
        const char* name;
        ProxyView view;
        double depth;
    } cases[] = {
        {"singular model-view", singular, 0.5},
        {"empty viewport", empty, 0.5},
        {"depth not a number", OrthoView(200, 200), std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ProxyPolygons p;
        BuildProxyPolygons(kBox, mvp, &ClipProxyPolygon, c.depth, c.view, p);
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(p.counts[f], 4) << f;
        }
        EXPECT_EQ(p.counts[6], 0);
    }
}

TEST(ProxyGeometry, UnprojectionMatchesTheProjection) {
    const ProxyView view = OrthoView(200, 100);
    double p[3];
    ASSERT_TRUE(UnProjectWindowPoint(150, 25, 0.25, view.modelview, view.projection, view.viewport, p));
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_NEAR(p[1], -1.0, 1e-12);
    EXPECT_NEAR(p[2], 5.0, 1e-12);
}

// The window rectangle the ray caster limits itself to: the projected corners with a pixel's
// margin, cut to the viewport; no rectangle when a corner is at or behind the eye.
TEST(ProjectedBoxRect, BoundsTheProjectedBox) {
    // Column-major: an orthographic scale s with offset (tx, ty), and a perspective that
    // divides by the distance in front of an eye at z = -tz looking along -z.
    auto ortho = [](float s, float tx, float ty) {
        return std::vector<float>{s, 0, 0, 0, 0, s, 0, 0, 0, 0, -0.1f, 0, tx, ty, 0, 1};
    };
    auto perspective = [](float tz) {
        return std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, tz, -tz};
    };
    const float unitBox[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
    const float nearBox[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -1.0f, 3.0f};  // reaches behind the eye
    const float nanBox[6] = {NAN, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
    const struct {
        const char* name;
        const float* bounds;
        std::vector<float> mvp;
        std::array<int, 4> viewport;
        bool bounded;
        std::array<int, 4> rect;
    } cases[] = {
        // Corners at window 25 and 75: one pixel more on each side.
        {"centred", unitBox, ortho(1, 0, 0), {0, 0, 100, 100}, true, {24, 24, 52, 52}},
        {"viewport offset", unitBox, ortho(1, 0, 0), {10, 20, 100, 100}, true, {34, 44, 52, 52}},
        // Corners at 12.4 and 37.6 (x), 37.4 and 62.6 (y): floor and ceil, then the margin.
        {"fractional", unitBox, ortho(0.504f, -0.5f, 0), {0, 0, 100, 100}, true, {11, 36, 28, 28}},
        {"cut at the right edge", unitBox, ortho(1, 0.8f, 0), {0, 0, 100, 100}, true, {64, 24, 36, 52}},
        {"beyond the left edge", unitBox, ortho(1, -3, 0), {0, 0, 100, 100}, true, {0, 24, 0, 52}},
        {"larger than the viewport", unitBox, ortho(10, 0, 0), {0, 0, 100, 100}, true, {0, 0, 100, 100}},
        {"in front of the eye", unitBox, perspective(-2), {0, 0, 100, 100}, true, {32, 32, 36, 36}},
        {"eye inside the box", unitBox, perspective(0), {0, 0, 100, 100}, false, {}},
        {"a corner behind the eye", nearBox, perspective(-2), {0, 0, 100, 100}, false, {}},
        {"not a number", nanBox, ortho(1, 0, 0), {0, 0, 100, 100}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int rect[4] = {-7, -7, -7, -7};
        ASSERT_EQ(ProjectedBoxRect(c.bounds, c.mvp.data(), c.viewport.data(), rect), c.bounded);
        if (c.bounded) {
            EXPECT_EQ((std::array<int, 4>{rect[0], rect[1], rect[2], rect[3]}), c.rect);
        }
    }
}
