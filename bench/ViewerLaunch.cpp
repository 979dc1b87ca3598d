/*
 * Launches the viewer as a child process with its error stream piped back, turns the phase-mark
 * lines it writes there into timed marks, and reads its CPU time and memory from /proc. Start
 * spawns the child and stamps the start time that NowMs and every mark are measured from.
 * ReadUntil pulls bytes from the pipe, splits them into lines and hands each to Handle, which
 * appends marks. Finish reaps the child and closes the pipe; the destructor kills and reaps
 * whatever Finish left. RunViewer drives one ViewerProcess through start, the wait for the first
 * shown frame and the optional waits, then summarises the marks and ends it.
 */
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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

extern char** environ;

namespace bench {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// After Finish, m_pid and m_fd are both -1, so nothing is killed or closed twice; waitpid reaps
// the killed child so it does not stay a zombie.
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
    // Close-on-exec, so that a viewer started later does not hold this one's stream open; the
    // child's copy on fd 2 is made by dup2 and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stderr becomes the pipe's write end, so marks and message boxes arrive on one stream; stdout
    // is opened on /dev/null, so the viewer's ordinary output is discarded.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The forced variables come first, and the loop below skips inherited entries with the same
    // names, so each of these five names appears once in the child's environment.
    std::vector<std::string> envStrings = {"ORBISCOPE_PHASE_TRACE=1", "ORBISCOPE_MESSAGE_BOXES=stderr",
                                           "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                           "XDG_CACHE_HOME=" + home + "/cache"};
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // rfind(prefix, 0) == 0 is a starts-with test; the '=' in each prefix keeps a name such as
        // HOMEDIR from being dropped.
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            entry.rfind("XDG_CACHE_HOME=", 0) != 0 && entry.rfind("ORBISCOPE_PHASE_TRACE=", 0) != 0 &&
            entry.rfind("ORBISCOPE_MESSAGE_BOXES=", 0) != 0) {
            envStrings.push_back(entry);
        }
    }
    // envp points into envStrings' buffers, so envStrings must stay unchanged until posix_spawn
    // has run; the trailing nullptr ends the array as exec requires.
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // Local copies give argv writable char buffers, as posix_spawn takes char* const[].
    std::string arg0 = exe, arg1 = "-OST", arg2 = scene;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    pid_t pid = 0;
    // Stamped just before the spawn, so a mark stamped by the child on the same monotonic clock
    // has a time of zero or more.
    m_startNs = NowNs();
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed whether or not the spawn worked; then, once the child's
    // copy closes, read returns 0, which is how ReadUntil sees the stream end.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    m_pid = pid;
    m_fd = pipeFds[0];
    m_streamEnded = false;
    return true;
}

double ViewerProcess::NowMs() const {
    // Example: 2,500,000 ns after the start gives 2.5 ms.
    return (NowNs() - m_startNs) / 1e6;
}

void ViewerProcess::Handle(const std::string& line) {
    char phase[256], what[16];
    long long ns = 0;
    // A mark line reads "orbiscope-phase <phase> <begin|end> <ns>"; the widths 255 and 15 keep
    // sscanf inside the buffers, and a line without all three fields yields no mark.
    if (std::sscanf(line.c_str(), "orbiscope-phase %255s %15s %lld", phase, what, &ns) != 3) {
        return;  // a message box or other output of the viewer
    }
    // Any word other than "begin" counts as an end; the child's absolute stamp is rebased to
    // milliseconds since m_startNs.
    m_marks.push_back(Mark{phase, std::strcmp(what, "begin") == 0, (ns - m_startNs) / 1e6});
}

