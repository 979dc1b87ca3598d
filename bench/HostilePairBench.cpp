// Hostile scenes against their like-for-like twins in the real viewer, each figure printed as
// the ratio of the hostile scene to its twin with its goal beside it.
//
// Pairs: the peak memory of the viewer and its time from start to the first shown frame of the
// scene (goal, unless a pair says otherwise: at most 1.5 for memory and 2 for the frame):
// - screen-texts, volumes, markers, trails, merged-surfaces: one object against many or against
//   hostile counts and indices. For the volumes also the time until a frame with the complete
//   picture was shown (a frame may leave volumes for later).
// - label-sizes: 256 point markers with one label each in "Arial" at one pixel size (128)
//   against the same labels at pixel sizes 1 to 256. With --all-faces also label-faces: the
//   same in five faces (1,280 markers), against those faces at the one size.
// - screen-lines: one screen text of one line "x" against one of 1,000,000 lines "x"; also
//   the time of a resize of the window (asked for as a window manager does, up to the first
//   frame shown at the new size), against the twin's (goal: as quick).
// - empty-polygons: a surface of 3,000 vertices and no polygons against the same with
//   5,000,000 polygons of one index each (goal: memory at most 1.5).
// The peak memory of a pair that also resizes is the peak before the resize.
//
// Sections with figures of their own:
// - cycle-buttons: animation-cycle steps a second of a scene of 3 cycle blocks of 4,000
//   surfaces with an object tree, with 2,000 toggle buttons (whose ids no tree node stands
//   for) against without them (goal: 10 steps a second or more with the buttons).
// - memory-after: the resident memory of a viewer that showed a scene of 4,000,000 triangles
//   and was then given a one-triangle scene (dropped on its window as a file manager drops a
//   file), against a viewer that opened only the small scene (goal: at most 1.3).
//
// Rounds alternate the order of the two scenes; the figures are medians. A run that shows no
// frame within the time allowed is ended and reported as "> N s"; a viewer that ends on its
// own (a crash, a refusal) is reported with how it ended. Scenes that are slow before their
// fix take a minute or more a run: --rounds 1 keeps such a pair within a few minutes.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/hostile_pair_bench
//       [--rounds 3] [--timeout 90] [--only name] [--all-faces] [--viewer path] [--keep folder]
// --only names a pair or a section; --all-faces adds the five-face pair (slow before its fix).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSurface.h"
#include "ParticleRecords.h"
#include "SceneRecordsBTN.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsGLDC.h"
#include "SceneRecordsPNT.h"
#include "SceneRecordsVOLR.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"
#include "ViewerCycles.h"
#include "ViewerLaunch.h"
#include "ViewerWindow.h"

using namespace scenewriter;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

CommonFields InField(int id) {
    CommonFields common;
    common.id = id;
    common.fieldId = 1;
    return common;
}

// The environment and one field; the objects follow.
SceneWriter SceneStart() {
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.windowSize = std::pair<int32_t, int32_t>{kWidth, kHeight};
    env.Write(writer, CommonFields{});
    CommonFields field;
    field.id = 1;
    field.fieldId = 1;
    FieldRecord().Write(writer, field);
    return writer;
}

// One screen-text record holding `texts` texts of 30 "W" and 5 line feeds at size 1000.
SceneWriter ScreenTexts(int texts) {
    SceneWriter writer = SceneStart();
    ScreenTextRecord record;
    for (int i = 0; i < texts; ++i) {
        ScreenTextRecord::Text text;
        text.x = -0.9f;
        text.y = 0.8f - 0.04f * static_cast<float>(i);
        text.size = 1000.0f;
        text.flags = 0x20;
        text.text = std::u16string(30, u'W') + std::u16string(5, u'\n');
        record.texts.push_back(text);
    }
    record.Write(writer, InField(2));
    return writer;
}

// `count` volume records of 2 x 2 x 2 values.
SceneWriter Volumes(int count) {
    SceneWriter writer = SceneStart();
    for (int i = 0; i < count; ++i) {
        VolumeRecordFields::Grid(2, 2, 2, [](int x, int y, int z) {
            return (x + y + z) / 3.0;
        }).Write(writer, InField(10 + i));
    }
    return writer;
}

