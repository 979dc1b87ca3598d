// Fuzz target: every input is a scene file, opened by the walker with a fake view and, when
// it has animation cycles, stepped through them. Scene errors are the expected refusals;
// anything else (a crash, a sanitizer report, another exception, a leak) is a finding.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SceneParserSupport.h"
#include "VolumeSeedSupport.h"

namespace {

// One scratch file per fuzzing process, removed at exit.
const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(dir) + "/orbiscope-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            close(fd);
        }
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return pattern;
    }();
    return path;
}

}  // namespace

// Volume records are read by the window-free stand-in of the volume object.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterVolumeRecordReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzParseScene(data, size, ScratchPath());
    return 0;
}
