// Our own declarations of the part of the Oculus runtime's C interface (version 1.x) that the
// Oculus output calls. The runtime is a shared library loaded at run time from the
// executable's folder; both the output and the simulated runtime in vr/sim use these types.
#pragma once

#include <cstdint>

extern "C" {

// The runtime's status code: ovrSuccess or one of the negative error codes below.
typedef int32_t ovrResult;
// One byte per flag. The structs below cross into the loaded runtime by value or by pointer, so
// their field types and order fix the layout both sides read; changing any of them changes that
// shared interface.
typedef char ovrBool;
// Handles are pointers to structs never defined here, so they can only be passed back to the
// runtime, and a session cannot be passed where a swap chain or mirror texture is expected.
typedef struct ovrHmdStruct* ovrSession;
typedef struct ovrTextureSwapChainData* ovrTextureSwapChain;
typedef struct ovrMirrorTextureData* ovrMirrorTexture;

enum {
    ovrSuccess = 0,
    ovrError_Initialize = -3000,
    ovrError_NoHmd = -6000,
    ovrError_InvalidParameter = -1005
};
// Eye indices select the entry of each two-element array below, such as Viewport[ovrEye_Right].
enum { ovrEye_Left = 0, ovrEye_Right = 1 };
enum { ovrTexture_2D = 0 };
// 8-bit RGBA in the sRGB colour space.
enum { OVR_FORMAT_R8G8B8A8_UNORM_SRGB = 5 };
enum { ovrLayerType_EyeFov = 1 };
enum { ovrLayerFlag_TextureOriginAtBottomLeft = 2 };
// Values for the origin argument of ovr_SetTrackingOriginType_t.
enum { ovrTrackingOrigin_EyeLevel = 0, ovrTrackingOrigin_FloorLevel = 1 };

struct ovrGraphicsLuid {
    char Reserved[8];
};
struct ovrSizei {
    int w, h;
};
struct ovrVector2i {
    int x, y;
};
struct ovrRecti {
    ovrVector2i Pos;
    ovrSizei Size;
};
struct ovrVector2f {
    float x, y;
};
struct ovrVector3f {
    float x, y, z;
};
struct ovrQuatf {
    float x, y, z, w;
};
struct ovrPosef {
    ovrQuatf Orientation;
    ovrVector3f Position;
};
// Tangents of the half angles of an eye's field of view.
struct ovrFovPort {
    // Each field is a tangent, not an angle: UpTan = DownTan = 1 means 45 degrees each way, a
    // 90-degree vertical field.
    float UpTan, DownTan, LeftTan, RightTan;
};
struct ovrHmdDesc {
    int Type;
    char ProductName[64];
    char Manufacturer[64];
    ovrFovPort DefaultEyeFov[2];
    ovrFovPort MaxEyeFov[2];
    ovrSizei Resolution;
    float DisplayRefreshRate;
};
// Returned per eye by ovr_GetRenderDesc_t. HmdToEyeOffset has the type of one entry of the
// hmdToEyeOffset array that ovr_GetEyePoses_t takes.
struct ovrEyeRenderDesc {
    int Eye;
    ovrFovPort Fov;
    ovrRecti DistortedViewport;
    ovrVector2f PixelsPerTanAngleAtCenter;
    ovrVector3f HmdToEyeOffset;
};
// Passed to ovr_CreateTextureSwapChainGL_t; Type and Format take values such as ovrTexture_2D and
// OVR_FORMAT_R8G8B8A8_UNORM_SRGB.
struct ovrTextureSwapChainDesc {
    int Type;
    int Format;
    int ArraySize;
    int Width;
    int Height;
    int MipLevels;
    int SampleCount;
    ovrBool StaticImage;
    unsigned MiscFlags;
    unsigned BindFlags;
};
struct ovrMirrorTextureDesc {
    int Format;
    int Width;
    int Height;
    unsigned MiscFlags;
};
struct ovrLayerHeader {
    int Type;
    unsigned Flags;
};
struct ovrLayerEyeFov {
    // Header is the first member, so a pointer to the layer converts to the ovrLayerHeader pointer
    // that ovr_SubmitFrame_t takes in its layers array.
    ovrLayerHeader Header;
    ovrTextureSwapChain ColorTexture[2];
    ovrRecti Viewport[2];
    ovrFovPort Fov[2];
    ovrPosef RenderPose[2];
    double SensorSampleTime;
};
struct ovrSessionStatus {
    ovrBool IsVisible;
    ovrBool HmdPresent;
    ovrBool HmdMounted;
    ovrBool DisplayLost;
    ovrBool ShouldQuit;
    ovrBool ShouldRecenter;
};
// Declared only: callers can pass a pointer to ovr_SubmitFrame_t, such as null, but can never
// build one.
struct ovrViewScaleDesc;

// The runtime's entry points, as function-pointer types (named after the functions).
typedef ovrResult (*ovr_Initialize_t)(const void* params);
typedef ovrResult (*ovr_Create_t)(ovrSession* session, ovrGraphicsLuid* luid);
typedef ovrHmdDesc (*ovr_GetHmdDesc_t)(ovrSession session);
typedef ovrSizei (*ovr_GetFovTextureSize_t)(ovrSession session, int eye, ovrFovPort fov,
                                            float pixelsPerDisplayPixel);
typedef ovrResult (*ovr_CreateTextureSwapChainGL_t)(ovrSession session, const ovrTextureSwapChainDesc* desc,
                                                    ovrTextureSwapChain* chain);
typedef ovrResult (*ovr_GetTextureSwapChainLength_t)(ovrSession session, ovrTextureSwapChain chain,
                                                     int* length);
// Maps a chain index, from 0 up to but not including the length ovr_GetTextureSwapChainLength_t
// reports, to an OpenGL texture name.
typedef ovrResult (*ovr_GetTextureSwapChainBufferGL_t)(ovrSession session, ovrTextureSwapChain chain,
                                                       int index, unsigned* texture);
typedef ovrResult (*ovr_GetTextureSwapChainCurrentIndex_t)(ovrSession session, ovrTextureSwapChain chain,
                                                           int* index);
typedef ovrResult (*ovr_CommitTextureSwapChain_t)(ovrSession session, ovrTextureSwapChain chain);
typedef ovrResult (*ovr_CreateMirrorTextureGL_t)(ovrSession session, const ovrMirrorTextureDesc* desc,
                                                 ovrMirrorTexture* mirror);
typedef ovrResult (*ovr_GetMirrorTextureBufferGL_t)(ovrSession session, ovrMirrorTexture mirror,
                                                    unsigned* texture);
typedef ovrResult (*ovr_SetTrackingOriginType_t)(ovrSession session, int origin);
typedef ovrEyeRenderDesc (*ovr_GetRenderDesc_t)(ovrSession session, int eye, ovrFovPort fov);
// Returns nothing; it writes into the caller's two-element pose array and through
// outSensorSampleTime.
typedef void (*ovr_GetEyePoses_t)(ovrSession session, long long frameIndex, ovrBool latencyMarker,
                                  const ovrVector3f hmdToEyeOffset[2], ovrPosef outEyePoses[2],
                                  double* outSensorSampleTime);
// layers is an array of layerCount header pointers.
typedef ovrResult (*ovr_SubmitFrame_t)(ovrSession session, long long frameIndex,
                                       const ovrViewScaleDesc* viewScale, const ovrLayerHeader* const* layers,
                                       unsigned layerCount);
typedef ovrResult (*ovr_GetSessionStatus_t)(ovrSession session, ovrSessionStatus* status);
typedef ovrResult (*ovr_RecenterTrackingOrigin_t)(ovrSession session);

}  // extern "C"
