// Point markers with labels each add a bitmap font of their own on their first draw, whose
// glyphs are compiled as the label first draws them. This times the first frame of a scene of
// N such objects, the reload of a new file (every font's lists deleted and reserved again) with
// the frame after it (which compiles the labels' glyphs again) and a cycle step (the view's
// font and every marker's added again, nothing deleted), for N = 25, 50, 100, 200 and 256,
// with every object on one face and size, with every object on a point size of its own, and
// with object i at i + 1 pixels (sizes up to 256 pixels), and prints the time per object and
// per font: it must stay flat as N grows.
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bench/marker_font_bench
#include <GL/gl.h>

#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "FakeChildView.h"
#include "GLFontManager.h"
#include "GLObjectPNT.h"
#include "Matrix4.h"
#include "PlatformServices.h"
#include "SurfaceFormat.h"

namespace {

enum class Sizes { One, OwnPoints, OwnPixels };

struct Timing {
    double firstFrame;
    double reload;
    double frameAfterReload;
    double cycleStep;
    int glyphSets;  // fonts of one face and pixel size share one set of lists
};

Timing Run(int objects, Sizes sizes) {
    FakeChildView view;
    CGLFontManager fonts;
    view.fontManager = &fonts;
    view.header.version = 2;
    fonts.AddFont(L"WNDOPENGL", L"Arial", 90);
    std::vector<std::unique_ptr<CGLObjectPNT>> markers;
    for (int i = 0; i < objects; ++i) {
        auto pnt = std::make_unique<CGLObjectPNT>(&view);
        pnt->id = i;
        pnt->flags = 0;
        pnt->fontFace = L"Arial";
        pnt->fontSize = sizes == Sizes::One         ? 90
                        : sizes == Sizes::OwnPoints ? 60 + i
                                                    : ((i + 1) * 15 + 1) / 2;
        pnt->pointLabels = {{L"probe", 0.0f, 0.0f, 0.0f}};
        pnt->PrepareTexts();
        double identity[16];
        IdentityMatrix4(identity);
        pnt->SetMatrix(identity);
        markers.push_back(std::move(pnt));
    }
    glFinish();
    auto start = bench::Clock::now();
    for (auto& pnt : markers) {
        pnt->Draw(POINT{}, &view.viewport, 0);
    }
    glFinish();
    Timing timing;
    timing.firstFrame = bench::Milliseconds(start);
    timing.glyphSets = fonts.GetGlyphSetCount();
    // The view's load of a file: every font deleted, its own added again, which gives every
    // font its lists again.
    start = bench::Clock::now();
    fonts.DeleteAll();
    fonts.AddFont(L"WNDOPENGL", L"Arial", 90);
    glFinish();
    timing.reload = bench::Milliseconds(start);
    start = bench::Clock::now();
    for (auto& pnt : markers) {
        pnt->Draw(POINT{}, &view.viewport, 0);
    }
    glFinish();
    timing.frameAfterReload = bench::Milliseconds(start);
    // A cycle step: the view's font added again, and each marker of the new cycle block adds
    // its font on its first draw.
    start = bench::Clock::now();
    fonts.AddFont(L"WNDOPENGL", L"Arial", 90);
    for (auto& pnt : markers) {
        fonts.AddFont(pnt->FontName().c_str(), pnt->fontFace.c_str(), pnt->fontSize);
    }
    glFinish();
    timing.cycleStep = bench::Milliseconds(start);
    fonts.DeleteAll();
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    platform::InstallDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    platform::InstallScreenDC();
    bench::OffscreenGL gl;
    if (!gl.Create(256, 256, false)) {
        return 1;
    }
    const struct {
        Sizes sizes;
        const char* title;
    } modes[] = {{Sizes::One, "one face and size for all:"},
                 {Sizes::OwnPoints, "every object a point size of its own:"},
                 {Sizes::OwnPixels, "object i at i + 1 pixels:"}};
    for (const auto& mode : modes) {
        std::printf("%s\n", mode.title);
        for (int n : {25, 50, 100, 200, 256}) {
            const Timing t = Run(n, mode.sizes);
            std::printf(
                "  %3d objects: first frame %8.1f ms (%.2f ms per object), reload %6.2f ms and the frame "
                "after it %8.1f ms (%.2f ms per font, %d glyph sets, %.2f ms per set), cycle step %6.2f ms "
                "(%.3f ms per font)\n",
                n, t.firstFrame, t.firstFrame / n, t.reload, t.frameAfterReload,
                (t.reload + t.frameAfterReload) / (n + 1), t.glyphSets,
                (t.reload + t.frameAfterReload) / t.glyphSets, t.cycleStep, t.cycleStep / (n + 1));
        }
    }
    return 0;
}