// `count` point markers, each with one label in a font of size 100000.
SceneWriter Markers(int count) {
    SceneWriter writer = SceneStart();
    for (int i = 0; i < count; ++i) {
        PointMarkerRecord marker;
        marker.color = 0x00FFFF;
        const float x = -0.5f + static_cast<float>(i % 20) * 0.05f;
        const float y = -0.5f + static_cast<float>(i / 20) * 0.05f;
        marker.points = {{x, y, 0.0f}};
        marker.labels = {{u"P", {x, y, 0.0f}}};
        marker.fontSize = 100000;
        marker.Write(writer, InField(10 + i));
    }
    return writer;
}

// Particle trails: one particle of three steps, or no particle with the most steps and no
// trail interval.
SceneWriter Trails(bool hostile) {
    SceneWriter writer = SceneStart();
    ParticleTrailRecord record;
    record.glyphSize = 20.0f;
    if (hostile) {
        record.steps = INT_MAX;
        record.trailInterval = 0;
    } else {
        record.colors = {0x0000FF};
        record.Fill(1, 3, [](int, int j) { return TrackPoint{0, 0.2f * static_cast<float>(j), 0, 0}; });
    }
    record.Write(writer, InField(2));
    return writer;
}

// Two triangles of one id, colour and flags, which the walker merges; the hostile pair has an
// unused index 0x7fffffff after each triangle's three.
SceneWriter MergedSurfaces(bool hostile) {
    SceneWriter writer = SceneStart();
    for (float x0 : {-0.8f, 0.2f}) {
        const PolyRecord rec = MergeableTriangle(x0, hostile);
        writer.Object("POLY", InField(3), rec.Tagged(), rec.Legacy());
    }
    return writer;
}

// The font size in tenths of a point that gives a font of `pixels` pixels: the viewer takes
// tenths t as round(t x 96 / 720) pixels (a point font at 96 dots an inch), 7.5 tenths a pixel;
// half a tenth more for odd sizes keeps the rounding on the pixel size.
int32_t TenthsForPixels(int pixels) {
    return (15 * pixels + 1) / 2;
}

// 256 point markers for each face, each with one label (its number) in a font of its own: at
// the pixel sizes 1 to 256, or all at 128 pixels.
SceneWriter Labels(const std::vector<std::u16string>& faces, bool manySizes) {
    SceneWriter writer = SceneStart();
    const int count = 256 * static_cast<int>(faces.size());
    const int columns = faces.size() > 1 ? 32 : 16;
    const int rows = (count + columns - 1) / columns;
    int i = 0;
    for (const std::u16string& face : faces) {
        for (int pixels = 1; pixels <= 256; ++pixels, ++i) {
            PointMarkerRecord marker;
            marker.color = 0x00FFFF;
            marker.textColor = 0xFFFFFF;
            const float x = -0.9f + 1.8f * static_cast<float>(i % columns) / static_cast<float>(columns);
            const float y = -0.9f + 1.8f * static_cast<float>(i / columns) / static_cast<float>(rows);
            marker.points = {{x, y, 0.0f}};
            const std::string number = std::to_string(i);
            marker.labels = {{std::u16string(number.begin(), number.end()), {x, y, 0.0f}}};
            marker.fontFace = face;
            marker.fontSize = TenthsForPixels(manySizes ? pixels : 128);
            marker.Write(writer, InField(10 + i));
        }
    }
    return writer;
}

// One screen text of `lines` lines "x" at size 5 (2 bytes a line in the file).
SceneWriter ScreenLines(int lines) {
    SceneWriter writer = SceneStart();
    ScreenTextRecord record;
    ScreenTextRecord::Text text;
    text.x = -0.9f;
    text.y = 0.8f;
    text.size = 5.0f;
    text.flags = 0x20;
    text.text.reserve(2 * static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        text.text += i == 0 ? u"x" : u"\nx";
    }
    record.texts.push_back(std::move(text));
    record.Write(writer, InField(2));
    return writer;
}

// A surface of 3,000 vertices (a 60 x 50 grid) and `polygons` polygons of one index each.
SceneWriter OneIndexPolygons(int polygons) {
    SceneWriter writer = SceneStart();
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(0, 200, 0);
    rec.min[0] = rec.min[1] = rec.min[2] = -1;
    rec.range[0] = rec.range[1] = rec.range[2] = 2;
    constexpr int kColumns = 60, kRows = 50;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            rec.AddVertex(-0.8f + 1.6f * i / (kColumns - 1), -0.8f + 1.6f * j / (kRows - 1), 0, 0, 0, 1);
        }
    }
    rec.polygonSizes.assign(static_cast<size_t>(polygons), 1);
    rec.indices.resize(static_cast<size_t>(polygons));
    for (int k = 0; k < polygons; ++k) {
        rec.indices[static_cast<size_t>(k)] = k % (kColumns * kRows);
    }
    writer.Object("POLY", InField(2), rec.Tagged(), rec.Legacy());
    return writer;
}

