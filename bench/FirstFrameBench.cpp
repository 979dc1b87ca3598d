// Time from starting the real viewer to its first shown frame of a generated scene with one
// lit two-sided surface of about a million triangles, split by phase, and its peak memory,
// side by side with other viewers in the same run.
//
// The viewer reports its phases when ORBISCOPE_PHASE_TRACE is set (one line per mark on the
// error stream); the time is that of the first frame with the scene on the screen. The viewer
// is ended once its display lists are recorded too (or 1.5 s after that frame when it reports
// no recording), so that its peak resident memory counts them. Its camera shows the whole
// sheet, as f3d does.
// Another viewer (f3d) is given the same triangles as a .vtp file written here and timed from
// start to its exit after rendering one frame to an image file; peak memory of its process.
// Each round runs every program once, the order rotating from round to round, and the ratios
// to f3d are taken per round; the medians of those ratios are printed (the machine may be
// shared: a busy moment then slows both programs of a round alike).
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/first_frame_bench
//       [--side 708] [--rounds 9] [--viewer path]... [--f3d] [--keep folder]
// bench/first_frame_vs_f3d.sh installs f3d and runs it so.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSurface.h"
#include "GLObjectPOLY.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SceneWriter.h"
#include "ViewerLaunch.h"

extern char** environ;

using namespace scenewriter;