bool ViewerProcess::ReadUntil(const std::function<bool(const Mark&)>& stop, double timeoutMs) {
    // The deadline is fixed once, so polls that wake for partial lines do not extend it; a
    // timeoutMs of zero or less returns false at the first check without reading.
    const double until = NowMs() + timeoutMs;
    while (m_fd >= 0) {
        const double now = NowMs();
        if (now >= until) {
            return false;
        }
        pollfd fd{m_fd, POLLIN, 0};
        // The remaining time is rounded down to whole ms and one is added, so poll does not wake
        // just before the deadline and spin; 2.7 ms left polls for 3 ms.
        if (poll(&fd, 1, static_cast<int>(until - now) + 1) <= 0) {
            continue;  // the time check above ends the loop
        }
        char buffer[4096];
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        // Zero means end of file; a read error is treated the same way, and m_streamEnded lets
        // Finish give the child time to exit by itself.
        if (got <= 0) {
            close(m_fd);
            m_fd = -1;
            m_streamEnded = true;
            return false;
        }
        // A read can end mid-line; the partial tail waits in m_pending until a later read
        // completes it.
        m_pending.append(buffer, static_cast<size_t>(got));
        size_t newline;
        bool stopped = false;
        // Every complete line is handled even after stop has fired, so no mark read is lost; stop
        // sees only lines that produced a mark and is not called again once it returned true.
        while ((newline = m_pending.find('\n')) != std::string::npos) {
            const size_t before = m_marks.size();
            Handle(m_pending.substr(0, newline));
            m_pending.erase(0, newline + 1);
            if (!stopped && m_marks.size() > before && stop && stop(m_marks.back())) {
                stopped = true;
            }
        }
        if (stopped) {
            return true;
        }
    }
    return false;
}

// With no predicate ReadUntil returns only at the deadline or the stream's end, collecting every
// mark until then.
void ViewerProcess::ReadFor(double ms) {
    ReadUntil(nullptr, ms);
}

// shown stays -1 unless the predicate saw the mark, which covers both the timeout and the stream
// ending first.
double ViewerProcess::WaitForShownFrame(double timeoutMs) {
    double shown = -1;
    ReadUntil(
        [&](const Mark& mark) {
            if (mark.phase == "scene-frame-shown") {
                shown = mark.ms;
                return true;
            }
            return false;
        },
        timeoutMs);
    return shown;
}

double ViewerProcess::CpuSeconds() const {
    if (m_pid <= 0) {
        return -1;
    }
    // If the process is gone the file does not open, stat stays empty and the rfind below returns
    // -1.
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name may hold spaces: the fields are counted after its closing parenthesis.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // close + 2 skips ')' and the following space, so the first token is field 3; counting on from
    // 3, utime is field 14 and stime field 15, both in clock ticks.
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
    // Example: 250 + 50 ticks at 100 ticks per second gives 3.0 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ViewerProcess::StatusKb(const char* field) const {
    if (m_pid <= 0) {
        return -1;
    }
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            // atol skips the spaces after the colon and stops at " kB", so "VmRSS:   12345 kB"
            // gives 12345.
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return -1;
}

ViewerProcess::Ending ViewerProcess::Finish(double graceMs) {
    Ending ending;
    // A default Ending comes back when nothing was started or Finish already ran.
    if (m_pid <= 0) {
        return ending;
    }
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    // Only a child whose stream ended is polled, every 10 ms for up to graceMs; any other goes
    // straight to the kill below.
    if (m_streamEnded) {
        const double until = NowMs() + graceMs;
        while ((waited = wait4(m_pid, &status, WNOHANG, &usage)) == 0 && NowMs() < until) {
            usleep(10000);
        }
        // waited stays 0 when the grace ran out and is -1 when wait4 failed; only 0 leads to the
        // kill.
        ending.byItself = waited == m_pid;
    }
    // Also taken when the stream had not ended, since waited starts at 0.
    if (waited == 0) {
        kill(m_pid, SIGKILL);
        waited = wait4(m_pid, &status, 0, &usage);
    }
    if (waited == m_pid) {
        ending.status = status;
        // The rusage comes from wait4 on this child, so ru_maxrss (kB on Linux) is its own peak
        // resident size.
        ending.peakRssKb = usage.ru_maxrss;
    }
    // Resetting both makes the destructor and any later Finish do nothing.
    m_pid = -1;
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    return ending;
}

