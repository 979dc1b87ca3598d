// Shared helpers of the navigation tests: a controller that releases itself, cameras compared
// to rounding, and one orthographic field set-up whose pixel-to-world mapping is easy to read.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "MouseCamera.h"
#include "MouseOperation.h"

struct ReleaseController {
    void operator()(MouseOperation* c) const { c->Release(); }
};
using ControllerPtr = std::unique_ptr<MouseOperation, ReleaseController>;

inline ControllerPtr MakeController() {
    MouseOperation* raw = nullptr;
    EXPECT_EQ(CreateMouseOperation(kMouseOperationClassName, &raw, kMouseOperationVersion), 0);
    return ControllerPtr(raw);
}

inline MouseCamera MakeCamera(double ex, double ey, double ez, double cx = 0, double cy = 0, double cz = 0,
                              double ux = 0, double uy = 1, double uz = 0) {
    MouseCamera c;
    const double v[9] = {ex, ey, ez, cx, cy, cz, ux, uy, uz};
    std::memcpy(c.eye, v, sizeof v);
    return c;
}

inline bool SameBytes(const MouseCamera& a, const MouseCamera& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr double kTol = 1e-9;

#define EXPECT_VEC3_NEAR(v, x, y, z, tol) \
    do {                                  \
        EXPECT_NEAR((v)[0], (x), (tol));  \
        EXPECT_NEAR((v)[1], (y), (tol));  \
        EXPECT_NEAR((v)[2], (z), (tol));  \
    } while (0)

// glOrtho(-5, 5, -2.5, 2.5, -100, 100) on an 800 x 400 viewport at (0, 0): with the camera
// eye (0, 0, 1), centre (0, 0, 0) the view matrix is the identity, one world unit is 80 pixels,
// pixel (400, 200) is the origin and window depth 0.5 is z = 0.
struct OrthoField {
    double projection[16] = {0.2, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, -0.01, 0, 0, 0, 0, 1};
    int viewport[4] = {0, 0, 800, 400};
    MouseCamera camera = MakeCamera(0, 0, 1);
};
