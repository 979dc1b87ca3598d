// Scene walker speed: the first load of a generated scene (file read, header, both passes,
// one object per record with its common block and item walk) against reading the same file
// into memory, in the same run, printed as ratios: against a plain read into heap memory and
// against the same read the walker makes (into memory mapped with huge pages). The walker's
// own work should cost no more than reading the file.
// Also times one animation-cycle step that replaces many objects.
//   build-dir/bench/parse_bench [records (default 100000)]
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

#include "SceneParserSupport.h"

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

// A cycle step from memory: n objects outside the cycle blocks, and each of two blocks
// replacing n objects.
double TimeCycleStep(const ScratchFolder& folder, int n) {
    SceneWriter writer(2);
    for (int i = 0; i < n; ++i) {
        AddObject(writer, "LINE", WithId(n + i));
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        writer.BeginCycle();
        for (int i = 0; i < n; ++i) {
            AddObject(writer, "PNT ", WithId(i));
        }
        writer.EndCycle();
    }
    FakeSceneHost host;
    if (host.Open(folder.Write("cycles.Orbiscope", writer)) != 1) {
        std::fprintf(stderr, "parse failed\n");
        std::exit(1);
    }
    const auto start = Clock::now();
    host.Step(1);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);  // keep freed heap pages for the warm loads
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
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
    const int stepObjects = 20000;
    const double stepMs = TimeCycleStep(folder, stepObjects);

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
    std::printf("cycle step replacing %d of %d objects: %.1f ms\n", stepObjects, 2 * stepObjects, stepMs);
    return sink == 0 ? 1 : 0;
}
