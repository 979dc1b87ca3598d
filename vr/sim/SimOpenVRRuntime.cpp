// A simulated OpenVR runtime: the entry points and interfaces the viewer's OpenVR output
// calls, with a scripted headset and controllers and a call log.
#include "SimOpenVRRuntime.h"

#include <cmath>
#include <cstring>
#include <string>

#include "OpenVRApi.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One tracked-device slot: pose is row-major 3 x 4, pressed the button mask, the axes split into x
// and y, packets the count of state reads.
struct Device {
    int deviceClass = vr::TrackedDeviceClass_Invalid;
    bool valid = false;
    float pose[12] = {};
    uint64_t pressed = 0;
    float axisX[5] = {};
    float axisY[5] = {};
    uint32_t packets = 0;
};

// Rotation by 20 degrees about y in the 3 x 3 part, translation (0.1, 1.5, 0.2) in the fourth
// column.
void DefaultHead(float pose[12]) {
    const float a = 20.0f * 3.14159265f / 180.0f;  // about y
    const float rows[12] = {std::cos(a), 0,    std::sin(a),  0.1f, 0,           1,
                            0,           1.5f, -std::sin(a), 0,    std::cos(a), 0.2f};
    std::memcpy(pose, rows, sizeof rows);
}

// simvr_Reset assigns a new Sim, so these defaults and the constructor are what a reset restores.
struct Sim {
    int initError = 0;
    bool compositor = true;
    bool focusElsewhere = false;
    uint32_t token = 0;
    Device devices[vr::k_unMaxTrackedDeviceCount];
    unsigned lastSubmitted[2] = {0, 0};
    std::string log;
    // Slot 0 is the headset with a valid pose; every other slot starts with the invalid class,
    // that is, disconnected.
    Sim() {
        devices[0].deviceClass = vr::TrackedDeviceClass_HMD;
        devices[0].valid = true;
        DefaultHead(devices[0].pose);
    }
};

Sim& S() {
    static Sim sim;
    return sim;
}

void Log(const std::string& line) {
    S().log += line;
    S().log += '\n';
}

vr::HmdMatrix34_t ToMatrix34(const float rows[12]) {
    vr::HmdMatrix34_t m;
    std::memcpy(m.m, rows, sizeof m.m);
    return m;
}

// Row-major frustum with the tangents as near-plane extents at unit distance: for the left eye 2 /
// (0.8 + 1.2) = 1 for x and (0.8 - 1.2) / 2 = -0.2 off centre.
void EyeProjection(int eye, float n, float f, float out[16]) {
    const float left = eye == 0 ? -1.2f : -0.8f;
    const float right = eye == 0 ? 0.8f : 1.2f;
    const float bottom = -1.0f, top = 1.0f;
    const float p[16] = {2 / (right - left),
                         0,
                         (right + left) / (right - left),
                         0,
                         0,
                         2 / (top - bottom),
                         (top + bottom) / (top - bottom),
                         0,
                         0,
                         0,
                         -(f + n) / (f - n),
                         -2 * f * n / (f - n),
                         0,
                         0,
                         -1,
                         0};
    std::memcpy(out, p, sizeof p);
}

void EyeToHead(int eye, float out[12]) {
    // Each eye 0.032 to its side and 0.015 along -z.
    const float rows[12] = {1, 0, 0, eye == 0 ? -0.032f : 0.032f, 0, 1, 0, 0, 0, 0, 1, -0.015f};
    std::memcpy(out, rows, sizeof rows);
}

