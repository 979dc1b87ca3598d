// The OpenVR output ("-HTC"): starts the runtime, renders each eye into a framebuffer of its
// own, keeps the tracked-device poses and the eye matrices, reports the hand controllers and
// submits each eye's picture to the compositor. Its operations are the eight functions the
// program exports under plain C names (they are in the executable's dynamic symbol table).
// Everything runs on the UI thread with the view's OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>

#include "FloatMatrix.h"
#include "OpenVRApi.h"

extern "C" {
// Per-eye render size, width in the low 32 bits and height in the high ones; 0 on failure
// (after a message box).
uint64_t OpenVR_Init();
int OpenVR_StartFrame(int eye);
int OpenVR_EndFrame(int eye);
void OpenVR_UpdateHMDMatrixPose();
// 16 doubles, column-major; the same buffer on every call, overwritten by the next one.
double* OpenVR_GetEyeProjectionMatrix(int eye);
double* OpenVR_GetHmdInverseMatrix(int eye);
// Up to 15 controllers: device indices, poses (16 doubles each), packet numbers, pressed and
// touched button masks, five axes each. Returns the count, or -1 when another process has
// the input focus (nothing written).
int OpenVR_GetControlerMatrix(uint32_t* indices, double* matrices, uint32_t* packetNumbers, uint64_t* pressed,
                              uint64_t* touched, float* axisX, float* axisY);
int VRredraw();
}

namespace openvr {

struct EyeFramebuffer {
    GLuint depthRenderbuffer = 0;
    GLuint colorTexture = 0;
    GLuint framebuffer = 0;
};

struct OpenVRState {
    vr::IVRSystem* system = nullptr;
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    EyeFramebuffer leftEye;
    EyeFramebuffer rightEye;
    vr::TrackedDevicePose_t poses[vr::k_unMaxTrackedDeviceCount] = {};
    FloatMatrix4 deviceMatrices[vr::k_unMaxTrackedDeviceCount];
    FloatMatrix4 hmdMatrix;
    FloatMatrix4 eyeToHeadInverse[2];
    FloatMatrix4 eyeProjection[2];
    GLint savedViewport[4] = {};
    double projectionResult[16] = {};
    double hmdInverseResult[16] = {};
    // The framebuffer that stands for the window: the one bound when the frame (or the
    // start-up) began.
    GLuint windowFramebuffer = 0;
};

OpenVRState& State();

// The runtime library the main frame loaded (never unloaded); null forgets it.
void SetRuntimeLibrary(void* library);
// Where the framebuffer entry points come from (null: the current Qt context); tests take
// them away.
using ProcGetter = std::function<void*(const char*)>;
void SetProcGetter(ProcGetter getter);
// Back to "not running" (tests).
void Reset();

// Row-major 3 x 4 to a column-major 4 x 4 with the bottom row (0, 0, 0, 1).
FloatMatrix4 Matrix34ToFloatMatrix4(const vr::HmdMatrix34_t& m);
// eyeProjection x eyeToHeadInverse x hmdMatrix of eye 0 or 1; the identity otherwise.
FloatMatrix4 GetEyeViewProjection(int eye);

}  // namespace openvr
