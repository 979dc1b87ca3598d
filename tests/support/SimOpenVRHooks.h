// The test hooks of the simulated OpenVR runtime, looked up in the same loaded library the
// program's OpenVR output uses (built in the folder SIM_OPENVR_DIR names).
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "OpenVROutput.h"

struct SimOpenVRHooks {
    void* library = nullptr;
    void (*Reset)() = nullptr;
    void (*SetInitError)(int) = nullptr;
    void (*SetCompositorAvailable)(bool) = nullptr;
    void (*SetFocusCapturedElsewhere)(bool) = nullptr;
    void (*SetDevice)(uint32_t, int, bool, const float*, uint64_t, const float*, const float*) = nullptr;
    void (*RemoveDevice)(uint32_t) = nullptr;
    void (*SetHeadPose)(const float*, bool) = nullptr;
    const char* (*CallLog)() = nullptr;
    unsigned (*LastSubmittedTexture)(int) = nullptr;
    void (*EyeMatrices)(int, float, float, float*, float*) = nullptr;
    void (*DefaultHeadPose)(float*) = nullptr;

    // Loads the library from folder, hands it to the OpenVR output as the main frame does,
    // and starts from a fresh runtime and output.
    bool Load(const std::string& folder) {
        library = ::dlopen((folder + "/libopenvr_api.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        openvr::SetRuntimeLibrary(library);
        openvr::Reset();
        Get(Reset, "simvr_Reset");
        Get(SetInitError, "simvr_SetInitError");
        Get(SetCompositorAvailable, "simvr_SetCompositorAvailable");
        Get(SetFocusCapturedElsewhere, "simvr_SetFocusCapturedElsewhere");
        Get(SetDevice, "simvr_SetDevice");
        Get(RemoveDevice, "simvr_RemoveDevice");
        Get(SetHeadPose, "simvr_SetHeadPose");
        Get(CallLog, "simvr_CallLog");
        Get(LastSubmittedTexture, "simvr_LastSubmittedTexture");
        Get(EyeMatrices, "simvr_EyeMatrices");
        Get(DefaultHeadPose, "simvr_DefaultHeadPose");
        if (!Reset || !CallLog || !DefaultHeadPose) {
            return false;
        }
        Reset();
        return true;
    }
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        const std::string log = CallLog();
        size_t start = 0;
        while (start < log.size()) {
            const size_t end = log.find('\n', start);
            const std::string line = log.substr(start, end - start);
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
            start = end == std::string::npos ? log.size() : end + 1;
        }
        return lines;
    }

private:
    template <class T>
    void Get(T& slot, const char* name) {
        slot = reinterpret_cast<T>(::dlsym(library, name));
    }
};
