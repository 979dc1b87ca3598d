// Starts the real viewer on a scene file and follows its phase marks (ORBISCOPE_PHASE_TRACE)
// until the first frame with the scene has reached the screen, then ends it. Message boxes go
// to its error stream (ORBISCOPE_MESSAGE_BOXES=stderr); its settings and caches go into the
// given home folder. Runs under the caller's X display (xvfb-run).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace bench {

// Nanoseconds of the steady clock, as the viewer's phase marks give them.
int64_t NowNs();

struct ViewerOptions {
    // How long to watch after the first shown frame (for a later resize of the view).
    double watchMs = 1500;
    // A run that shows no frame within this time is ended and counted as timed out.
    double timeoutMs = 60000;
};

// One start of the viewer: milliseconds from the start to each mark, by "phase begin" and
// "phase end" (the first of each), and summed durations of repeated phases.
struct ViewerRun {
    bool ok = false;        // a frame with the scene was shown
    bool timedOut = false;  // no frame within the time allowed
    bool exited = false;    // the viewer ended by itself before showing a frame
    int exitStatus = 0;     // its wait status then
    double shownMs = 0;
    // The viewer's peak resident memory up to its end, in kB (ru_maxrss).
    long peakRssKb = 0;
    std::map<std::string, double> firstMark;
    std::map<std::string, double> totalMs;
    std::map<std::string, int> begun;
    double nestedInDrawMs = 0;  // sort and recording done inside a draw
    // The first frame with the scene shown after the view's last resize (the scene's layout
    // applied), watched for a while after the first shown frame.
    double settledShownMs = 0;
};

ViewerRun RunViewer(const std::string& exe, const std::string& scene, const std::string& home,
                    const ViewerOptions& options = {});

}  // namespace bench