class System final : public vr::IVRSystem {
public:
    void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) override {
        Log("GetRecommendedRenderTargetSize");
        *width = 120;
        *height = 100;
    }
    vr::HmdMatrix44_t GetProjectionMatrix(vr::EVREye eye, float nearZ, float farZ,
                                          vr::EGraphicsAPIConvention api) override {
        // The API convention is only logged; every convention gets the same matrix.
        Log("GetProjectionMatrix " + std::to_string(eye) + " api " + std::to_string(api));
        vr::HmdMatrix44_t m;
        // HmdMatrix44_t stores rows contiguously, so the row-major array goes straight in.
        EyeProjection(eye, nearZ, farZ, &m.m[0][0]);
        return m;
    }
    vr::HmdMatrix34_t GetEyeToHeadTransform(vr::EVREye eye) override {
        float rows[12];
        EyeToHead(eye, rows);
        return ToMatrix34(rows);
    }
    vr::ETrackedDeviceClass GetTrackedDeviceClass(vr::TrackedDeviceIndex_t index) override {
        // Indexes past the table read as invalid instead of going out of bounds.
        return index < vr::k_unMaxTrackedDeviceCount
                   ? static_cast<vr::ETrackedDeviceClass>(S().devices[index].deviceClass)
                   : vr::TrackedDeviceClass_Invalid;
    }
    bool IsTrackedDeviceConnected(vr::TrackedDeviceIndex_t index) override {
        return index < vr::k_unMaxTrackedDeviceCount &&
               S().devices[index].deviceClass != vr::TrackedDeviceClass_Invalid;
    }
    bool GetControllerState(vr::TrackedDeviceIndex_t index, vr::VRControllerState_t* state,
                            uint32_t size) override {
        if (index >= vr::k_unMaxTrackedDeviceCount || size != sizeof(vr::VRControllerState_t)) {
            return false;
        }
        Device& d = S().devices[index];
        // Succeeds for any in-range slot, connected or not; an empty slot reports no buttons and
        // zero axes.
        std::memset(state, 0, sizeof *state);
        // Pre-increment: the first read gives packet 1, the next 2, so each read shows a new
        // packet.
        state->unPacketNum = ++d.packets;
        state->ulButtonPressed = d.pressed;
        for (int k = 0; k < 5; ++k) {
            state->rAxis[k] = {d.axisX[k], d.axisY[k]};
        }
        return true;
    }
    bool IsInputFocusCapturedByAnotherProcess() override { return S().focusElsewhere; }
};

class Compositor final : public vr::IVRCompositor {
public:
    vr::EVRCompositorError WaitGetPoses(vr::TrackedDevicePose_t* poses, uint32_t count,
                                        vr::TrackedDevicePose_t*, uint32_t) override {
        Log("WaitGetPoses");
        for (uint32_t i = 0; i < count && i < vr::k_unMaxTrackedDeviceCount; ++i) {
            const Device& d = S().devices[i];
            std::memset(&poses[i], 0, sizeof poses[i]);
            poses[i].mDeviceToAbsoluteTracking = ToMatrix34(d.pose);
            poses[i].bPoseIsValid = d.valid;
            poses[i].bDeviceIsConnected = d.deviceClass != vr::TrackedDeviceClass_Invalid;
            // Every slot reports running tracking, empty ones too; connection and validity tell
            // them apart.
            poses[i].eTrackingResult = vr::TrackingResult_Running_OK;
        }
        return vr::VRCompositorError_None;
    }
    vr::EVRCompositorError Submit(vr::EVREye eye, const vr::Texture_t* texture, const vr::VRTextureBounds_t*,
                                  vr::EVRSubmitFlags) override {
        // The handle carries the OpenGL texture name as an integer.
        const unsigned name = static_cast<unsigned>(reinterpret_cast<uintptr_t>(texture->handle));
        Log("Submit " + std::to_string(eye) + " " + std::to_string(name) + " type " +
            std::to_string(texture->eType) + " colour " + std::to_string(texture->eColorSpace));
        // Other eye values are logged but not recorded.
        if (eye == 0 || eye == 1) {
            S().lastSubmitted[eye] = name;
        }
        return vr::VRCompositorError_None;
    }
};

// Single instances handed out by VR_GetGenericInterface; simvr_Reset leaves them in place, so
// earlier interface pointers stay usable.
System g_system;
Compositor g_compositor;

}  // namespace