struct Pair {
    std::string name;
    std::string twinLabel, hostileLabel;
    SceneWriter twin, hostile;
    bool complete = false;  // also the time until the complete picture
    bool resize = false;    // also the time of a resize of the window
    double memoryGoal = 1.5;
    double frameGoal = 2.0;  // 0: no goal for the frame
};

std::vector<Pair> Pairs(const std::string& only, bool allFaces) {
    std::vector<Pair> pairs;
    // Large scenes are written only for the pair asked for.
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    if (wanted("screen-texts")) {
        pairs.push_back({"screen-texts", "1 text", "40 texts", ScreenTexts(1), ScreenTexts(40)});
    }
    if (wanted("volumes")) {
        pairs.push_back({"volumes", "1 volume", "100 volumes", Volumes(1), Volumes(100), true});
    }
    if (wanted("markers")) {
        pairs.push_back({"markers", "1 marker", "300 markers", Markers(1), Markers(300)});
    }
    if (wanted("trails")) {
        pairs.push_back({"trails", "1 particle", "0 x INT_MAX steps", Trails(false), Trails(true)});
    }
    if (wanted("merged-surfaces")) {
        pairs.push_back({"merged-surfaces", "used indices", "unused INT_MAX", MergedSurfaces(false),
                         MergedSurfaces(true)});
    }
    if (wanted("label-sizes")) {
        pairs.push_back({"label-sizes", "256 at 128 px", "256 at 1..256 px", Labels({u"Arial"}, false),
                         Labels({u"Arial"}, true)});
    }
    if ((allFaces && only.empty()) || only == "label-faces") {
        const std::vector<std::u16string> faces = {u"Arial", u"Times New Roman", u"Courier New", u"MS Gothic",
                                                   u"MS PGothic"};
        pairs.push_back(
            {"label-faces", "5 x 256 at 128 px", "5 x 256 sizes", Labels(faces, false), Labels(faces, true)});
    }
    if (wanted("screen-lines")) {
        Pair pair{"screen-lines", "1 line", "1,000,000 lines", ScreenLines(1), ScreenLines(1000000)};
        pair.resize = true;
        pairs.push_back(std::move(pair));
    }
    if (wanted("empty-polygons")) {
        Pair pair{"empty-polygons", "no polygons", "5M one-index", OneIndexPolygons(0),
                  OneIndexPolygons(5000000)};
        pair.frameGoal = 0;
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Marks that stand alone; every other phase is a begin and end pair.
bool IsPointMark(const std::string& phase) {
    return phase == "main" || phase == "scene-frame-shown" || phase == "scene-frame-complete" ||
           phase == "view-resize" || phase == "lists-recorded";
}

// The viewer is still at work on what its marks say: a phase begun and not ended, a resize whose
// frame has not been shown, or display lists being recorded after a shown frame and not done.
bool Busy(const std::vector<bench::ViewerProcess::Mark>& marks) {
    std::vector<std::pair<std::string, int>> open;
    double lastResize = -1, lastShown = -1, lastRecord = -1, lastRecorded = -1;
    for (const bench::ViewerProcess::Mark& mark : marks) {
        if (mark.phase == "view-resize") {
            lastResize = mark.ms;
        } else if (mark.phase == "scene-frame-shown") {
            lastShown = mark.ms;
        } else if (mark.phase == "lists-recorded") {
            lastRecorded = mark.ms;
        } else if (mark.phase == "record" && lastShown >= 0) {
            lastRecord = mark.ms;
        }
        if (IsPointMark(mark.phase)) {
            continue;
        }
        auto found =
            std::find_if(open.begin(), open.end(), [&](const auto& p) { return p.first == mark.phase; });
        if (found == open.end()) {
            found = open.insert(open.end(), {mark.phase, 0});
        }
        found->second += mark.begin ? 1 : -1;
    }
    const bool phaseOpen = std::any_of(open.begin(), open.end(), [](const auto& p) { return p.second > 0; });
    return phaseOpen || lastResize > lastShown || lastRecord > lastRecorded;
}

// Reads marks until the viewer has been quiet for quietMs and is not busy, or until the program
// has run untilMs; false when it was still at work then (or its stream ended).
bool Settle(bench::ViewerProcess& process, double quietMs, double untilMs) {
    while (!process.StreamEnded() && process.NowMs() < untilMs) {
        const size_t before = process.Marks().size();
        process.ReadFor(std::min(quietMs, untilMs - process.NowMs()));
        if (process.Marks().size() == before && !Busy(process.Marks())) {
            return true;
        }
    }
    return false;
}

// The shown top-level window of the viewer, waited for up to a few seconds; 0 when none.
uint32_t FindWindow(bench::ViewerWindow& x, const bench::ViewerProcess& process) {
    for (int i = 0; i < 50; ++i) {
        if (const uint32_t window = x.Find(process.Pid())) {
            return window;
        }
        usleep(100000);
    }
    return 0;
}

// Fills how the run ended from the process's ending.
void Ended(bench::ViewerProcess& process, bench::ViewerRun& run) {
    run.timedOut = !run.ok && !process.StreamEnded();
    const bench::ViewerProcess::Ending ending = process.Finish();
    run.exited = ending.byItself;
    run.exitStatus = ending.status;
    if (run.peakRssKb == 0) {
        run.peakRssKb = ending.peakRssKb;
    }
}

// One start of the viewer up to its first shown frame; once it has settled, its window is
// made 120 x 80 pixels larger and the time from that request to the first frame shown after
// the view took the new size is resizeMs (-1: none within the time allowed). The peak memory
// is the peak before the resize.
bench::ViewerRun RunWithResize(const std::string& viewer, const std::string& scene, const std::string& home,
                               double timeoutMs, double& resizeMs) {
    resizeMs = -1;
    bench::ViewerRun run;
    bench::ViewerProcess process;
    if (!process.Start(viewer, scene, home)) {
        return run;
    }
    const double shown = process.WaitForShownFrame(timeoutMs);
    if (shown >= 0) {
        run.ok = true;
        run.shownMs = shown;
        Settle(process, 1500, shown + timeoutMs);
        run.peakRssKb = process.StatusKb("VmHWM");
        bench::ViewerWindow x;
        const uint32_t window = FindWindow(x, process);
        int width = 0, height = 0;
        if (window && x.Size(window, width, height)) {
            const double asked = process.NowMs();
            bool resized = false;
            double shownAfter = -1;
            x.Resize(window, width + 120, height + 80);
            process.ReadUntil(
                [&](const bench::ViewerProcess::Mark& mark) {
                    resized = resized || (mark.phase == "view-resize" && mark.ms >= asked);
                    if (resized && mark.phase == "scene-frame-shown") {
                        shownAfter = mark.ms;
                        return true;
                    }
                    return false;
                },
                timeoutMs);
            if (shownAfter >= 0) {
                resizeMs = shownAfter - asked;
            }
        } else {
            std::fprintf(stderr, "no window of the viewer found for the resize\n");
        }
    }
    Ended(process, run);
    return run;
}

// What the runs of one scene came to: medians over the runs that showed a frame, or how the
// others ended.
struct Summary {
    double shownS = 0;
    double completeS = 0;  // 0: no run showed the complete picture
    double peakMb = 0;
    std::string failure;  // empty when every run showed a frame
};

std::string FailureOf(const bench::ViewerRun& run, double timeoutS) {
    if (run.ok) {
        return {};
    }
    if (run.timedOut) {
        char text[64];
        std::snprintf(text, sizeof text, "> %.0f s", timeoutS);
        return text;
    }
    if (run.exited && WIFSIGNALED(run.exitStatus)) {
        return "ended by signal " + std::to_string(WTERMSIG(run.exitStatus));
    }
    if (run.exited) {
        return "exited with " + std::to_string(WEXITSTATUS(run.exitStatus));
    }
    return "no frame";
}

Summary Summarise(const std::vector<bench::ViewerRun>& runs, double timeoutS) {
    Summary summary;
    std::vector<double> shown, complete, peak;
    for (const bench::ViewerRun& run : runs) {
        peak.push_back(run.peakRssKb / 1024.0);
        if (run.ok) {
            shown.push_back(run.shownMs / 1000.0);
            if (run.completeShownMs > 0) {
                complete.push_back(run.completeShownMs / 1000.0);
            }
        } else {
            summary.failure = FailureOf(run, timeoutS);
        }
    }
    summary.shownS = Median(shown);
    summary.completeS = complete.size() == shown.size() ? Median(complete) : 0;
    summary.peakMb = Median(peak);
    return summary;
}

// A ratio with its goal beside it: "3.40x (<= 1.50)".
std::string WithGoal(const std::string& ratio, double goal) {
    char text[48];
    if (goal > 0) {
        std::snprintf(text, sizeof text, "%7s (<= %.2f)", ratio.c_str(), goal);
    } else {
        std::snprintf(text, sizeof text, "%7s %10s", ratio.c_str(), "");
    }
    return text;
}

struct Settings {
    int rounds = 3;
    double timeoutS = 90;
    std::string viewer;
    std::string folder;
};

bool SavePair(const SceneWriter& twin, const SceneWriter& hostile, const std::string& twinPath,
              const std::string& hostilePath) {
    if (!twin.Save(twinPath) || !hostile.Save(hostilePath)) {
        std::fprintf(stderr, "cannot write the scenes %s and %s\n", twinPath.c_str(), hostilePath.c_str());
        return false;
    }
    return true;
}

// Runs twin and hostile `rounds` times each, in alternating order.
void Alternate(int rounds, const std::function<void()>& twin, const std::function<void()>& hostile) {
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            twin();
            hostile();
        } else {
            hostile();
            twin();
        }
    }
}

