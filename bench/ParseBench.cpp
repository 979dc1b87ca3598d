// Scene loading speed, in two parts.
//
// The walker alone: the first load of a generated scene (file read, header, both passes, one
// object per record with its common block and item walk) against reading the same file into
// memory, in the same run, printed as ratios: against a plain read into heap memory and
// against the same read the walker makes (into memory mapped with huge pages). The walker's
// own work should cost no more than reading the file.
//
// The running viewer (what a user waits for), started as a user starts it with its phase
// marks read back:
// - the first shown frame of a scene of about 20,000 surface records of 50 triangles each,
//   against one record holding the same million triangles;
// - animation-cycle steps per second of a scene of 3 cycle blocks of n surfaces of 50
//   triangles (the cycle timer asks for 20), at several n so that the scaling shows, with the
//   parts of a step: the walk, the first frame after it, and a frame of the same block drawn
//   again without a step;
// - the same steps with toggle buttons: 3 cycle blocks of 4,000 surfaces and B buttons (2,000)
//   outside the blocks, each switching a group of one surface a block, against the same scene
//   without buttons; once with an object tree (the groups no node stands for follow their
//   buttons at every step) and once without (every group follows its button); medians of
//   --rounds interleaved runs of each.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-dir/bench/parse_bench
//       [--records 100000] [--sizes 1000,4000,16000] [--rounds 3] [--viewer path]...
//       [--buttons 2000] [--button-surfaces 4000]
//       [--no-walker] [--no-viewer] [--no-first-frame] [--no-cycles] [--no-buttons]
// Several --viewer paths are measured side by side (a build of another branch, say).
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchSurface.h"
#include "SceneParserSupport.h"
#include "SceneRecordsBTN.h"
#include "SurfaceRecords.h"
#include "ViewerCycles.h"
#include "ViewerLaunch.h"

using bench::CutIntoPieces;
using bench::Drawing;
using bench::Drawings;
using bench::kTrianglesPerPiece;
using bench::SheetSideFor;
using bench::WriteSceneFrame;
using bench::WriteSurfaces;
using scenewriter::CommonFields;
using scenewriter::ItemBlock;
using scenewriter::SceneWriter;

