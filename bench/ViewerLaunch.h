// Starts the real viewer on a scene file as a user starts it (`-OST file`) and reads back its
// phase marks (ORBISCOPE_PHASE_TRACE=1: one line per mark on its error stream, stamped with the
// monotonic clock). Message boxes go to that stream too (ORBISCOPE_MESSAGE_BOXES=stderr), its
// standard output is dropped, and its settings and caches go into the given home folder (HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME). Runs under the caller's X display (xvfb-run). No Qt or GL:
// only the process, its marks, its CPU time and its peak memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Nanoseconds of the steady clock (CLOCK_MONOTONIC), as the viewer's phase marks give them.
int64_t NowNs();

// One running viewer, read as it goes. Ended (SIGKILL) when the object goes, unless Finish
// ended it before.
class ViewerProcess {
public:
    struct Mark {
        std::string phase;
        bool begin;
        double ms;  // since the start
    };
    // How the viewer ended.
    struct Ending {
        bool byItself = false;  // it ended on its own (a crash, a refusal) rather than being ended here
        int status = 0;         // its wait status then
        long peakRssKb = 0;     // peak resident memory up to its end (ru_maxrss); 0 when not reaped
    };

    ViewerProcess() = default;
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;
    ~ViewerProcess();

    // home must exist; false when the program cannot be started.
    bool Start(const std::string& exe, const std::string& scene, const std::string& home);
    // Reads marks until stop returns true for one (true) or timeoutMs has passed or the program's
    // error stream ended (false). Every mark read is kept, the rest of a read buffer too.
    bool ReadUntil(const std::function<bool(const Mark&)>& stop, double timeoutMs);
    // Reads marks for ms (less when the stream ends).
    void ReadFor(double ms);
    // Reads until the first shown frame of the scene; its time from the start, or -1 when none
    // came within timeoutMs or the program ended first.
    double WaitForShownFrame(double timeoutMs);
    const std::vector<Mark>& Marks() const { return m_marks; }
    // Milliseconds since the start.
    double NowMs() const;
    // CPU time of the program so far (every thread: the rasteriser's too), in seconds; -1 when
    // it cannot be read.
    double CpuSeconds() const;
    // A memory figure of the running program in kB from its status ("VmRSS": resident now,
    // "VmHWM": the peak so far); -1 when it cannot be read.
    long StatusKb(const char* field) const;
    // Its process id; -1 when not running.
    int Pid() const { return m_pid; }
    // The error stream closed: the program has ended or is ending by itself.
    bool StreamEnded() const { return m_streamEnded; }
    // Ends the program and reaps it. One whose stream ended is given up to graceMs to end by
    // itself (so that its own status is seen); any other is killed at once.
    Ending Finish(double graceMs = 5000);

private:
    void Handle(const std::string& line);
    int m_pid = -1;
    int m_fd = -1;
    bool m_streamEnded = false;
    int64_t m_startNs = 0;
    std::string m_pending;
    std::vector<Mark> m_marks;
};

struct ViewerOptions {
    // A run that shows no frame within this time is ended and counted as timed out.
    double timeoutMs = 60000;
    // How long to watch after the first shown frame (for a later resize of the view).
    double watchMs = 1500;
    // Watch on until the display lists recorded after the first frame are done ("lists-recorded"),
    // at most this long after that frame, so that the peak memory counts them; 0: do not wait.
    double listsTimeoutMs = 0;
    // Watch on until a frame with the complete picture has been shown ("scene-frame-complete":
    // no volume left for later), at most this long after the start; 0: do not wait.
    double completeTimeoutMs = 0;
};

// One start of the viewer up to its first shown frame (and the watch after it), then ended:
// milliseconds from the start to each mark, by "phase begin" and "phase end" (the first of
// each, the watch included), and summed durations of the phases up to the first shown frame.
struct ViewerRun {
    bool ok = false;        // a frame with the scene was shown
    bool timedOut = false;  // no frame within the time allowed
    bool exited = false;    // the viewer ended by itself before it was ended here
    int exitStatus = 0;     // its wait status then
    double shownMs = 0;
    // The viewer's peak resident memory up to its end, in kB (ru_maxrss).
    long peakRssKb = 0;
    std::map<std::string, double> firstMark;
    std::map<std::string, double> totalMs;
    std::map<std::string, int> begun;
    double nestedInDrawMs = 0;  // sort and recording done inside a draw
    // The first frame with the scene shown after the view's last resize (the scene's layout
    // applied), within the watch.
    double settledShownMs = 0;
    // When the display lists were first reported recorded (0: not reported).
    double listsRecordedMs = 0;
    // When a frame with the complete picture was first shown (0: not within the watch).
    double completeShownMs = 0;
};

ViewerRun RunViewer(const std::string& exe, const std::string& scene, const std::string& home,
                    const ViewerOptions& options = {});

}  // namespace bench