bool RunPair(const Pair& pair, const Settings& settings) {
    const double timeoutS = settings.timeoutS;
    const std::string twinPath = settings.folder + "/" + pair.name + "-twin.Orbiscope";
    const std::string hostilePath = settings.folder + "/" + pair.name + "-hostile.Orbiscope";
    if (!SavePair(pair.twin, pair.hostile, twinPath, hostilePath)) {
        return false;
    }
    bench::ViewerOptions options;
    options.watchMs = 0;  // the first shown frame is all that is measured
    options.timeoutMs = timeoutS * 1000.0;
    // The complete picture may take a while after the first frame: the time-out counts from
    // the start.
    options.completeTimeoutMs = pair.complete ? timeoutS * 1000.0 : 0;
    std::vector<bench::ViewerRun> twinRuns, hostileRuns;
    std::vector<double> twinResize, hostileResize;
    auto run = [&](const std::string& path, std::vector<bench::ViewerRun>& runs,
                   std::vector<double>& resizes) {
        if (pair.resize) {
            double resizeMs = -1;
            runs.push_back(
                RunWithResize(settings.viewer, path, settings.folder, timeoutS * 1000.0, resizeMs));
            resizes.push_back(resizeMs);
        } else {
            runs.push_back(bench::RunViewer(settings.viewer, path, settings.folder, options));
        }
    };
    Alternate(
        settings.rounds, [&] { run(twinPath, twinRuns, twinResize); },
        [&] { run(hostilePath, hostileRuns, hostileResize); });
    const Summary twin = Summarise(twinRuns, timeoutS);
    const Summary hostile = Summarise(hostileRuns, timeoutS);
    auto frame = [](const Summary& s) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", s.shownS);
        return s.failure.empty() ? std::string(text) : s.failure;
    };
    char memoryRatio[32] = "-", frameRatio[32] = "-";
    if (twin.peakMb > 0) {
        std::snprintf(memoryRatio, sizeof memoryRatio, "%.2fx", hostile.peakMb / twin.peakMb);
    }
    if (twin.failure.empty() && hostile.failure.empty() && twin.shownS > 0) {
        std::snprintf(frameRatio, sizeof frameRatio, "%.2fx", hostile.shownS / twin.shownS);
    } else if (twin.failure.empty() && twin.shownS > 0 && hostile.failure.rfind(">", 0) == 0) {
        std::snprintf(frameRatio, sizeof frameRatio, "> %.0fx", timeoutS / twin.shownS);
    }
    std::printf("%-16s %-18s %9.0f %8s | %-18s %9.0f %8s | %s %s\n", pair.name.c_str(),
                pair.twinLabel.c_str(), twin.peakMb, frame(twin).c_str(), pair.hostileLabel.c_str(),
                hostile.peakMb, frame(hostile).c_str(), WithGoal(memoryRatio, pair.memoryGoal).c_str(),
                WithGoal(frameRatio, pair.frameGoal).c_str());
    if (pair.complete) {
        auto complete = [&](const Summary& s) {
            char text[32] = "-";
            if (s.failure.empty() && s.completeS > 0) {
                std::snprintf(text, sizeof text, "%.2f", s.completeS);
            } else if (s.failure.empty()) {
                std::snprintf(text, sizeof text, "> %.0f s", timeoutS);
            }
            return std::string(text);
        };
        char completeRatio[32] = "-";
        if (twin.completeS > 0 && hostile.completeS > 0) {
            std::snprintf(completeRatio, sizeof completeRatio, "%.2fx", hostile.completeS / twin.completeS);
        }
        std::printf("%-16s %-18s %9s %8s | %-18s %9s %8s | %s %s\n", "", "complete picture", "",
                    complete(twin).c_str(), "", "", complete(hostile).c_str(), WithGoal("", 0).c_str(),
                    WithGoal(completeRatio, pair.frameGoal).c_str());
    }
    if (pair.resize) {
        // Medians over the runs that resized; "> N s" when a run showed a frame and no resized one.
        auto resize = [&](const std::vector<double>& ms, const Summary& s, double& median) {
            std::vector<double> done;
            bool missed = false;
            for (double m : ms) {
                if (m >= 0) {
                    done.push_back(m / 1000.0);
                } else {
                    missed = true;
                }
            }
            median = missed ? -1 : Median(done);
            char text[32] = "-";
            if (missed && s.failure.empty()) {
                std::snprintf(text, sizeof text, "> %.0f s", timeoutS);
            } else if (!missed) {
                std::snprintf(text, sizeof text, "%.3f", median);
            }
            return std::string(text);
        };
        double twinS = -1, hostileS = -1;
        const std::string twinText = resize(twinResize, twin, twinS);
        const std::string hostileText = resize(hostileResize, hostile, hostileS);
        char resizeRatio[32] = "-";
        if (twinS > 0 && hostileS > 0) {
            std::snprintf(resizeRatio, sizeof resizeRatio, "%.2fx", hostileS / twinS);
        } else if (twinS > 0 && hostileText.rfind(">", 0) == 0) {
            std::snprintf(resizeRatio, sizeof resizeRatio, "> %.0fx", timeoutS / twinS);
        }
        std::printf("%-16s %-18s %9s %8s | %-18s %9s %8s | %s %7s (as quick)\n", "", "resize", "",
                    twinText.c_str(), "", "", hostileText.c_str(), WithGoal("", 0).c_str(), resizeRatio);
    }
    std::fflush(stdout);
    return true;
}