namespace {

using bench::NowNs;

constexpr int kWidth = 960;
constexpr int kHeight = 540;

SceneWriter MakeScene(const PolyRecord& sheet) {
    SceneWriter writer(2);
    CommonFields none;
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.1f;
    env.windowSize = std::pair<int32_t, int32_t>{kWidth, kHeight};
    env.backgroundColor = SurfaceMesh::Rgb(255, 255, 255);
    env.Write(writer, none);
    CommonFields light;
    light.id = 30;
    LightRecord().Write(writer, light);
    CommonFields field;
    field.id = 1;
    field.fieldId = 1;
    // The sheet (-1..1) is drawn 5 x 1.1 / 0.3 times larger than the projection's half
    // height of 5 x 1.1 x 540 / 960: a camera 6.5 away makes it fit with a small margin.
    FieldRecord fieldRecord;
    fieldRecord.camera = std::array<float, 9>{0, 0, 6.5f, 0, 0, 0, 0, 1, 0};
    fieldRecord.Write(writer, field);
    CommonFields surface;
    surface.id = 5;
    surface.fieldId = 1;
    writer.Object("POLY", surface, sheet.Tagged(), sheet.Legacy());
    return writer;
}

// The triangles as the viewer decodes them, as VTK XML poly data with raw appended arrays.
bool WriteVtp(const PolyRecord& sheet, const std::string& path) {
    std::vector<float> points, normals;
    for (const PolyVertex& v : sheet.vertices) {
        const surface::Vec3 p = surface::DecodePosition(v.x, v.y, v.z, sheet.min, sheet.range);
        const surface::Vec3 n = surface::DecodeNormal(v.theta, v.phi);
        points.insert(points.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
    }
    std::vector<int32_t> connectivity(sheet.indices.begin(), sheet.indices.end());
    std::vector<int32_t> offsets;
    int32_t end = 0;
    for (int32_t size : sheet.polygonSizes) {
        end += size;
        offsets.push_back(end);
    }
    struct Block {
        const void* data;
        uint64_t bytes;
    };
    const Block blocks[] = {{normals.data(), normals.size() * 4},
                            {points.data(), points.size() * 4},
                            {connectivity.data(), connectivity.size() * 4},
                            {offsets.data(), offsets.size() * 4}};
    uint64_t at[4];
    uint64_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        at[i] = offset;
        offset += 8 + blocks[i].bytes;
    }
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n"
        << "<VTKFile type=\"PolyData\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n"
        << " <PolyData>\n"
        << "  <Piece NumberOfPoints=\"" << sheet.vertices.size()
        << "\" NumberOfVerts=\"0\" NumberOfLines=\"0\" NumberOfStrips=\"0\" NumberOfPolys=\""
        << offsets.size() << "\">\n"
        << "   <PointData Normals=\"Normals\">\n"
        << "    <DataArray type=\"Float32\" Name=\"Normals\" NumberOfComponents=\"3\" format=\"appended\" "
           "offset=\""
        << at[0] << "\"/>\n"
        << "   </PointData>\n"
        << "   <Points>\n"
        << "    <DataArray type=\"Float32\" Name=\"Points\" NumberOfComponents=\"3\" format=\"appended\" "
           "offset=\""
        << at[1] << "\"/>\n"
        << "   </Points>\n"
        << "   <Polys>\n"
        << "    <DataArray type=\"Int32\" Name=\"connectivity\" format=\"appended\" offset=\"" << at[2]
        << "\"/>\n"
        << "    <DataArray type=\"Int32\" Name=\"offsets\" format=\"appended\" offset=\"" << at[3] << "\"/>\n"
        << "   </Polys>\n"
        << "  </Piece>\n"
        << " </PolyData>\n"
        << " <AppendedData encoding=\"raw\">\n  _";
    for (const Block& block : blocks) {
        out.write(reinterpret_cast<const char*>(&block.bytes), 8);
        out.write(static_cast<const char*>(block.data), static_cast<std::streamsize>(block.bytes));
    }
    out << "\n </AppendedData>\n</VTKFile>\n";
    return static_cast<bool>(out);
}

using bench::ViewerRun;

// Up to the first shown frame, then 1.5 s more for a later resize, and on until the display
// lists recorded after that frame are done (at most a minute), so that the peak memory counts
// them.
ViewerRun RunViewer(const std::string& exe, const std::string& scene, const std::string& home) {
    bench::ViewerOptions options;
    options.timeoutMs = 60000;
    options.watchMs = 1500;
    options.listsTimeoutMs = 60000;
    return bench::RunViewer(exe, scene, home, options);
}

double PeakMb(const ViewerRun& run) {
    return run.peakRssKb / 1024.0;
}

double Total(const ViewerRun& run, const std::string& phase) {
    const auto it = run.totalMs.find(phase);
    return it == run.totalMs.end() ? 0.0 : it->second;
}

struct F3dRun {
    double ms = -1;  // start to exit; -1 when it failed
    double peakMb = 0;
};

F3dRun RunF3d(const std::string& vtp, const std::string& png) {
    F3dRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string arg0 = "f3d", arg1 = "--resolution=" + std::to_string(kWidth) + "," + std::to_string(kHeight),
                arg2 = "--output=" + png, arg3 = vtp;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), arg3.data(), nullptr};
    pid_t pid = 0;
    const int64_t start = NowNs();
    const int spawned = posix_spawnp(&pid, "f3d", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = (NowNs() - start) / 1e6;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ms = ms;
        run.peakMb = usage.ru_maxrss / 1024.0;
    }
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int side = 708;
    int rounds = 9;
    bool f3d = false;
    std::vector<std::string> viewers;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--side" && i + 1 < argc) {
            side = std::max(3, std::atoi(argv[++i]));
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--viewer" && i + 1 < argc) {
            viewers.push_back(argv[++i]);
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (a == "--f3d") {
            f3d = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (viewers.empty()) {
        viewers.push_back(std::string(ORBISCOPE_VIEWER_PATH));
    }
    char folderTemplate[] = "/tmp/first_frame_benchXXXXXX";
    const std::string folder = keep.empty() ? std::string(mkdtemp(folderTemplate)) : keep;
    const std::string scene = folder + "/sheet.Orbiscope";
    const std::string vtp = folder + "/sheet.vtp";
    const PolyRecord sheet = bench::MakeWavySheet(side);
    if (!MakeScene(sheet).Save(scene) || !WriteVtp(sheet, vtp)) {
        std::fprintf(stderr, "cannot write the scene files in %s\n", folder.c_str());
        return 1;
    }
    std::printf("surface: %d x %d vertices, %zu triangles; window %d x %d; %d rounds\n", side, side,
                sheet.polygonSizes.size(), kWidth, kHeight, rounds);

    std::vector<std::vector<ViewerRun>> runs(viewers.size());
    std::vector<F3dRun> f3dRuns;
    // Programs of a round: the viewers, then f3d; round r starts with program r mod count.
    const size_t programs = viewers.size() + (f3d ? 1 : 0);
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < programs; ++i) {
            const size_t p = (static_cast<size_t>(r) + i) % programs;
            if (p < viewers.size()) {
                const ViewerRun run = RunViewer(viewers[p], scene, folder);
                if (!run.ok) {
                    std::fprintf(stderr, "%s showed no frame of the scene\n", viewers[p].c_str());
                    return 1;
                }
                runs[p].push_back(run);
            } else {
                const F3dRun run = RunF3d(vtp, folder + "/f3d.png");
                if (run.ms < 0) {
                    std::fprintf(stderr, "f3d failed\n");
                    return 1;
                }
                f3dRuns.push_back(run);
            }
        }
    }

    for (size_t v = 0; v < viewers.size(); ++v) {
        auto median = [&](auto&& get) {
            std::vector<double> values;
            for (const ViewerRun& run : runs[v]) {
                values.push_back(get(run));
            }
            return Median(values);
        };
        auto mark = [](const ViewerRun& run, const std::string& key) {
            const auto it = run.firstMark.find(key);
            return it == run.firstMark.end() ? 0.0 : it->second;
        };
        const double shown = median([](const ViewerRun& run) { return run.shownMs; });
        const double settled = median([](const ViewerRun& run) { return run.settledShownMs; });
        std::printf(
            "\n%s: first shown frame of the scene %.0f ms (median); first at its final layout %.0f ms\n",
            viewers[v].c_str(), shown, settled);
        const double startup = median([&](const ViewerRun& run) { return mark(run, "parse begin"); });
        std::printf("  %-34s %7.0f ms %5.1f %%\n", "start-up (to the start of reading)", startup,
                    100 * startup / shown);
        double named = startup;
        // The sort and the recording happen inside the first draw of the scene.
        const struct {
            const char* label;
            double (*get)(const ViewerRun&);
        } phases[] = {
            {"parse", [](const ViewerRun& run) { return Total(run, "parse"); }},
            {"sort", [](const ViewerRun& run) { return Total(run, "sort"); }},
            {"record (display lists)", [](const ViewerRun& run) { return Total(run, "record"); }},
            {"draw (sort and recording taken out)",
             [](const ViewerRun& run) { return Total(run, "draw") - run.nestedInDrawMs; }},
        };
        for (const auto& phase : phases) {
            const double ms = median(phase.get);
            named += ms;
            std::printf("  %-34s %7.0f ms %5.1f %%\n", phase.label, ms, 100 * ms / shown);
        }
        std::printf("  %-34s %7.0f ms %5.1f %%\n", "other (events, layout, swap)", shown - named,
                    100 * (shown - named) / shown);
        const double draws = median([](const ViewerRun& run) {
            const auto it = run.begun.find("draw");
            return it == run.begun.end() ? 0.0 : static_cast<double>(it->second);
        });
        std::printf("  frames with the scene drawn up to the first shown one: %.0f\n", draws);
        std::vector<double> peaks, recorded;
        for (const ViewerRun& run : runs[v]) {
            peaks.push_back(PeakMb(run));
            recorded.push_back(run.listsRecordedMs);
        }
        std::printf(
            "  display lists recorded after the first frame at %.0f ms (0: during it); peak resident memory "
            "%.0f MB (medians)\n",
            Median(recorded), Median(peaks));
    }
    if (f3d) {
        std::vector<double> ms, peaks;
        for (const F3dRun& run : f3dRuns) {
            ms.push_back(run.ms);
            peaks.push_back(run.peakMb);
        }
        std::printf(
            "\nf3d 1 frame to an image file, start to exit: %.0f ms; peak resident memory %.0f MB "
            "(medians)\n",
            Median(ms), Median(peaks));
        for (size_t v = 0; v < viewers.size(); ++v) {
            std::vector<double> shown, settled, memory;
            for (size_t r = 0; r < runs[v].size(); ++r) {
                shown.push_back(runs[v][r].shownMs / f3dRuns[r].ms);
                settled.push_back(runs[v][r].settledShownMs / f3dRuns[r].ms);
                memory.push_back(PeakMb(runs[v][r]) / f3dRuns[r].peakMb);
            }
            std::printf(
                "  %s / f3d, medians of the %zu per-round ratios: first frame %.2f (at its final layout "
                "%.2f), "
                "peak memory %.2f\n",
                viewers[v].c_str(), shown.size(), Median(shown), Median(settled), Median(memory));
            std::printf("    per round, first frame:");
            for (double ratio : shown) {
                std::printf(" %.2f", ratio);
            }
            std::printf("\n");
        }
    }
    if (keep.empty()) {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