SIM_EXPORT void simvr_Reset() {
    // The constructor puts the headset back in slot 0, and the token returns to 0.
    S() = Sim();
}
SIM_EXPORT void simvr_SetInitError(int error) {
    S().initError = error;
}
SIM_EXPORT void simvr_SetCompositorAvailable(bool available) {
    S().compositor = available;
}
SIM_EXPORT void simvr_SetFocusCapturedElsewhere(bool captured) {
    S().focusElsewhere = captured;
}
SIM_EXPORT void simvr_SetDevice(uint32_t index, int deviceClass, bool valid, const float pose34[12],
                                uint64_t pressed, const float axisX[5], const float axisY[5]) {
    // Slot 0 belongs to simvr_SetHeadPose; out-of-range indexes are ignored. pose34 must hold 12
    // floats and each axis array 5.
    if (index == 0 || index >= vr::k_unMaxTrackedDeviceCount) {
        return;
    }
    Device& d = S().devices[index];
    d.deviceClass = deviceClass;
    d.valid = valid;
    std::memcpy(d.pose, pose34, sizeof d.pose);
    d.pressed = pressed;
    std::memcpy(d.axisX, axisX, sizeof d.axisX);
    std::memcpy(d.axisY, axisY, sizeof d.axisY);
}
SIM_EXPORT void simvr_RemoveDevice(uint32_t index) {
    if (index > 0 && index < vr::k_unMaxTrackedDeviceCount) {
        // A default Device has the invalid class, so the slot reads as disconnected.
        S().devices[index] = Device();
    }
}
SIM_EXPORT void simvr_SetHeadPose(const float pose34[12], bool valid) {
    std::memcpy(S().devices[0].pose, pose34, sizeof S().devices[0].pose);
    S().devices[0].valid = valid;
}
SIM_EXPORT const char* simvr_CallLog() {
    return S().log.c_str();
}
SIM_EXPORT unsigned simvr_LastSubmittedTexture(int eye) {
    return eye == 0 || eye == 1 ? S().lastSubmitted[eye] : 0;
}
SIM_EXPORT void simvr_EyeMatrices(int eye, float nearZ, float farZ, float projection[16],
                                  float eyeToHead[12]) {
    // The runtime's own functions, so a test can compare them with what the program computed.
    EyeProjection(eye, nearZ, farZ, projection);
    EyeToHead(eye, eyeToHead);
}
SIM_EXPORT void simvr_DefaultHeadPose(float pose34[12]) {
    DefaultHead(pose34);
}

SIM_EXPORT uint32_t VR_InitInternal(vr::EVRInitError* error, vr::EVRApplicationType type) {
    Log("VR_InitInternal " + std::to_string(type));
    *error = static_cast<vr::EVRInitError>(S().initError);
    return ++S().token;
}
SIM_EXPORT void VR_ShutdownInternal() {
    Log("VR_ShutdownInternal");
}
SIM_EXPORT bool VR_IsInterfaceVersionValid(const char* version) {
    // Only the two interfaces the simulation implements count as valid.
    return std::strcmp(version, vr::IVRSystem_Version) == 0 ||
           std::strcmp(version, vr::IVRCompositor_Version) == 0;
}
SIM_EXPORT void* VR_GetGenericInterface(const char* version, vr::EVRInitError* error) {
    Log(std::string("VR_GetGenericInterface ") + version);
    *error = vr::VRInitError_None;
    if (std::strcmp(version, vr::IVRSystem_Version) == 0) {
        // The cast yields the interface subobject's address, which the caller uses as the
        // interface pointer.
        return static_cast<vr::IVRSystem*>(&g_system);
    }
    // Without the compositor the call fails with InterfaceNotFound and null.
    if (std::strcmp(version, vr::IVRCompositor_Version) == 0 && S().compositor) {
        return static_cast<vr::IVRCompositor*>(&g_compositor);
    }
    *error = vr::VRInitError_Init_InterfaceNotFound;
    return nullptr;
}
SIM_EXPORT uint32_t VR_GetInitToken() {
    return S().token;
}
SIM_EXPORT const char* VR_GetVRInitErrorAsEnglishDescription(vr::EVRInitError error) {
    // Three codes have their own text, any other a generic one; all are literals, so the pointers
    // stay valid.
    switch (error) {
        case vr::VRInitError_None:
            return "No Error (0)";
        case vr::VRInitError_Init_HmdNotFound:
            return "Hmd Not Found (108)";
        case vr::VRInitError_Init_InterfaceNotFound:
            return "Interface Not Found (105)";
        default:
            return "Unknown error";
    }
}
