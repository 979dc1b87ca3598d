// Our own declarations of the part of the OpenVR runtime interface that the OpenVR output
// calls: the library's C entry points and the two interfaces it hands out by version name.
// The runtime is "libopenvr_api.so", loaded from the executable's folder; the simulated
// runtime in vr/sim implements exactly these declarations.
#pragma once

#include <cstdint>

namespace vr {

typedef uint32_t TrackedDeviceIndex_t;
constexpr uint32_t k_unMaxTrackedDeviceCount = 16;
constexpr TrackedDeviceIndex_t k_unTrackedDeviceIndex_Hmd = 0;

enum EVREye { Eye_Left = 0, Eye_Right = 1 };
enum EVRInitError {
    VRInitError_None = 0,
    VRInitError_Init_InstallationNotFound = 100,
    VRInitError_Init_InterfaceNotFound = 105,
    VRInitError_Init_HmdNotFound = 108
};
enum EVRApplicationType { VRApplication_Scene = 1 };
enum ETrackedDeviceClass {
    TrackedDeviceClass_Invalid = 0,
    TrackedDeviceClass_HMD = 1,
    TrackedDeviceClass_Controller = 2,
    TrackedDeviceClass_TrackingReference = 4
};
enum ETextureType { TextureType_OpenGL = 1 };
enum EColorSpace { ColorSpace_Auto = 0, ColorSpace_Gamma = 1 };
enum EVRSubmitFlags { Submit_Default = 0 };
enum EGraphicsAPIConvention { API_DirectX = 0, API_OpenGL = 1 };
enum EVRCompositorError { VRCompositorError_None = 0 };
enum ETrackingResult { TrackingResult_Running_OK = 200 };
// Button bits of the controller state: application menu, grip, touchpad.
enum EVRButtonId { k_EButton_ApplicationMenu = 1, k_EButton_Grip = 2, k_EButton_SteamVR_Touchpad = 32 };

struct HmdMatrix34_t {
    float m[3][4];
};
struct HmdMatrix44_t {
    float m[4][4];
};
struct HmdVector3_t {
    float v[3];
};
struct TrackedDevicePose_t {
    HmdMatrix34_t mDeviceToAbsoluteTracking;
    HmdVector3_t vVelocity;
    HmdVector3_t vAngularVelocity;
    int eTrackingResult;
    bool bPoseIsValid;
    bool bDeviceIsConnected;
};
struct VRControllerAxis_t {
    float x, y;
};
struct VRControllerState_t {
    uint32_t unPacketNum;
    uint64_t ulButtonPressed;
    uint64_t ulButtonTouched;
    VRControllerAxis_t rAxis[5];
};
static_assert(sizeof(VRControllerState_t) == 64, "the controller state is 64 bytes");
struct Texture_t {
    void* handle;  // an OpenGL texture name, widened
    ETextureType eType;
    EColorSpace eColorSpace;
};
struct VRTextureBounds_t {
    float uMin, vMin, uMax, vMax;
};

enum ETrackingUniverseOrigin { TrackingUniverseStanding = 1 };

// "IVRSystem_014"
class IVRSystem {
public:
    virtual void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) = 0;
    // Row-major, for the given clip-space convention.
    virtual HmdMatrix44_t GetProjectionMatrix(EVREye eye, float nearZ, float farZ,
                                              EGraphicsAPIConvention api) = 0;
    virtual HmdMatrix34_t GetEyeToHeadTransform(EVREye eye) = 0;
    virtual ETrackedDeviceClass GetTrackedDeviceClass(TrackedDeviceIndex_t index) = 0;
    virtual bool IsTrackedDeviceConnected(TrackedDeviceIndex_t index) = 0;
    virtual bool GetControllerState(TrackedDeviceIndex_t index, VRControllerState_t* state,
                                    uint32_t size) = 0;
    virtual bool IsInputFocusCapturedByAnotherProcess() = 0;

protected:
    ~IVRSystem() = default;
};

// "IVRCompositor_018"
class IVRCompositor {
public:
    virtual EVRCompositorError WaitGetPoses(TrackedDevicePose_t* renderPoses, uint32_t renderCount,
                                            TrackedDevicePose_t* gamePoses, uint32_t gameCount) = 0;
    virtual EVRCompositorError Submit(EVREye eye, const Texture_t* texture, const VRTextureBounds_t* bounds,
                                      EVRSubmitFlags flags) = 0;

protected:
    ~IVRCompositor() = default;
};

constexpr const char* IVRSystem_Version = "IVRSystem_014";
constexpr const char* IVRCompositor_Version = "IVRCompositor_018";

}  // namespace vr

// The library's C entry points, as function-pointer types named after the functions.
extern "C" {
typedef uint32_t (*VR_InitInternal_t)(vr::EVRInitError* error, vr::EVRApplicationType type);
typedef void (*VR_ShutdownInternal_t)();
typedef bool (*VR_IsInterfaceVersionValid_t)(const char* version);
typedef void* (*VR_GetGenericInterface_t)(const char* version, vr::EVRInitError* error);
typedef uint32_t (*VR_GetInitToken_t)();
typedef const char* (*VR_GetVRInitErrorAsEnglishDescription_t)(vr::EVRInitError error);
}
