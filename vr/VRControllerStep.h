// What the hand controllers do to the scene in OpenVR mode, once per frame: the trigger flies
// the scene along the controller, the touchpad scales it about the controller, the grip drags
// and turns it with the controller's motion, the application-menu button cuts it with a plane
// fixed to the controller. Matrices are 4 x 4 doubles in OpenGL order.
#pragma once

#include <cstdint>

#include "LookAtCamera.h"

namespace vrcontrol {

// One controller as the OpenVR output reports it.
struct ControllerReport {
    uint32_t deviceIndex = 0;
    double pose[16] = {};
    uint64_t pressed = 0;
    float axisX[5] = {};
    float axisY[5] = {};
};

// The frame's controller state and accumulated scene motion.
struct FrameControls {
    double pose[2][16];  // pose of each slot's controller, identity when not reported
    bool clip[2] = {false, false};
    double t[3] = {0, 0, 0};
    double s = 1.0;
    double p[3] = {0, 0, 0};
    double R[16];
    bool changed = false;
    FrameControls();
};

// Controller slots and previous poses, kept for the whole run.
struct ControllerMemory {
    int* slotDevices;        // two device indices, -1 when free
    double previous[2][16];  // each slot's pose in the last frame it was reported
    ControllerMemory(int* slotStorage);
};

// Folds this frame's reports (in report order) into a fresh FrameControls. A controller that
// finds no slot is ignored.
FrameControls Accumulate(const ControllerReport* reports, int count, ControllerMemory& memory);

// Moves a field camera so that the scene is seen moved by the frame's motion in drawing space
// (viewSize: the view's half size, which sets the drawing scale). Returns false and leaves the
// camera alone when it has no frame (eye on the centre, or up along the viewing direction).
bool MoveCamera(LookAtCamera& camera, const FrameControls& controls, double viewSize);

}  // namespace vrcontrol
