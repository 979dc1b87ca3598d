/*
 * Helpers the benchmarks share. Clocks and medians feed TimeInterleaved. OffscreenGL makes a
 * context current and binds a framebuffer, so Create must succeed before SetOrthoSceneStates or
 * RendererName act on it. ParsePositiveList reads numeric option lists, and ScratchDir owns a
 * temporary folder for its lifetime.
 */
#include "BenchSupport.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "SurfaceFormat.h"

namespace bench {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Takes v by value, so sorting leaves the caller's data alone; {3,1,2,4} sorts to {1,2,3,4}, and
// index 2 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// to is exclusive: from 2, to 5 takes three values.
double Median(const std::vector<double>& v, size_t from, size_t to) {
    return Median(
        std::vector<double>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to)));
}

bool OffscreenGL::Create(int width, int height, bool depthStencil) {
    m_surface.setFormat(platform::SceneSurfaceFormat());
    m_surface.create();
    m_context.setFormat(platform::SceneSurfaceFormat());
    if (!m_context.create() || !m_context.makeCurrent(&m_surface)) {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return false;
    }
    QOpenGLFramebufferObjectFormat format;
    if (depthStencil) {
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    }
    // The framebuffer is created only after makeCurrent, since it belongs to the current context.
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    m_fbo->bind();
    return true;
}

void SetOrthoSceneStates(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -100, 100);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
}

const char* RendererName() {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

PairTimes TimeInterleaved(const std::function<void()>& first, const std::function<void()>& second, int rounds,
                          bool warmUp) {
    if (warmUp) {
        first();
        second();
    }
    std::vector<double> fw, fc, sw, sc;
    // Each round runs first and then second back to back, so a slow moment affects both alike.
    for (int round = 0; round < rounds; ++round) {
        double c0 = CpuSeconds();
        Clock::time_point w0 = Clock::now();
        first();
        fw.push_back(Seconds(w0));
        fc.push_back(CpuSeconds() - c0);
        c0 = CpuSeconds();
        w0 = Clock::now();
        second();
        sw.push_back(Seconds(w0));
        sc.push_back(CpuSeconds() - c0);
    }
    return {Median(fw), Median(fc), Median(sw), Median(sc)};
}

}  // namespace bench

namespace bench {

std::vector<int> ParsePositiveList(const std::string& list) {
    std::vector<int> values;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        // atoi gives 0 for text that is not a number, so "abc" and "-3" are dropped, while "12x"
        // is kept as 12.
        if (std::atoi(item.c_str()) > 0) {
            values.push_back(std::atoi(item.c_str()));
        }
    }
    return values;
}

ScratchDir::ScratchDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    // mkdtemp replaces the XXXXXX in place; when it fails, m_path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchDir::~ScratchDir() {
    if (!m_path.empty()) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
}

}  // namespace bench
