// The idle cost of a static scene: idle ticks per second of the real view holding 1,000 and
// 10,000 surface records (distinct ids, so that none merge), every tick stepping the
// animation, and what that means at the view's 100 ticks per second.
//   xvfb-run -a build/bench/idle_bench [seconds per size (default 1)]
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppState.h"
#include "ChildView.h"
#include "Stopwatch.h"
#include "SurfaceFormat.h"
#include "SurfaceRecords.h"

using namespace scenewriter;

namespace {

using Clock = std::chrono::steady_clock;

PolyRecord SmallSquare() {
    PolyRecord rec;
    rec.surfaceFlags = 0xC06;
    rec.color = SurfaceMesh::Rgb(80, 160, 240);
    std::fill(std::begin(rec.min), std::end(rec.min), -1.0f);
    std::fill(std::begin(rec.range), std::end(rec.range), 2.0f);
    const int a = rec.AddVertex(-0.1f, -0.1f, 0, 0, 0, 1);
    const int b = rec.AddVertex(0.1f, -0.1f, 0, 0, 0, 1);
    const int c = rec.AddVertex(0.1f, 0.1f, 0, 0, 0, 1);
    const int d = rec.AddVertex(-0.1f, 0.1f, 0, 0, 0, 1);
    rec.AddPolygon({a, b, c, d});
    return rec;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    platform::InstallDefaultSurfaceFormat();
    QApplication app(argc, argv);
    GetAppState().startupFile = L"none";  // no sample scene
    // Every tick is an animation tick: the clock the idle tick reads moves a second per call.
    uint32_t now = 100000;
    VGLib::Timer::TimeGetTimeTimer::Instance().SetSource([&now] { return now += 1000; });
    const std::string folder = "/tmp";
    for (int records : {1000, 10000}) {
        SceneWriter writer(2);
        const PolyRecord square = SmallSquare();
        for (int i = 0; i < records; ++i) {
            CommonFields common;
            common.id = 1000 + i;
            writer.Object("POLY", common, square.Tagged(), square.Legacy());
        }
        const std::string path = folder + "/idle_bench_" + std::to_string(getpid()) + ".Orbiscope";
        if (!writer.Save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        CChildView view;
        view.resize(64, 64);
        view.SetVisibleSource([] { return true; });
        view.SetCursorSource([] { return POINT{32, 32}; });
        view.grabFramebuffer();  // the context; the open waits for it
        view.OpenFile(QString::fromStdString(path).toStdWString());
        view.grabFramebuffer();  // compiles the lists
        std::remove(path.c_str());
        if (view.GetObjects().size() != static_cast<size_t>(records)) {
            std::fprintf(stderr, "the scene did not load\n");
            return 1;
        }
        view.StopTimers();
        long ticks = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        while (elapsed < seconds) {
            for (int i = 0; i < 10; ++i) {
                view.OnTimer(CChildView::IDT_IDLE_TICK);
            }
            ticks += 10;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        const double perSecond = ticks / elapsed;
        std::printf(
            "%5d surface records: %.0f idle ticks per second (%.1f us a tick); at 100 ticks a second "
            "%.2f %% of a core\n",
            records, perSecond, 1e6 / perSecond, 100.0 * 100.0 / perSecond);
    }
    VGLib::Timer::TimeGetTimeTimer::Instance().SetSource(nullptr);
    return 0;
}
