// The Oculus Rift output ("-OCULUS"): the runtime session, the per-eye render targets, the
// mirror image in the desktop window, the per-frame eye poses, the per-eye projection and the
// frame submission. The runtime is a shared library loaded at run time from the executable's
// folder only; every OpenGL entry point beyond 1.1 comes from the output's own function
// context (GLFunctionContext). Everything runs on the UI thread with the view's context
// current.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <string>

#include "GLFunctionContext.h"
#include "OculusApi.h"

namespace oculus {

// File name of the runtime library.
extern const char* const kRuntimeLibraryName;

// The runtime's entry points, resolved from the loaded library.
struct Runtime {
    ovr_Initialize_t Initialize = nullptr;
    ovr_Create_t Create = nullptr;
    ovr_GetHmdDesc_t GetHmdDesc = nullptr;
    ovr_GetFovTextureSize_t GetFovTextureSize = nullptr;
    ovr_CreateTextureSwapChainGL_t CreateTextureSwapChainGL = nullptr;
    ovr_GetTextureSwapChainLength_t GetTextureSwapChainLength = nullptr;
    ovr_GetTextureSwapChainBufferGL_t GetTextureSwapChainBufferGL = nullptr;
    ovr_GetTextureSwapChainCurrentIndex_t GetTextureSwapChainCurrentIndex = nullptr;
    ovr_CommitTextureSwapChain_t CommitTextureSwapChain = nullptr;
    ovr_CreateMirrorTextureGL_t CreateMirrorTextureGL = nullptr;
    ovr_GetMirrorTextureBufferGL_t GetMirrorTextureBufferGL = nullptr;
    ovr_SetTrackingOriginType_t SetTrackingOriginType = nullptr;
    ovr_GetRenderDesc_t GetRenderDesc = nullptr;
    ovr_GetEyePoses_t GetEyePoses = nullptr;
    ovr_SubmitFrame_t SubmitFrame = nullptr;
    ovr_GetSessionStatus_t GetSessionStatus = nullptr;
    ovr_RecenterTrackingOrigin_t RecenterTrackingOrigin = nullptr;
};

class EyeDepthBuffer {
public:
    // 32-bit float depth when the function context reports "GL_ARB_depth_buffer_float",
    // else 24-bit integer depth.
    explicit EyeDepthBuffer(ovrSizei size);
    GLuint texture = 0;
};

class EyeColorBuffer {
public:
    // A displayable buffer gets a swap chain from the runtime (none when the runtime refuses,
    // and then no texture); another gets one texture of its own, filled from data (may be null).
    EyeColorBuffer(ovrSession session, bool renderTarget, bool displayable, ovrSizei size, int mipLevels,
                   const unsigned char* data, int sampleCount);
    // The chain's current texture (or the own one) and depth into the buffer's framebuffer,
    // bound; viewport to the whole buffer; colour and depth cleared; sRGB writes on.
    void BindAndClear(const EyeDepthBuffer& depth);
    // Detaches the textures and hands the chain's image to the runtime. The framebuffer stays bound.
    void Unbind();
    GLuint CurrentTexture() const;

    ovrSession session = nullptr;
    ovrTextureSwapChain chain = nullptr;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

// The process-wide state, zero at start.
struct OculusState {
    ovrSession session = nullptr;
    ovrGraphicsLuid luid{};
    ovrHmdDesc hmdDesc{};
    long long frameIndex = 0;
    double sensorSampleTime = 0.0;
    ovrPosef eyeRenderPose[2]{};
    ovrVector3f hmdToEyeOffset[2]{};
    std::unique_ptr<EyeColorBuffer> eyeColor[2];
    std::unique_ptr<EyeDepthBuffer> eyeDepth[2];
    ovrMirrorTexture mirrorTexture = nullptr;
    GLuint mirrorFramebuffer = 0;
    int mirrorWidth = 0;
    int mirrorHeight = 0;
    // The framebuffer that stands for the window: the one bound when the frame began.
    GLuint windowFramebuffer = 0;
};

OculusState& State();

// Where the runtime library is looked for; by default the executable's folder. Tests point
// it elsewhere. A folder ending without "/" gets one.
void SetRuntimeFolder(const std::string& folder);
// Where the function context takes its entry points from (null: the current Qt context);
// tests take some away.
void SetProcGetter(GLFunctionContext::ProcGetter getter);

// Loads the runtime and creates the session; the mirror size comes from the command line.
// On failure shows "session is NULL!" and returns false: the caller runs the desktop viewer.
bool InitOculusSession();
// Eye buffers and the mirror; needs the view's context current. Returns false (after the
// same message) when there is no session or the context lacks the framebuffer entry points.
bool InitOculusBuffers();
// Whether the session and the buffers are there, so that frames can go to the headset.
bool Ready();

void BeginOculusFrame();
void BeginOculusEye(int eye);
void SetOculusProjection(int eye);
void SetOculusProjectionNearFar(int eye, float znear, float zfar);
void EndOculusEye(int eye);
void SubmitOculusFrame();

}  // namespace oculus
