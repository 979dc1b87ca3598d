#include "BenchSupport.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SurfaceFormat.h"

extern char** environ;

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

namespace {

int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

ViewerProcess::~ViewerProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool ViewerProcess::Start(const std::string& exe, const std::string& scene, const std::string& home) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envStrings = {"ORBISCOPE_PHASE_TRACE=1", "ORBISCOPE_MESSAGE_BOXES=stderr",
                                           "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                           "XDG_CACHE_HOME=" + home + "/cache"};
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            entry.rfind("XDG_CACHE_HOME=", 0) != 0) {
            envStrings.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string arg0 = exe, arg1 = "-OST", arg2 = scene;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    pid_t pid = 0;
    m_startNs = MonotonicNs();
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    m_pid = pid;
    m_fd = pipeFds[0];
    return true;
}

double ViewerProcess::NowMs() const {
    return (MonotonicNs() - m_startNs) / 1e6;
}

void ViewerProcess::Handle(const std::string& line) {
    char phase[256], what[16];
    long long ns = 0;
    if (std::sscanf(line.c_str(), "orbiscope-phase %255s %15s %lld", phase, what, &ns) != 3) {
        return;
    }
    m_marks.push_back(Mark{phase, std::strcmp(what, "begin") == 0, (ns - m_startNs) / 1e6});
}

bool ViewerProcess::ReadUntil(const std::function<bool(const Mark&)>& stop, double timeoutMs) {
    const double until = NowMs() + timeoutMs;
    while (m_fd >= 0) {
        const double now = NowMs();
        if (now >= until) {
            return false;
        }
        pollfd fd{m_fd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(until - now) + 1) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            close(m_fd);  // the program ended
            m_fd = -1;
            return false;
        }
        m_pending.append(buffer, static_cast<size_t>(got));
        size_t newline;
        bool stopped = false;
        while ((newline = m_pending.find('\n')) != std::string::npos) {
            const size_t before = m_marks.size();
            Handle(m_pending.substr(0, newline));
            m_pending.erase(0, newline + 1);
            if (!stopped && m_marks.size() > before && stop && stop(m_marks.back())) {
                stopped = true;  // the rest of the buffer is kept too
            }
        }
        if (stopped) {
            return true;
        }
    }
    return false;
}

void ViewerProcess::ReadFor(double ms) {
    ReadUntil(nullptr, ms);
}

double ViewerProcess::CpuSeconds() const {
    if (m_pid <= 0) {
        return -1;
    }
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name may hold spaces: the fields are counted after its closing parenthesis.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ScratchDir::ScratchDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchDir::~ScratchDir() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

}  // namespace bench