// ---- Animation-cycle steps with toggle buttons

constexpr int kCycleSurfaces = 4000;
constexpr int kCycleButtons = 2000;
constexpr double kCycleStepsGoal = 10;

// 3 cycle blocks of 4,000 surfaces of 50 triangles (ids from 1000), an object tree with a node
// for the field and one for each surface id (so that every surface stays shown across the
// steps), and `buttons` toggle buttons before the blocks, of ids that no node stands for.
SceneWriter CyclingScene(const std::vector<PolyRecord>& pieces, int buttons) {
    SceneWriter writer(2);
    bench::WriteSceneFrame(writer);
    std::vector<TreeNode> nodes;
    auto node = [&](const std::string& name, int32_t data, int32_t id, int32_t parent) {
        TreeNode n;
        n.name = std::u16string(name.begin(), name.end());
        n.data = data;
        n.id = id;
        n.parent = parent;
        nodes.push_back(n);
    };
    node("Field", 1, 1, -1);
    node("Surfaces", -1, 2, -1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        node("Surface " + std::to_string(i), 1000 + static_cast<int32_t>(i), 3 + static_cast<int32_t>(i), 2);
    }
    writer.Tree(nodes);
    const ButtonRecord button =
        ButtonRecord::Picture(16, 16, [](int x, int y) { return (x + y) % 2 ? 0xC0C0C0u : 0x404040u; });
    for (int k = 0; k < buttons; ++k) {
        button.Write(writer, CommonFields::Of(100000 + k, -1));
    }
    for (int cycle = 0; cycle < 3; ++cycle) {
        writer.BeginCycle();
        bench::WriteSurfaces(writer, pieces, 1000);
        writer.EndCycle();
    }
    return writer;
}

