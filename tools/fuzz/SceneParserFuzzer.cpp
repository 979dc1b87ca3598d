// Fuzz target: every input is a scene file (with, after the marker "_opt", the text of its
// viewpoint file), opened by the walker with a fake view and, when it has animation cycles,
// stepped through them. After each load the objects' first-draw preparation runs, and with a
// headless OpenGL context every object is drawn: display lists compiled, both passes of every
// phase over a few animation frames. Scene errors are the expected refusals; anything else (a
// crash, a sanitizer report, another exception, a leak) is a finding.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SceneParserSupport.h"
#include "VolumeSeedSupport.h"

#ifdef ORBISCOPE_FUZZ_DRAW
#include <GL/gl.h>

#include "HeadlessGL.h"
#endif

namespace {

// One scratch file per fuzzing process, removed at exit with its viewpoint file. The path
// lives until then (a static string would be gone before the exit handler runs).
const std::string& ScratchPath() {
    static const std::string* path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(dir) + "/orbiscope-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            close(fd);
        }
        std::atexit([] {
            std::remove(ScratchPath().c_str());
            std::remove((ScratchPath() + "_opt").c_str());
        });
        return new std::string(pattern);
    }();
    return *path;
}

bool g_canDraw = false;

#ifdef ORBISCOPE_FUZZ_DRAW
// Draws every object as the view's frame does, for three animation frames: the preparation
// of the lists, then each render phase (background, scene, foreground) in the opaque and the
// transparent pass.
void DrawObjects(FakeSceneHost& host) {
    ViewportRecord viewport;
    viewport.right = 320;
    viewport.top = 240;
    viewport.xmin = -1.0;
    viewport.xmax = 1.0;
    viewport.ymin = -0.75;
    viewport.ymax = 0.75;
    host.viewport = viewport;
    const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, -1, 1};
    const std::vector<CGLObject*> objects = host.parser.Objects();
    for (CGLObject* object : objects) {
        object->SetMatrix(camera);
        object->PrepareGL();
    }
    for (int frame = 0; frame < 3; ++frame) {
        for (int phase = 0; phase < 3; ++phase) {
            for (int pass = 0; pass < 2; ++pass) {
                for (CGLObject* object : objects) {
                    object->DrawInPass(POINT{10, 10}, &viewport, pass, phase);
                }
            }
        }
        for (CGLObject* object : objects) {
            object->AdvanceFrame();
        }
    }
    while (glGetError() != GL_NO_ERROR) {
    }
}
#endif

}  // namespace

// Volume records are read by the window-free stand-in of the volume object.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterVolumeRecordReader();
#ifdef ORBISCOPE_FUZZ_DRAW
    g_canDraw = getenv("ORBISCOPE_FUZZ_NO_DRAW") == nullptr && headlessgl::MakeContextCurrent();
#endif
    if (!g_canDraw) {
        std::fprintf(stderr, "scene fuzzer: the objects are not drawn\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef ORBISCOPE_FUZZ_DRAW
    if (g_canDraw) {
        FuzzParseScene(data, size, ScratchPath(), DrawObjects);
        return 0;
    }
#endif
    FuzzParseScene(data, size, ScratchPath());
    return 0;
}