namespace {

// The first-mark times, the summed phases up to and with the first shown frame, and the first
// frame at the final layout, from the marks of one run.
void Summarise(const std::vector<ViewerProcess::Mark>& marks, ViewerRun& run) {
    // openSince holds, per phase, the time of its latest unmatched begin: a second begin before an
    // end overwrites it, and an end with no open begin adds nothing.
    std::map<std::string, double> openSince;
    bool shown = false;
    double lastResize = -1;
    for (const ViewerProcess::Mark& mark : marks) {
        const std::string key = mark.phase + (mark.begin ? " begin" : " end");
        // emplace keeps the first time of each key, so repeats of the same phase and direction do
        // not overwrite it.
        run.firstMark.emplace(key, mark.ms);
        if (mark.phase == "view-resize") {
            lastResize = mark.ms;
        }
        // Zero means unset, so the first such mark wins; these two are checked before the
        // shown-frame cut-off below, so marks from the watch count.
        if (mark.phase == "lists-recorded" && run.listsRecordedMs == 0) {
            run.listsRecordedMs = mark.ms;
        }
        if (mark.phase == "scene-frame-complete" && run.completeShownMs == 0) {
            run.completeShownMs = mark.ms;
        }
        if (shown) {
            continue;  // the watch after the first shown frame: layout and recording only
        }
        if (mark.begin) {
            openSince[mark.phase] = mark.ms;
            ++run.begun[mark.phase];
        } else if (const auto open = openSince.find(mark.phase); open != openSince.end()) {
            const double ms = mark.ms - open->second;
            run.totalMs[mark.phase] += ms;
            // A phase other than draw that ends while a draw is open adds its duration here as
            // well as to its own total.
            if (mark.phase != "draw" && openSince.count("draw")) {
                run.nestedInDrawMs += ms;
            }
            openSince.erase(open);
        }
        // Set after the mark is handled, so the shown mark itself is counted and summing stops
        // from the next mark.
        shown = mark.phase == "scene-frame-shown";
    }
    for (const ViewerProcess::Mark& mark : marks) {
        // Example: resizes at 800 and 1200 ms and shown frames at 900 and 1300 ms give 1300; with
        // no resize lastResize is -1 and the first shown frame is taken.
        if (mark.phase == "scene-frame-shown" && mark.ms > lastResize) {
            run.settledShownMs = mark.ms;
            break;
        }
    }
}

}  // namespace

ViewerRun RunViewer(const std::string& exe, const std::string& scene, const std::string& home,
                    const ViewerOptions& options) {
    ViewerRun run;
    ViewerProcess process;
    // A failed start returns a run with ok and timedOut both false.
    if (!process.Start(exe, scene, home)) {
        return run;
    }
    const double shown = process.WaitForShownFrame(options.timeoutMs);
    if (shown >= 0) {
        run.ok = true;
        run.shownMs = shown;
        // The watch counts from the shown frame, not from now: with shown at 900 ms, watchMs 1500
        // and now 950 ms, it reads for 1450 ms more.
        process.ReadFor(shown + options.watchMs - process.NowMs());
        if (options.listsTimeoutMs > 0) {
            // Lists recorded after the frame show as "record" phases after it; wait for their end
            // only when there are some.
            bool afterShown = false, recording = false, recorded = false;
            for (const ViewerProcess::Mark& mark : process.Marks()) {
                // afterShown is updated last, so a record mark counts only when a shown frame came
                // before it.
                recording = recording || (afterShown && mark.phase == "record");
                recorded = recorded || mark.phase == "lists-recorded";
                afterShown = afterShown || mark.phase == "scene-frame-shown";
            }
            if (recording && !recorded) {
                // The deadline is listsTimeoutMs after the shown frame; if it has passed,
                // ReadUntil returns at once.
                process.ReadUntil(
                    [](const ViewerProcess::Mark& mark) { return mark.phase == "lists-recorded"; },
                    shown + options.listsTimeoutMs - process.NowMs());
            }
        }
    }
    if (run.ok && options.completeTimeoutMs > 0) {
        bool complete = false;
        for (const ViewerProcess::Mark& mark : process.Marks()) {
            complete = complete || mark.phase == "scene-frame-complete";
        }
        if (!complete) {
            // Unlike listsTimeoutMs, this deadline counts from the start, as only NowMs is
            // subtracted.
            process.ReadUntil(
                [](const ViewerProcess::Mark& mark) { return mark.phase == "scene-frame-complete"; },
                options.completeTimeoutMs - process.NowMs());
        }
    }
    // Summarised before Finish, which leaves the marks as they are, so the marks read in every
    // wait above are included.
    Summarise(process.Marks(), run);
    // A run with no shown frame counts as timed out only while the stream is still open, so an
    // early exit or crash is not reported as a timeout.
    run.timedOut = !run.ok && !process.StreamEnded();
    const ViewerProcess::Ending ending = process.Finish();
    run.exited = ending.byItself;
    run.exitStatus = ending.status;
    run.peakRssKb = ending.peakRssKb;
    return run;
}

}  // namespace bench