bool CycleButtons(const Settings& settings) {
    const size_t triangles = static_cast<size_t>(kCycleSurfaces) * bench::kTrianglesPerPiece;
    const PolyRecord sheet = bench::MakeWavySheet(bench::SheetSideFor(triangles));
    const std::vector<PolyRecord> pieces =
        bench::CutIntoPieces(sheet, bench::kTrianglesPerPiece, static_cast<size_t>(kCycleSurfaces));
    const std::string twinPath = settings.folder + "/cycle-buttons-twin.Orbiscope";
    const std::string hostilePath = settings.folder + "/cycle-buttons-hostile.Orbiscope";
    if (!SavePair(CyclingScene(pieces, 0), CyclingScene(pieces, kCycleButtons), twinPath, hostilePath)) {
        return false;
    }
    std::vector<double> twinSteps, hostileSteps;
    auto run = [&](const std::string& path, std::vector<double>& steps) {
        const bench::CycleRun cycles =
            bench::RunCycles(settings.viewer, path, settings.folder, 5000, settings.timeoutS * 1000.0);
        steps.push_back(cycles.steps > 0 && cycles.seconds > 0 ? cycles.steps / cycles.seconds : 0.0);
    };
    Alternate(
        settings.rounds, [&] { run(twinPath, twinSteps); }, [&] { run(hostilePath, hostileSteps); });
    const double twin = Median(twinSteps), hostile = Median(hostileSteps);
    char ratio[32] = "-";
    if (twin > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2fx", hostile / twin);
    }
    std::printf(
        "\ncycle-buttons: animation-cycle steps a second, 3 cycle blocks x %d surfaces of %d triangles and a "
        "tree (the cycle timer asks for 20)\n"
        "  without buttons %.2f steps/s | with %d buttons %.2f steps/s | ratio %s | goal: %.0f steps/s or "
        "more with the buttons\n",
        kCycleSurfaces, bench::kTrianglesPerPiece, twin, kCycleButtons, hostile, ratio, kCycleStepsGoal);
    std::fflush(stdout);
    return true;
}

