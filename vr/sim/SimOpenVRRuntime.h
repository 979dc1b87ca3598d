// Test hooks of the simulated OpenVR runtime ("libopenvr_api.so"), besides the runtime entry
// points of OpenVRApi.h. A test that loads the library from the same path the program uses
// gets the same instance and looks these up by name. The simulation never blocks.
//
// Its headset: eye buffers of 120 x 100 pixels; asymmetric eye frusta (left eye: tangents
// left 1.2, right 0.8, down 1.0, up 1.0; the right eye mirrored); eye-to-head transforms
// moving each eye 0.032 to its side and 0.015 forward; a head standing at (0.1, 1.5, 0.2),
// turned 20 degrees about y. No controllers until a test adds them.
#pragma once

#include <cstdint>

extern "C" {

// Back to the start: no error, compositor present, focus here, the default head, no controllers,
// an empty call log.
void simvr_Reset();
// The error VR_InitInternal reports from now on (0: none).
void simvr_SetInitError(int error);
// Whether the compositor interface is handed out.
void simvr_SetCompositorAvailable(bool available);
void simvr_SetFocusCapturedElsewhere(bool captured);
// Device index (1..15) of the given class (2: controller) with a pose (row-major 3 x 4), its
// pressed-button mask and its five axes; valid says whether the pose is valid.
void simvr_SetDevice(uint32_t index, int deviceClass, bool valid, const float pose34[12], uint64_t pressed,
                     const float axisX[5], const float axisY[5]);
void simvr_RemoveDevice(uint32_t index);
void simvr_SetHeadPose(const float pose34[12], bool valid);
// One line per runtime call with the values that matter ("Submit 0 7"), in order.
const char* simvr_CallLog();
// The texture name submitted last for the eye (0 before any).
unsigned simvr_LastSubmittedTexture(int eye);
// The row-major projection the runtime gives for the eye and the eye-to-head transform.
void simvr_EyeMatrices(int eye, float nearZ, float farZ, float projection[16], float eyeToHead[12]);
// The default head pose (row-major 3 x 4).
void simvr_DefaultHeadPose(float pose34[12]);
}
