// What the benchmarks share: an offscreen context with a framebuffer bound, wall and CPU
// clocks, medians, interleaved timing of two frames against each other, argument lists and a
// scratch folder. The real viewer started as a process is in ViewerLaunch.h.
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileImage.h"
#include "SceneWriter.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Wall time since `since`, in seconds and in milliseconds.
double Seconds(Clock::time_point since);
double Milliseconds(Clock::time_point since);

// CPU time of the whole process so far, in seconds (the rasteriser's threads count too).
double CpuSeconds();

// The middle value (the upper one of the two middles for an even count); v must not be empty.
double Median(std::vector<double> v);
// The median of v[from, to): a busy machine's stray slow frame does not move it.
double Median(const std::vector<double>& v, size_t from, size_t to);

// An offscreen context in the scene's surface format, current, with a framebuffer of the given
// size bound. Build it after the QGuiApplication (and after
// platform::InstallDefaultSurfaceFormat() before that).
class OffscreenGL {
public:
    // False, with a message on stderr, when there is no context (no display: run under xvfb-run).
    bool Create(int width, int height, bool depthStencil = true);
    QOpenGLFramebufferObject& Framebuffer() { return *m_fbo; }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;  // released before the context
};

// The states the object-against-arrays benchmarks draw with: the viewport over the whole
// framebuffer, an orthographic -1..1 projection (depth -100..100), depth test, normalised
// normals and the first light on.
void SetOrthoSceneStates(int width, int height);

// The renderer's name, as GL reports it.
const char* RendererName();

// Medians, in seconds, of two frames timed in interleaved rounds (so that a busy machine
// slows both alike), each once untimed first to compile lists and warm caches.
struct PairTimes {
    double firstWall, firstCpu, secondWall, secondCpu;
};
PairTimes TimeInterleaved(const std::function<void()>& first, const std::function<void()>& second, int rounds,
                          bool warmUp = true);

// Writes record alone into a tagged scene and reads it into a new Object of view, the way the
// walker hands a record over: the reader sees the payload and no further.
template <class Object, class Record, class View>
std::unique_ptr<Object> ReadOnlyRecord(const Record& record, View& view) {
    scenewriter::SceneWriter writer(2);
    record.Write(writer, scenewriter::CommonFields{});
    const std::vector<uint8_t>& bytes = writer.Bytes();
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 16, 4);  // after the 12-byte header and the tag
    auto object = std::make_unique<Object>(&view);
    int64 offset = 20;
    object->ReadData(offset, FileImage{bytes.data(), 20 + static_cast<int64>(length)}, length);
    return object;
}

}  // namespace bench

namespace bench {

// The positive whole numbers of a comma-separated list ("1000,4000,16000"), in order; items
// that are not positive numbers are left out.
std::vector<int> ParsePositiveList(const std::string& list);

// A private folder under /tmp, removed with its contents when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const char* prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace bench
