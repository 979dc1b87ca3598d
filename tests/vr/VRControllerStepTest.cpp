#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Matrix4.h"
#include "VRControllerStep.h"

namespace {

using vrcontrol::ControllerReport;

ControllerReport Controller(uint32_t device, double x, double y, double z, uint64_t pressed = 0) {
    ControllerReport r;
    r.deviceIndex = device;
    IdentityMatrix4(r.pose);
    r.pose[12] = x;
    r.pose[13] = y;
    r.pose[14] = z;
    r.pressed = pressed;
    return r;
}

constexpr uint64_t kMenu = 1ull << 1, kGrip = 1ull << 2, kTouchpad = 1ull << 32;

TEST(VRControllerStepTest, ButtonsAndAxesMakeTheFrameMotion) {
    int slots[2] = {-1, -1};
    vrcontrol::ControllerMemory memory(slots);
    // Trigger: nothing at exactly 0.01; 0.5 moves 0.015 along the controller's z axis,
    // negated for the second slot. Both triggers add up.
    ControllerReport first = Controller(4, 0, 0, 0);
    ControllerReport second = Controller(9, 1, 0, 0);
    first.axisX[1] = 0.01f;
    auto f = vrcontrol::Accumulate(&first, 1, memory);
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(slots[0], 4);
    first.axisX[1] = 0.5f;
    f = vrcontrol::Accumulate(&first, 1, memory);
    EXPECT_TRUE(f.changed);
    EXPECT_NEAR(f.t[2], 0.015, 1e-9);
    second.axisX[1] = 0.5f;
    second.pose[10] = 1;
    const ControllerReport both[] = {first, second};
    f = vrcontrol::Accumulate(both, 2, memory);
    EXPECT_EQ(slots[1], 9);
    EXPECT_NEAR(f.t[2], 0.0, 1e-9);

    // Touchpad: 1.1 to the power of axis 0 y, about the controller's position.
    const struct {
        float y;
        double scale;
    } pads[] = {{1.0f, 1.1}, {-1.0f, 1 / 1.1}, {0.0f, 1.0}};
    for (const auto& pad : pads) {
        ControllerReport c = Controller(4, 0.3, 0.2, 0.1, kTouchpad);
        c.axisY[0] = pad.y;
        f = vrcontrol::Accumulate(&c, 1, memory);
        EXPECT_TRUE(f.changed);
        EXPECT_NEAR(f.s, pad.scale, 1e-6);
        EXPECT_DOUBLE_EQ(f.p[0], 0.3);
        EXPECT_DOUBLE_EQ(f.p[2], 0.1);
    }

    // Grip: the motion since the slot's last report; a still controller gives the identity.
    ControllerReport grip = Controller(4, 0.3, 0.2, 0.1, kGrip);
    f = vrcontrol::Accumulate(&grip, 1, memory);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(f.R[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-12);
    grip.pose[12] += 0.1;
    f = vrcontrol::Accumulate(&grip, 1, memory);
    EXPECT_NEAR(f.R[12], 0.1, 1e-12);

    // Menu: the slot's clip flag. A third controller finds no slot and does nothing.
    ControllerReport menu = Controller(9, 0, 0, 0, kMenu);
    ControllerReport third = Controller(12, 0, 0, 0, kTouchpad);
    third.axisY[0] = 1;
    const ControllerReport last[] = {menu, third};
    f = vrcontrol::Accumulate(last, 2, memory);
    EXPECT_TRUE(f.clip[1]);
    EXPECT_FALSE(f.clip[0]);
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(slots[0], 4);
    EXPECT_EQ(slots[1], 9);
}

TEST(VRControllerStepTest, TheFirstGripJumpsByTheWholePoseSinceTheStart) {
    // A slot's previous pose starts as the identity, so the first grip moves the scene by the
    // controller's whole pose.
    int slots[2] = {-1, -1};
    vrcontrol::ControllerMemory memory(slots);
    const ControllerReport grip = Controller(3, 0.4, 1.2, -0.3, kGrip);
    const auto f = vrcontrol::Accumulate(&grip, 1, memory);
    EXPECT_DOUBLE_EQ(f.R[12], 0.4);
    EXPECT_DOUBLE_EQ(f.R[13], 1.2);
}

TEST(VRControllerStepTest, CameraSeesTheSceneMovedInDrawingSpace) {
    const double viewSize = 0.3;  // drawing scale g = 5
    const double g = 5.0 * viewSize / 0.3;
    auto camera = [] {
        LookAtCamera c;
        c.eye[0] = 1;
        c.eye[1] = 2;
        c.eye[2] = 5;
        c.center[0] = 1;
        c.center[1] = 2;
        c.center[2] = 3;
        return c;
    };
    // No motion: the camera is written back as it was.
    vrcontrol::FrameControls still;
    LookAtCamera c = camera();
    ASSERT_TRUE(vrcontrol::MoveCamera(c, still, viewSize));
    EXPECT_TRUE(c == camera());

    // The scene dragged 0.1 along x in drawing space: the camera goes the other way by 0.1 / g
    // eye distances (view space counts in eye distances, here 2).
    vrcontrol::FrameControls drag;
    drag.R[12] = 0.1;
    c = camera();
    ASSERT_TRUE(vrcontrol::MoveCamera(c, drag, viewSize));
    EXPECT_NEAR(c.center[0], 1 - 2 * 0.1 / g, 1e-12);
    EXPECT_NEAR(c.eye[0], 1 - 2 * 0.1 / g, 1e-12);
    EXPECT_NEAR(c.eye[2] - c.center[2], 2.0, 1e-12);

    // Scaled by 1.1 about the drawing origin: the eye distance shrinks by 1.1 and the centre
    // moves towards the drawing origin.
    vrcontrol::FrameControls scale;
    scale.s = 1.1;
    c = camera();
    ASSERT_TRUE(vrcontrol::MoveCamera(c, scale, viewSize));
    const double d = std::sqrt(std::pow(c.eye[0] - c.center[0], 2) + std::pow(c.eye[1] - c.center[1], 2) +
                               std::pow(c.eye[2] - c.center[2], 2));
    EXPECT_NEAR(d, 2.0 / 1.1, 1e-12);
    EXPECT_NEAR(c.up[1], 1.0, 1e-12);

    // No camera frame: untouched.
    LookAtCamera flat;
    std::memcpy(flat.eye, flat.center, sizeof flat.eye);
    const LookAtCamera before = flat;
    EXPECT_FALSE(vrcontrol::MoveCamera(flat, drag, viewSize));
    EXPECT_TRUE(flat == before);
}

}  // namespace
