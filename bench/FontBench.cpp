// Bitmap fonts: the cost of adding a font the first time (rasterising 256 glyphs and compiling
// their lists), of the rebuild every later AddFont makes of the fonts already there, and of
// drawing a text, as ratios.
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bench/font_bench
#include <GL/gl.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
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

    // Ten point-marker fonts of one face and size: each add rebuilds every font so far.
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        fonts.AddFont((L"GLObjectPNT" + std::to_wstring(i)).c_str(), L"Arial", 90);
    }
    glFinish();
    const double tenAdds = Milliseconds(start);
    const int rebuilds = 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11;

    fonts.SelectFont(L"WNDOPENGL");
    constexpr int kTexts = 10000;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTexts; ++i) {
        fonts.DrawString("Point 1234 (0.5)", 0, 0, 0);
    }
    glFinish();
    const double draws = Milliseconds(start);

    std::printf("first AddFont (rasterise and compile 256 glyphs): %.2f ms\n", firstAdd);
    std::printf("rebuild of one font from rasterised glyphs: %.3f ms, %.1f%% of the first add\n",
                tenAdds / rebuilds, 100.0 * tenAdds / rebuilds / firstAdd);
    std::printf("ten further fonts (%d rebuilds): %.1f ms, %.2f x the first add\n", rebuilds, tenAdds,
                tenAdds / firstAdd);
    std::printf("drawing a 16-character text: %.2f us, %.5f of the first add\n", 1000.0 * draws / kTexts,
                draws / kTexts / firstAdd);
    fonts.DeleteAll();
    return 0;
}
