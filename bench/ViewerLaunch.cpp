#include "ViewerLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ViewerRun RunViewer(const std::string& exe, const std::string& scene, const std::string& home,
                    const ViewerOptions& options) {
    ViewerRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return run;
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
    const int64_t start = NowNs();
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    std::string pending;
    std::map<std::string, double> openSince;
    std::vector<std::pair<std::string, double>> events;  // resizes and shown frames
    auto handle = [&](const std::string& line) {
        char phase[256], what[16];
        long long ns = 0;
        if (std::sscanf(line.c_str(), "orbiscope-phase %255s %15s %lld", phase, what, &ns) != 3) {
            return;
        }
        const double ms = (ns - start) / 1e6;
        const std::string key = std::string(phase) + " " + what;
        if (!run.firstMark.count(key)) {
            run.firstMark[key] = ms;
        }
        if (std::strcmp(phase, "view-resize") == 0 || std::strcmp(phase, "scene-frame-shown") == 0) {
            events.emplace_back(phase, ms);
        }
        if (run.ok) {
            return;  // only watching the layout now
        }
        if (std::strcmp(what, "begin") == 0) {
            openSince[phase] = ms;
            ++run.begun[phase];
        } else if (openSince.count(phase)) {
            run.totalMs[phase] += ms - openSince[phase];
            if (std::strcmp(phase, "draw") != 0 && openSince.count("draw")) {
                run.nestedInDrawMs += ms - openSince[phase];
            }
            openSince.erase(phase);
        }
        if (std::strcmp(phase, "scene-frame-shown") == 0) {
            run.shownMs = ms;
            run.ok = true;
        }
    };
    // Read until the first shown frame, then watch a while more for a later resize.
    bool streamEnded = false;
    for (;;) {
        const double now = (NowNs() - start) / 1e6;
        if (run.ok && now > run.shownMs + options.watchMs) {
            break;
        }
        if (!run.ok && now > options.timeoutMs) {
            run.timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        const double until = run.ok ? run.shownMs + options.watchMs : options.timeoutMs;
        if (poll(&fd, 1, static_cast<int>(until - now) + 1) <= 0) {
            continue;  // the time checks above end the loop
        }
        char buffer[4096];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            streamEnded = true;
            break;
        }
        pending.append(buffer, static_cast<size_t>(got));
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            handle(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
    }
    double lastResize = -1;
    for (const auto& [name, ms] : events) {
        if (name == "view-resize") {
            lastResize = ms;
        }
    }
    for (const auto& [name, ms] : events) {
        if (name == "scene-frame-shown" && ms > lastResize) {
            run.settledShownMs = ms;
            break;
        }
    }
    // A viewer whose error stream ended has ended (or is ending) by itself: its status tells
    // how. Otherwise it is ended here.
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    if (streamEnded && !run.ok) {
        for (int i = 0; i < 500 && waited == 0; ++i) {  // up to 5 s
            waited = wait4(pid, &status, WNOHANG, &usage);
            if (waited == 0) {
                usleep(10000);
            }
        }
        run.exited = waited == pid;
        run.exitStatus = status;
    }
    if (waited != pid) {
        kill(pid, SIGKILL);
        waited = wait4(pid, &status, 0, &usage);
    }
    if (waited == pid) {
        run.peakRssKb = usage.ru_maxrss;
    }
    close(pipeFds[0]);
    return run;
}

}  // namespace bench
