// Fuzz target: every input is a scene file, opened by the walker with a fake view and, when
// it has animation cycles, stepped through them. Scene errors are the expected refusals;
// anything else (a crash, a sanitizer report, another exception, a leak) is a finding.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SceneParserSupport.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzParseScene(data, size, ScratchPath());
    return 0;
}
