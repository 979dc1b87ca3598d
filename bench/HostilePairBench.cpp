// Hostile scenes against their one-object twins in the real viewer: for each pair, the peak
// memory of the viewer and its time from start to the first shown frame of the scene, as the
// ratio of the hostile scene to its twin (goal: at most 1.5 for memory and 2 for the frame).
// Where a frame may leave work for later (the volumes beyond a frame's allowance), also the
// time until a frame with the complete picture was shown.
// Rounds alternate the order of the two scenes; the figures are medians. A run that shows no
// frame within the time allowed is ended and reported as "> N s"; a viewer that ends on its
// own (a crash, a refusal) is reported with how it ended.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/hostile_pair_bench
//       [--rounds 3] [--timeout 90] [--only name] [--viewer path] [--keep folder]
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

#include "ParticleRecords.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsGLDC.h"
#include "SceneRecordsPNT.h"
#include "SceneRecordsVOLR.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"
#include "ViewerLaunch.h"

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

struct Pair {
    std::string name;
    std::string twinLabel, hostileLabel;
    SceneWriter twin, hostile;
    bool complete = false;  // also the time until the complete picture
};

std::vector<Pair> Pairs() {
    std::vector<Pair> pairs;
    pairs.push_back({"screen-texts", "1 text", "40 texts", ScreenTexts(1), ScreenTexts(40)});
    pairs.push_back({"volumes", "1 volume", "100 volumes", Volumes(1), Volumes(100), true});
    pairs.push_back({"markers", "1 marker", "300 markers", Markers(1), Markers(300)});
    pairs.push_back({"trails", "1 particle", "0 x INT_MAX steps", Trails(false), Trails(true)});
    pairs.push_back(
        {"merged-surfaces", "used indices", "unused INT_MAX", MergedSurfaces(false), MergedSurfaces(true)});
    return pairs;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// What the runs of one scene came to: medians over the runs that showed a frame, or how the
// others ended.
struct Summary {
    double shownS = 0;
    double completeS = 0;  // 0: no run showed the complete picture
    double peakMb = 0;
    std::string failure;  // empty when every run showed a frame
};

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
        } else if (run.timedOut) {
            char text[64];
            std::snprintf(text, sizeof text, "> %.0f s", timeoutS);
            summary.failure = text;
        } else if (run.exited && WIFSIGNALED(run.exitStatus)) {
            summary.failure = "ended by signal " + std::to_string(WTERMSIG(run.exitStatus));
        } else if (run.exited) {
            summary.failure = "exited with " + std::to_string(WEXITSTATUS(run.exitStatus));
        } else {
            summary.failure = "no frame";
        }
    }
    summary.shownS = Median(shown);
    summary.completeS = complete.size() == shown.size() ? Median(complete) : 0;
    summary.peakMb = Median(peak);
    return summary;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    double timeoutS = 90;
    std::string only;
    std::string viewer = ORBISCOPE_VIEWER_PATH;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--timeout" && i + 1 < argc) {
            timeoutS = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--viewer" && i + 1 < argc) {
            viewer = argv[++i];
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
    const std::string folder = keep.empty() ? std::string(mkdtemp(folderTemplate)) : keep;
    std::filesystem::create_directories(folder);
    bench::ViewerOptions options;
    options.watchMs = 0;  // the first shown frame is all that is measured
    options.timeoutMs = timeoutS * 1000.0;

    std::printf("viewer %s; %d rounds, each scene at most %.0f s; medians\n", viewer.c_str(), rounds,
                timeoutS);
    std::printf("%-16s %-18s %9s %8s | %-18s %9s %8s | %7s %7s\n", "pair", "twin", "peak MB", "frame s",
                "hostile", "peak MB", "frame s", "memory", "frame");
    for (const Pair& pair : Pairs()) {
        if (!only.empty() && pair.name != only) {
            continue;
        }
        const std::string twinPath = folder + "/" + pair.name + "-twin.Orbiscope";
        const std::string hostilePath = folder + "/" + pair.name + "-hostile.Orbiscope";
        if (!pair.twin.Save(twinPath) || !pair.hostile.Save(hostilePath)) {
            std::fprintf(stderr, "cannot write the scenes in %s\n", folder.c_str());
            return 1;
        }
        // The complete picture may take a while after the first frame: the time-out counts from
        // the start.
        options.completeTimeoutMs = pair.complete ? timeoutS * 1000.0 : 0;
        std::vector<bench::ViewerRun> twinRuns, hostileRuns;
        for (int r = 0; r < rounds; ++r) {
            auto runTwin = [&] { twinRuns.push_back(bench::RunViewer(viewer, twinPath, folder, options)); };
            auto runHostile = [&] {
                hostileRuns.push_back(bench::RunViewer(viewer, hostilePath, folder, options));
            };
            if (r % 2 == 0) {
                runTwin();
                runHostile();
            } else {
                runHostile();
                runTwin();
            }
        }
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
        std::printf("%-16s %-18s %9.0f %8s | %-18s %9.0f %8s | %7s %7s\n", pair.name.c_str(),
                    pair.twinLabel.c_str(), twin.peakMb, frame(twin).c_str(), pair.hostileLabel.c_str(),
                    hostile.peakMb, frame(hostile).c_str(), memoryRatio, frameRatio);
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
                std::snprintf(completeRatio, sizeof completeRatio, "%.2fx",
                              hostile.completeS / twin.completeS);
            }
            std::printf("%-16s %-18s %9s %8s | %-18s %9s %8s | %7s %7s\n", "", "complete picture", "",
                        complete(twin).c_str(), "", "", complete(hostile).c_str(), "", completeRatio);
        }
        std::fflush(stdout);
    }
    std::printf(
        "goal: memory at most 1.50x, first frame at most 2.00x for each pair\n"
        "(a run ended at its time-out has its peak memory up to then: a lower bound)\n");
    if (keep.empty()) {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
