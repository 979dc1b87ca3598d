// Bitmap fonts: what a new font costs now that its glyphs are compiled when a text first draws
// them, against compiling all 256 of its glyphs at once (what adding a font used to cost), and
// the cost of adding further fonts of the same face and size (which share its lists) and of
// drawing a text, as ratios. Fonts are taken at sizes the process has not rasterised yet, once
// the font system is warm: the very first font of the process also pays the font system's
// start-up and would flatter the ratios.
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

#include "DeviceContext.h"
#include "FontFaces.h"
#include "GLFontManager.h"
#include "GlyphBitmaps.h"
#include "PlatformServices.h"
#include "SurfaceFormat.h"

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

constexpr const char* kText = "Point 1234 (0.5)";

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
    fonts.SelectFont(L"WNDOPENGL");
    fonts.DrawString(kText, 0, 0, 0);
    glFinish();
    const double firstText = Milliseconds(start);

    // Ten point-marker fonts of the view font's face and size: they share its lists.
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        fonts.AddFont((L"GLObjectPNT" + std::to_wstring(i)).c_str(), L"Arial", 90);
    }
    glFinish();
    const double tenAdds = Milliseconds(start);

    // A font of a size not drawn before: added, then its first text, which compiles the
    // glyphs the text uses. Against it, all 256 glyphs of another new size compiled at once.
    // Best of three sizes each, at every size of the scale (small and large glyphs).
    std::printf("new font at a size not drawn before (best of three sizes near each):\n");
    double newFontAt12 = 0;
    for (int pixels : {12, 48, 128, 256}) {
        double lazily = 1e30, eagerly = 1e30;
        for (int step = 0; step < 3; ++step) {
            // Tenths of a point for pixels + 2 * step and pixels + 2 * step + 1 pixels.
            const int lazyTenths = ((pixels + 2 * step) * 15 + 1) / 2;
            const int eagerTenths = ((pixels + 2 * step + 1) * 15 + 1) / 2;
            CGLFontManager other;
            start = std::chrono::steady_clock::now();
            other.AddFont(L"NEW", L"Arial", lazyTenths);
            other.SelectFont(L"NEW");
            other.DrawString(kText, 0, 0, 0);
            glFinish();
            lazily = std::min(lazily, Milliseconds(start));
            other.DeleteAll();

            CFont gdi;
            gdi.CreatePointFont(eagerTenths, L"Arial");
            const GLuint lists = glGenLists(256);
            start = std::chrono::steady_clock::now();
            platform::CompileGlyphBitmaps(platform::QFontFromGdi(gdi), 0, 256, lists);
            glFinish();
            eagerly = std::min(eagerly, Milliseconds(start));
            glDeleteLists(lists, 256);
        }
        if (pixels == 12) {
            newFontAt12 = lazily;
        }
        std::printf(
            "  %3d px: add and first 16-character text %8.2f ms, all 256 glyphs at once %8.2f ms: %.3f x\n",
            pixels, lazily, eagerly, lazily / eagerly);
    }

    constexpr int kTexts = 10000;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTexts; ++i) {
        fonts.DrawString(kText, 0, 0, 0);
    }
    glFinish();
    const double draws = Milliseconds(start);

    std::printf("first font and text of the process (font system start-up): %.2f ms\n", firstText);
    std::printf(
        "ten further fonts of the same face and size: %.3f ms, %.4f x a new 12-pixel font and its text\n",
        tenAdds, tenAdds / newFontAt12);
    std::printf(
        "drawing a 16-character text once its glyphs are compiled: %.2f us, %.5f of a new 12-pixel font\n",
        1000.0 * draws / kTexts, draws / kTexts / newFontAt12);
    fonts.DeleteAll();
    return 0;
}
