// The idle cost of a static scene, as a user's machine pays it: the running viewer (its real
// event loop and timers) holding 1, 4,000 and 20,000 surface records (distinct ids, so that
// none merge), the pointer outside its window, nothing happening. Its CPU time (every thread)
// over the wall time of the watch, in per cent of a core, and each against the one-record
// scene: the idle cost should not grow with the object count.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-dir/bench/idle_bench
//       [--seconds 10] [--sizes 1,4000,20000] [--viewer path]...
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SurfaceRecords.h"
#include "ViewerLaunch.h"

using namespace scenewriter;

namespace {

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

bool WriteScene(const std::string& path, int records) {
    SceneWriter writer(2);
    CommonFields none;
    EnvironmentRecord env;
    env.windowSize = std::pair<int32_t, int32_t>{640, 480};
    env.Write(writer, none);
    CommonFields light;
    light.id = 30;
    LightRecord().Write(writer, light);
    CommonFields field;
    field.id = 1;
    field.fieldId = 1;
    FieldRecord().Write(writer, field);
    const PolyRecord square = SmallSquare();
    for (int i = 0; i < records; ++i) {
        CommonFields common;
        common.id = 1000 + i;
        common.fieldId = 1;
        writer.Object("POLY", common, square.Tagged(), square.Legacy());
    }
    return writer.Save(path);
}

// Per cent of a core the viewer spends on a static scene once it is shown and settled; -1
// when it showed no frame.
double IdleCpuPercent(const std::string& viewer, const std::string& scene, const std::string& home,
                      double seconds) {
    bench::ViewerProcess process;
    if (!process.Start(viewer, scene, home) || process.WaitForShownFrame(120000) < 0) {
        return -1;
    }
    // The button bar slides away a second after the pointer left its band: one frame more.
    process.ReadFor(2500);
    const double cpu0 = process.CpuSeconds();
    const double wall0 = process.NowMs();
    process.ReadFor(seconds * 1000);
    const double cpu = process.CpuSeconds() - cpu0;
    const double wall = (process.NowMs() - wall0) / 1000;
    return 100.0 * cpu / wall;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    double seconds = 10;
    std::vector<int> sizes = {1, 4000, 20000};
    std::vector<std::string> viewers;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--sizes" && i + 1 < argc) {
            sizes = bench::ParsePositiveList(argv[++i]);
        } else if (a == "--viewer" && i + 1 < argc) {
            viewers.push_back(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (viewers.empty()) {
        viewers.push_back(ORBISCOPE_VIEWER_PATH);
    }
    if (sizes.empty() || sizes.front() != 1) {
        sizes.insert(sizes.begin(), 1);  // the baseline
    }
    // The viewer's window opens at the top left of the screen; the pointer rests in the
    // opposite corner, as on a desk where the user works in another window.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QCursor::setPos(screen->geometry().bottomRight());
    }
    bench::ScratchDir folder("idle_bench");
    std::printf("idle CPU of the running viewer, static scene, pointer outside the window, %.0f s a watch\n",
                seconds);
    for (const std::string& viewer : viewers) {
        std::printf("  %s\n", viewer.c_str());
        double baseline = 0;
        for (int records : sizes) {
            const std::string path = folder.Path() + "/idle_" + std::to_string(records) + ".Orbiscope";
            if (!WriteScene(path, records)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            const double percent = IdleCpuPercent(viewer, path, folder.Path(), seconds);
            if (percent < 0) {
                std::fprintf(stderr, "%s showed no frame of %d records\n", viewer.c_str(), records);
                return 1;
            }
            if (records == 1) {
                baseline = percent;
            }
            std::printf(
                "    %5d surface records: %.2f %% of a core; against 1 record: %.2f (target: at most "
                "1 %% at 20,000, flat)\n",
                records, percent, baseline > 0 ? percent / baseline : 0.0);
        }
    }
    return 0;
}
