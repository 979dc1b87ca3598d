// The test hooks of the simulated Oculus runtime, looked up in the same loaded library the
// program's Oculus output uses (built in the folder SIM_OCULUS_DIR names).
#pragma once

#include <dlfcn.h>

#include <string>

#include "OculusOutput.h"

struct SimOculusHooks {
    void (*Reset)() = nullptr;
    void (*FailCall)(const char*) = nullptr;
    void (*SetHeadPose)(float, float, float, float, float, float, float) = nullptr;
    void (*SetEyeOffset)(float) = nullptr;
    void (*RequestRecenter)() = nullptr;
    const char* (*CallLog)() = nullptr;
    unsigned (*LastCommittedTexture)(int) = nullptr;
    void (*MirrorSize)(int*, int*) = nullptr;

    // Loads the library from folder and points the Oculus output at the same folder.
    bool Load(const std::string& folder) {
        oculus::SetRuntimeFolder(folder);
        void* library = ::dlopen((folder + "/" + oculus::kRuntimeLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        Reset = reinterpret_cast<decltype(Reset)>(::dlsym(library, "simovr_Reset"));
        FailCall = reinterpret_cast<decltype(FailCall)>(::dlsym(library, "simovr_FailCall"));
        SetHeadPose = reinterpret_cast<decltype(SetHeadPose)>(::dlsym(library, "simovr_SetHeadPose"));
        SetEyeOffset = reinterpret_cast<decltype(SetEyeOffset)>(::dlsym(library, "simovr_SetEyeOffset"));
        RequestRecenter =
            reinterpret_cast<decltype(RequestRecenter)>(::dlsym(library, "simovr_RequestRecenter"));
        CallLog = reinterpret_cast<decltype(CallLog)>(::dlsym(library, "simovr_CallLog"));
        LastCommittedTexture =
            reinterpret_cast<decltype(LastCommittedTexture)>(::dlsym(library, "simovr_LastCommittedTexture"));
        MirrorSize = reinterpret_cast<decltype(MirrorSize)>(::dlsym(library, "simovr_MirrorSize"));
        if (Reset) {
            Reset();
        }
        return Reset && FailCall && SetHeadPose && SetEyeOffset && RequestRecenter && CallLog &&
               LastCommittedTexture && MirrorSize;
    }
    // The log lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        std::string log = CallLog();
        size_t start = 0;
        while (start < log.size()) {
            const size_t end = log.find('\n', start);
            const std::string line = log.substr(start, end - start);
            if (line.compare(0, prefix.size(), prefix) == 0) {
                lines.push_back(line);
            }
            start = end == std::string::npos ? log.size() : end + 1;
        }
        return lines;
    }
};