// ---- Resident memory after a large scene is replaced by a small one

constexpr size_t kLargeTriangles = 4000000;
constexpr double kMemoryAfterGoal = 1.3;

// One triangle across the middle of the view.
SceneWriter OneTriangle() {
    SceneWriter writer = SceneStart();
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(0, 200, 0);
    rec.min[0] = rec.min[1] = rec.min[2] = -1;
    rec.range[0] = rec.range[1] = rec.range[2] = 2;
    rec.AddVertex(-0.5f, -0.4f, 0, 0, 0, 1);
    rec.AddVertex(0.5f, -0.4f, 0, 0, 0, 1);
    rec.AddVertex(0, 0.5f, 0, 0, 0, 1);
    rec.AddPolygon({0, 1, 2});
    writer.Object("POLY", InField(2), rec.Tagged(), rec.Legacy());
    return writer;
}

// A wavy sheet of at least 4,000,000 triangles in one surface record.
SceneWriter LargeSheet() {
    SceneWriter writer = SceneStart();
    const PolyRecord sheet = bench::MakeWavySheet(bench::SheetSideFor(kLargeTriangles));
    writer.Object("POLY", InField(2), sheet.Tagged(), sheet.Legacy());
    return writer;
}

// The resident memory in kB of a viewer once it has settled after showing `scene`; with `after`
// the scene is then dropped on its window and the memory read once the viewer has settled after
// showing that one (largeKb: the memory before the drop). -1 when a step failed (why says which).
long ResidentAfter(const Settings& settings, const std::string& scene, const std::string& after,
                   long& largeKb, std::string& why) {
    const double timeoutMs = settings.timeoutS * 1000.0;
    bench::ViewerProcess process;
    if (!process.Start(settings.viewer, scene, settings.folder)) {
        why = "cannot start the viewer";
        return -1;
    }
    const double shown = process.WaitForShownFrame(timeoutMs);
    if (shown < 0) {
        why = "no frame of " + scene;
        return -1;
    }
    if (!Settle(process, 1500, shown + timeoutMs)) {
        why = "the viewer did not settle after its first scene";
        return -1;
    }
    if (after.empty()) {
        return process.StatusKb("VmRSS");
    }
    largeKb = process.StatusKb("VmRSS");
    bench::ViewerWindow x;
    const uint32_t window = FindWindow(x, process);
    if (!window) {
        why = "no window of the viewer found";
        return -1;
    }
    const double dropAt = process.NowMs();
    if (!x.DropFile(window, after, timeoutMs, why)) {
        return -1;
    }
    // The drop opens the file before it is reported finished; its frame may still be on its way.
    bool parsed = false;
    double shownAfter = -1;
    auto showsTheDropped = [&](const bench::ViewerProcess::Mark& mark) {
        parsed = parsed || (mark.phase == "parse" && !mark.begin && mark.ms >= dropAt);
        if (parsed && mark.phase == "scene-frame-shown") {
            shownAfter = mark.ms;
            return true;
        }
        return false;
    };
    for (const bench::ViewerProcess::Mark& mark : process.Marks()) {
        if (showsTheDropped(mark)) {
            break;
        }
    }
    if (shownAfter < 0) {
        process.ReadUntil(showsTheDropped, timeoutMs);
    }
    if (shownAfter < 0) {
        why = parsed ? "no frame of the dropped scene" : "the dropped scene was not opened";
        return -1;
    }
    if (!Settle(process, 1500, shownAfter + timeoutMs)) {
        why = "the viewer did not settle after the dropped scene";
        return -1;
    }
    return process.StatusKb("VmRSS");
}