namespace {

using Clock = std::chrono::steady_clock;

// Records of about 1.1 kB: the common items, two items a light reads, four small items and
// one large item it does not know (skipped by the item walk). With objects false the tag has
// no class, so the walker only frames the records and skips them.
SceneWriter MakeScene(int records, bool objects) {
    SceneWriter writer(2);
    const std::vector<uint8_t> large(760, 0x5a);
    const std::vector<uint8_t> small(16, 0x11);
    for (int i = 0; i < records; ++i) {
        CommonFields common;
        common.id = i % 997;
        common.fieldId = 1;
        ItemBlock items;
        items.Value(500, 45.0f);
        const float ambient[3] = {0.1f, 0.2f, 0.3f};
        items.Item(501, ambient, sizeof(ambient));
        for (int k = 0; k < 4; ++k) {
            items.Item(900 + k, small.data(), small.size());
        }
        items.Item(950, large.data(), large.size());
        writer.Object(objects ? "LIGH" : "XTRA", common, items, scenewriter::ByteSink());
    }
    return writer;
}

// Open, size, read whole into a new buffer: plain heap memory, or memory mapped with huge
// pages as the walker allocates its image.
size_t ReadIntoMemory(const std::string& path, bool hugePages) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(fd, &info);
    const size_t size = static_cast<size_t>(info.st_size);
    unsigned char* image = nullptr;
    if (hugePages) {
        image = static_cast<unsigned char*>(
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        madvise(image, size, MADV_HUGEPAGE);
    } else {
        image = new unsigned char[size];
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, image + done, size - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    close(fd);
    const size_t result = done + image[done / 2];  // keeps the read from being optimised away
    if (hugePages) {
        munmap(image, size);
    } else {
        delete[] image;
    }
    return result;
}

template <class F>
double BestMs(int runs, F&& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

struct LoadTimes {
    double coldMs;  // the first load of the process: also pays for the pages of the objects' memory
    double warmMs;  // later loads reuse those pages (the freed heap is kept): best of 5
    size_t objects;
};

LoadTimes TimeLoads(const std::wstring& path) {
    LoadTimes times{0, 1e30, 0};
    for (int i = 0; i < 6; ++i) {
        auto host = std::make_unique<FakeSceneHost>();
        const auto start = Clock::now();
        if (host->Open(path) != 1) {
            std::fprintf(stderr, "parse failed\n");
            std::exit(1);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        times.objects = host->parser.Objects().size();
        if (i == 0) {
            times.coldMs = ms;
        } else {
            times.warmMs = std::min(times.warmMs, ms);
        }
        // Tearing the objects down is not part of the load.
    }
    return times;
}

// ---- The running viewer

double MedianOf(std::vector<double> v) {
    return v.empty() ? 0.0 : bench::Median(std::move(v));
}

// Milliseconds from the viewer's start to its first shown frame of the scene; -1 when none
// came within a minute.
double FirstShownFrameMs(const std::string& viewer, const std::string& scene, const std::string& home) {
    bench::ViewerProcess process;
    return process.Start(viewer, scene, home) ? process.WaitForShownFrame(60000) : -1;
}

void FirstFrameOfManyRecords(const std::vector<std::string>& viewers, int rounds, const std::string& folder) {
    const scenewriter::PolyRecord sheet = bench::MakeWavySheet(708);
    const std::vector<scenewriter::PolyRecord> pieces = CutIntoPieces(sheet, kTrianglesPerPiece, SIZE_MAX);
    SceneWriter one(2);
    WriteSceneFrame(one);
    WriteSurfaces(one, {sheet}, 5);
    SceneWriter many(2);
    WriteSceneFrame(many);
    WriteSurfaces(many, pieces, 1000);
    const std::string onePath = folder + "/one_record.Orbiscope";
    const std::string manyPath = folder + "/many_records.Orbiscope";
    if (!one.Save(onePath) || !many.Save(manyPath)) {
        std::fprintf(stderr, "cannot write the scenes in %s\n", folder.c_str());
        std::exit(1);
    }
    std::printf(
        "\nfirst shown frame: %zu triangles as one surface record, and as %zu records of %d "
        "(window %d x %d, %d rounds, medians)\n",
        sheet.polygonSizes.size(), pieces.size(), kTrianglesPerPiece, bench::kCycleWindowWidth,
        bench::kCycleWindowHeight, rounds);
    for (const std::string& viewer : viewers) {
        std::vector<double> oneMs, manyMs;
        for (int r = 0; r < rounds; ++r) {
            oneMs.push_back(FirstShownFrameMs(viewer, onePath, folder));
            manyMs.push_back(FirstShownFrameMs(viewer, manyPath, folder));
            if (oneMs.back() < 0 || manyMs.back() < 0) {
                std::fprintf(stderr, "%s showed no frame of a scene\n", viewer.c_str());
                std::exit(1);
            }
        }
        const double oneMedian = MedianOf(oneMs), manyMedian = MedianOf(manyMs);
        std::printf("  %s\n    one record %.0f ms, %zu records %.0f ms: ratio %.2f (target <= 1.5)\n",
                    viewer.c_str(), oneMedian, pieces.size(), manyMedian, manyMedian / oneMedian);
    }
}

// The same surfaces as a scene without cycles: the drawing of its first shown frame (lists
// recorded) and, a second later, of the frame the button bar's slide asks for (lists called).
struct StaticDrawing {
    double firstMs = 0;
    double againMs = 0;
};

StaticDrawing DrawStatic(const std::string& viewer, const std::string& scene, const std::string& home) {
    StaticDrawing result;
    bench::ViewerProcess process;
    if (!process.Start(viewer, scene, home)) {
        return result;
    }
    const double shownAt = process.WaitForShownFrame(120000);
    if (shownAt < 0) {
        return result;
    }
    process.ReadFor(2500);
    std::vector<double> before, after;
    for (const Drawing& d : Drawings(process.Marks())) {
        (d.start < shownAt ? before : after).push_back(d.ms);
    }
    result.firstMs = before.empty() ? 0 : before.back();
    result.againMs = MedianOf(after);
    return result;
}

void CycleSteps(const std::vector<std::string>& viewers, const std::vector<int>& sizes,
                const std::string& folder) {
    std::printf(
        "\nanimation-cycle steps of the running viewer: 3 cycle blocks of n surfaces of %d triangles "
        "(the cycle timer asks for 20 steps a second); medians over the periods from a step to the "
        "next\n",
        kTrianglesPerPiece);
    std::printf(
        "  against the same n surfaces in a scene without cycles: its first drawing (lists recorded) and "
        "a drawing again (lists called)\n");
    for (int n : sizes) {
        const size_t triangles = static_cast<size_t>(n) * kTrianglesPerPiece;
        const scenewriter::PolyRecord sheet = bench::MakeWavySheet(SheetSideFor(triangles));
        const std::vector<scenewriter::PolyRecord> pieces =
            CutIntoPieces(sheet, kTrianglesPerPiece, static_cast<size_t>(n));
        SceneWriter cycling(2);
        WriteSceneFrame(cycling);
        for (int cycle = 0; cycle < 3; ++cycle) {
            cycling.BeginCycle();
            WriteSurfaces(cycling, pieces, 1000);
            cycling.EndCycle();
        }
        SceneWriter still(2);
        WriteSceneFrame(still);
        WriteSurfaces(still, pieces, 1000);
        const std::string cyclingPath = folder + "/cycles_" + std::to_string(n) + ".Orbiscope";
        const std::string stillPath = folder + "/still_" + std::to_string(n) + ".Orbiscope";
        if (!cycling.Save(cyclingPath) || !still.Save(stillPath)) {
            std::fprintf(stderr, "cannot write the scenes of %d surfaces\n", n);
            std::exit(1);
        }
        for (const std::string& viewer : viewers) {
            const bench::CycleRun run = bench::RunCycles(viewer, cyclingPath, folder, 5000);
            const StaticDrawing drawing = DrawStatic(viewer, stillPath, folder);
            if (run.steps == 0) {
                std::fprintf(stderr, "%s stepped no cycle of %d surfaces\n", viewer.c_str(), n);
                std::exit(1);
            }
            std::printf(
                "  n = %5d %s\n"
                "    %.2f steps a second (%d periods in %.1f s); a period %.0f ms = walk %.0f + drawing %.0f "
                "+ other %.0f; %.1f us a surface\n"
                "    without cycles: first drawing %.0f ms, drawing again %.0f ms; period / first drawing "
                "%.2f, period / drawing again %.2f\n",
                n, viewer.c_str(), run.steps / run.seconds, run.steps, run.seconds, run.periodMs, run.walkMs,
                run.drawMs, run.otherMs, 1000.0 * run.periodMs / n, drawing.firstMs, drawing.againMs,
                drawing.firstMs > 0 ? run.periodMs / drawing.firstMs : 0.0,
                drawing.againMs > 0 ? run.periodMs / drawing.againMs : 0.0);
        }
    }
}

// The medians of each part over the runs.
bench::CycleRun MedianRun(const std::vector<bench::CycleRun>& runs) {
    std::vector<double> period, walk, draw, other;
    for (const bench::CycleRun& run : runs) {
        period.push_back(run.periodMs);
        walk.push_back(run.walkMs);
        draw.push_back(run.drawMs);
        other.push_back(run.otherMs);
    }
    bench::CycleRun median;
    median.periodMs = MedianOf(period);
    median.walkMs = MedianOf(walk);
    median.drawMs = MedianOf(draw);
    median.otherMs = MedianOf(other);
    return median;
}

// Cycle steps with toggle buttons. The surfaces have ids 1000 on, one surface of each id a
// block; the buttons stand outside the blocks for the odd ids (1001, 1003, ...). With a tree,
// its nodes stand for the even ids of the button scene, and for every id of its twin: all
// surfaces are drawn in both, and in the button scene the odd ids are groups that no node
// stands for, which follow their buttons at every step. Without a tree every group follows
// its button.
void ButtonSteps(const std::vector<std::string>& viewers, int surfaces, int buttons, int rounds,
                 const std::string& folder) {
    const size_t triangles = static_cast<size_t>(surfaces) * kTrianglesPerPiece;
    const scenewriter::PolyRecord sheet = bench::MakeWavySheet(SheetSideFor(triangles));
    const std::vector<scenewriter::PolyRecord> pieces =
        CutIntoPieces(sheet, kTrianglesPerPiece, static_cast<size_t>(surfaces));
    const int count = static_cast<int>(pieces.size());
    buttons = std::min(buttons, count / 2);
    const scenewriter::ButtonRecord picture = scenewriter::ButtonRecord::Picture(
        8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x2040C0u; });
    auto write = [&](bool withButtons, bool withTree, const std::string& path) {
        SceneWriter writer(2);
        WriteSceneFrame(writer);
        if (withButtons) {
            for (int i = 0; i < buttons; ++i) {
                picture.Write(writer, CommonFields::Of(1001 + 2 * i, -1));
            }
        }
        for (int cycle = 0; cycle < 3; ++cycle) {
            writer.BeginCycle();
            WriteSurfaces(writer, pieces, 1000);
            writer.EndCycle();
        }
        if (withTree) {
            std::vector<scenewriter::TreeNode> nodes;
            nodes.push_back({u"surfaces", -1, 1, -1, 0, {}});
            for (int i = 0; i < count; ++i) {
                const int id = 1000 + i;
                const bool buttonOnly = withButtons && id % 2 == 1 && id < 1001 + 2 * buttons;
                if (!buttonOnly) {
                    nodes.push_back({u"surface", id, 2 + i, 1, 0, {}});
                }
            }
            writer.Tree(nodes);
        }
        if (!writer.Save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    };
    std::printf(
        "\nanimation-cycle steps with toggle buttons: 3 cycle blocks of %d surfaces of %d triangles, %d "
        "buttons "
        "outside the blocks, each switching one surface a block; against the same scene without buttons "
        "(medians over the periods from a step to the next, then over %d interleaved rounds; steps a second "
        "= 1000 / the median period)\n",
        count, kTrianglesPerPiece, buttons, rounds);
    for (const bool withTree : {true, false}) {
        const std::string tag = withTree ? "tree" : "notree";
        const std::string withPath = folder + "/buttons_" + tag + ".Orbiscope";
        const std::string withoutPath = folder + "/no_buttons_" + tag + ".Orbiscope";
        write(true, withTree, withPath);
        write(false, withTree, withoutPath);
        for (const std::string& viewer : viewers) {
            // Interleaved rounds, so that a change in the machine's load touches both alike.
            std::vector<bench::CycleRun> withRuns, withoutRuns;
            for (int r = 0; r < rounds; ++r) {
                withRuns.push_back(bench::RunCycles(viewer, withPath, folder, 5000));
                withoutRuns.push_back(bench::RunCycles(viewer, withoutPath, folder, 5000));
                if (withRuns.back().steps == 0 || withoutRuns.back().steps == 0) {
                    std::fprintf(stderr, "%s stepped no cycle of the button scenes\n", viewer.c_str());
                    std::exit(1);
                }
            }
            const bench::CycleRun with = MedianRun(withRuns);
            const bench::CycleRun without = MedianRun(withoutRuns);
            std::printf(
                "  %s, %s\n"
                "    with buttons %.2f steps a second (a period %.0f ms = walk %.0f + drawing %.0f + other "
                "%.0f)\n"
                "    without      %.2f steps a second (a period %.0f ms = walk %.0f + drawing %.0f + other "
                "%.0f)\n"
                "    ratio period with / without %.2f; steps a second with buttons %.2f (target >= 10)\n",
                withTree ? "with an object tree" : "without a tree", viewer.c_str(), 1000.0 / with.periodMs,
                with.periodMs, with.walkMs, with.drawMs, with.otherMs, 1000.0 / without.periodMs,
                without.periodMs, without.walkMs, without.drawMs, without.otherMs,
                with.periodMs / without.periodMs, 1000.0 / with.periodMs);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int records = 100000;
    int rounds = 3;
    std::vector<int> sizes = {1000, 4000, 16000};
    std::vector<std::string> viewers;
    bool walker = true;
    bool viewer = true;
    bool firstFrame = true;
    bool cycles = true;
    bool buttonSteps = true;
    int buttons = 2000;
    int buttonSurfaces = 4000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--records" && i + 1 < argc) {
            records = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--sizes" && i + 1 < argc) {
            sizes = bench::ParsePositiveList(argv[++i]);
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--viewer" && i + 1 < argc) {
            viewers.push_back(argv[++i]);
        } else if (a == "--no-walker") {
            walker = false;
        } else if (a == "--no-viewer") {
            viewer = false;
        } else if (a == "--no-first-frame") {
            firstFrame = false;
        } else if (a == "--no-cycles") {
            cycles = false;
        } else if (a == "--no-buttons") {
            buttonSteps = false;
        } else if (a == "--buttons" && i + 1 < argc) {
            buttons = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--button-surfaces" && i + 1 < argc) {
            buttonSurfaces = std::max(2, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
#ifdef ORBISCOPE_VIEWER_PATH
    if (viewers.empty()) {
        viewers.push_back(ORBISCOPE_VIEWER_PATH);
    }
#endif
    if (viewer && !viewers.empty()) {
        bench::ScratchDir folder("parse_bench");
        if (firstFrame) {
            FirstFrameOfManyRecords(viewers, rounds, folder.Path());
        }
        if (cycles) {
            CycleSteps(viewers, sizes, folder.Path());
        }
        if (buttonSteps) {
            ButtonSteps(viewers, buttonSurfaces, buttons, rounds, folder.Path());
        }
    }
    if (!walker) {
        return 0;
    }
    std::printf("\n");
    mallopt(M_TRIM_THRESHOLD, 1 << 30);  // keep freed heap pages for the warm loads
    ScratchFolder folder;
    const std::wstring scenePath = folder.Write("bench.Orbiscope", MakeScene(records, true));
    const std::wstring framesPath = folder.Write("frames.Orbiscope", MakeScene(records, false));
    const std::string path(scenePath.begin(), scenePath.end());
    struct stat info {};
    stat(path.c_str(), &info);

    size_t sink = 0;
    const double readMs = BestMs(5, [&] { sink += ReadIntoMemory(path, false); });
    const double readHugeMs = BestMs(5, [&] { sink += ReadIntoMemory(path, true); });
    const LoadTimes scene = TimeLoads(scenePath);
    const LoadTimes frames = TimeLoads(framesPath);

    std::printf("scene: %.1f MB, %d records, %zu objects\n", info.st_size / 1e6, records, scene.objects);
    std::printf(
        "read into heap memory: %.1f ms; into huge-page memory as the walker does: %.1f ms (best of 5)\n",
        readMs, readHugeMs);
    std::printf("load, one object per record: %.1f ms in a fresh heap, %.1f ms warm\n", scene.coldMs,
                scene.warmMs);
    std::printf("load, records of no kind (framing only): %.1f ms\n", frames.warmMs);
    // The viewer loads once per process: the fresh-process load is its figure, divided by the
    // same read the walker makes (into huge-page memory); the heap read is shown for reference.
    std::printf("ratio load (fresh process) / the same read: %.2f; warm load / the same read: %.2f\n",
                scene.coldMs / readHugeMs, scene.warmMs / readHugeMs);
    std::printf("ratio framing + objects (fresh-process load - the same read) / the same read: %.2f\n",
                (scene.coldMs - readHugeMs) / readHugeMs);
    std::printf("ratio framing (load without objects - the same read) / the same read: %.2f (target <= 1)\n",
                (frames.warmMs - readHugeMs) / readHugeMs);
    std::printf("for reference, ratio load (fresh process) / a plain read into the heap: %.2f\n",
                scene.coldMs / readMs);
    return sink == 0 ? 1 : 0;
}
