// Bitmap fonts: the cost of adding a font the first time (rasterising 256 glyphs and compiling
// their lists), of adding further fonts of the same face and size (which share its lists), and
// of drawing a text, as ratios. The ratios divide by the add of a font whose glyphs are not in
// the glyph cache yet, made once the font system is warm: the very first add of the process
// also pays the font system's start-up and would flatter them.
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bench/font_bench
#include <GL/gl.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "GLFontManager.h"
#include "PlatformServices.h"
#include "SurfaceFormat.h"

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    platform::InstallDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    platform::InstallScreenDC();
    QOffscreenSurface surface;
    surface.setFormat(platform::SceneSurfaceFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(platform::SceneSurfaceFormat());
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context\n");
        return 1;
    }
    QOpenGLFramebufferObject fbo(512, 512);
    fbo.bind();

    CGLFontManager fonts;
    auto start = std::chrono::steady_clock::now();
    fonts.AddFont(L"WNDOPENGL", L"Arial", 90);
    glFinish();
    const double firstAdd = Milliseconds(start);

    // Ten point-marker fonts of the view font's face and size: they share its lists.
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        fonts.AddFont((L"GLObjectPNT" + std::to_wstring(i)).c_str(), L"Arial", 90);
    }
    glFinish();
    const double tenAdds = Milliseconds(start);

    // A font of another size: not in the glyph cache, the font system already started.
    // Best of three sizes.
    double uncachedAdd = 1e30;
    for (int size : {100, 110, 120}) {
        CGLFontManager other;
        start = std::chrono::steady_clock::now();
        other.AddFont(L"UNCACHED", L"Arial", size);
        glFinish();
        uncachedAdd = std::min(uncachedAdd, Milliseconds(start));
        other.DeleteAll();
    }

    fonts.SelectFont(L"WNDOPENGL");
    constexpr int kTexts = 10000;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTexts; ++i) {
        fonts.DrawString("Point 1234 (0.5)", 0, 0, 0);
    }
    glFinish();
    const double draws = Milliseconds(start);

    std::printf(
        "first AddFont of the process (font system start-up, rasterise and compile 256 glyphs): %.2f ms\n",
        firstAdd);
    std::printf("AddFont of a font not in the glyph cache, font system warm: %.2f ms (the divisor below)\n",
                uncachedAdd);
    std::printf("ten further fonts of the same face and size: %.3f ms, %.4f x an uncached add\n", tenAdds,
                tenAdds / uncachedAdd);
    std::printf("drawing a 16-character text: %.2f us, %.5f of an uncached add\n", 1000.0 * draws / kTexts,
                draws / kTexts / uncachedAdd);
    fonts.DeleteAll();
    return 0;
}