bool MemoryAfter(const Settings& settings) {
    const std::string smallPath = settings.folder + "/memory-after-small.Orbiscope";
    const std::string largePath = settings.folder + "/memory-after-large.Orbiscope";
    if (!SavePair(OneTriangle(), LargeSheet(), smallPath, largePath)) {
        return false;
    }
    std::vector<double> twinMb, afterMb, largeMb;
    std::string failure;
    auto run = [&](bool replaced) {
        long largeKb = -1;
        std::string why;
        const long kb = replaced ? ResidentAfter(settings, largePath, smallPath, largeKb, why)
                                 : ResidentAfter(settings, smallPath, "", largeKb, why);
        if (kb < 0) {
            failure = why;
            return;
        }
        (replaced ? afterMb : twinMb).push_back(kb / 1024.0);
        if (replaced) {
            largeMb.push_back(largeKb / 1024.0);
        }
    };
    Alternate(
        settings.rounds, [&] { run(false); }, [&] { run(true); });
    std::printf(
        "\nmemory-after: resident memory once settled, a viewer that showed %zu triangles and was then given "
        "one triangle (a file dropped on its window)\n",
        2 * static_cast<size_t>(bench::SheetSideFor(kLargeTriangles) - 1) *
            static_cast<size_t>(bench::SheetSideFor(kLargeTriangles) - 1));
    if (twinMb.empty() || afterMb.empty()) {
        std::printf("  not measured: %s\n", failure.c_str());
        std::fflush(stdout);
        return true;
    }
    const double twin = Median(twinMb), after = Median(afterMb);
    std::printf(
        "  only the small scene %.0f MB | large (%.0f MB) then small %.0f MB | ratio %.2fx (<= %.2f)%s%s\n",
        twin, Median(largeMb), after, after / twin, kMemoryAfterGoal,
        failure.empty() ? "" : "; a run failed: ", failure.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    settings.viewer = ORBISCOPE_VIEWER_PATH;
    std::string only;
    std::string keep;
    bool allFaces = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            settings.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--timeout" && i + 1 < argc) {
            settings.timeoutS = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--all-faces") {
            allFaces = true;
        } else if (a == "--viewer" && i + 1 < argc) {
            settings.viewer = argv[++i];
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
        return 2;
    }
    char folderTemplate[] = "/tmp/hostile_pair_benchXXXXXX";
    settings.folder = keep.empty() ? std::string(mkdtemp(folderTemplate)) : keep;
    std::filesystem::create_directories(settings.folder);

    const std::vector<std::string> names = {"screen-texts",    "volumes",       "markers",     "trails",
                                            "merged-surfaces", "label-sizes",   "label-faces", "screen-lines",
                                            "empty-polygons",  "cycle-buttons", "memory-after"};
    if (!only.empty() && std::find(names.begin(), names.end(), only) == names.end()) {
        std::fprintf(stderr, "no pair or section named %s\n", only.c_str());
        return 2;
    }
    std::printf("viewer %s; %d rounds, each scene at most %.0f s; medians\n", settings.viewer.c_str(),
                settings.rounds, settings.timeoutS);
    const std::vector<Pair> pairs = Pairs(only, allFaces);
    bool ok = true;
    if (!pairs.empty()) {
        std::printf("%-16s %-18s %9s %8s | %-18s %9s %8s | %18s %18s\n", "pair", "twin", "peak MB", "frame s",
                    "hostile", "peak MB", "frame s", "memory (goal)", "frame (goal)");
    }
    for (const Pair& pair : pairs) {
        ok = RunPair(pair, settings) && ok;
    }
    if (!pairs.empty()) {
        std::printf("(a run ended at its time-out has its peak memory up to then: a lower bound)\n");
    }
    if (only.empty() || only == "cycle-buttons") {
        ok = CycleButtons(settings) && ok;
    }
    if (only.empty() || only == "memory-after") {
        ok = MemoryAfter(settings) && ok;
    }
    if (keep.empty()) {
        std::filesystem::remove_all(settings.folder);
    }
    return ok ? 0 : 1;
}
