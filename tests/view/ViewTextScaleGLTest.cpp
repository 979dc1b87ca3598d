// Texts on a scaled screen (QT_SCALE_FACTOR; ctest also runs this file with a factor of 2):
// OpenGL draws in device pixels, so the view's bitmap font, the scene's fonts and the drop
// hint are rasterised larger by the screen's factor and keep their size on the screen.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <functional>

#include "FontFaces.h"
#include "GLFontManager.h"
#include "ViewTestSupport.h"

namespace {

// Bounding box of the pixels for which lit holds.
template <typename Lit>
QRect LitBox(const QImage& image, Lit lit) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (lit(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

double ScreenScale(const QWidget& widget) {
    const double scale = widget.devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        // The run with a scaled screen must really have one.
        EXPECT_DOUBLE_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    return scale;
}

TEST(ViewTextScale, BitmapFontsFollowTheScreenScale) {
    CChildView::SetSampleTried(true);  // only the test's own objects
    ProbeView view;
    view.winId();  // a window of its own on the screen: the screen's factor applies, unshown
    view.ResizeClient(200, 100);
    // The text as each font draws it: the view's font from its lists, the scene's font through
    // the font manager (which compiles a glyph's list when a text first draws it).
    std::function<void()> draw;
    view.Add<RecordingProbe>("text", nullptr)->onDraw = [&](int transparentPass) {
        if (transparentPass || !draw) {
            return;
        }
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        draw();
    };
    view.Frame();  // the context and the view's font
    const double scale = ScreenScale(view);
    view.MakeCurrent();
    CGLFontManager& sceneFonts = *view.GetFontManager();
    sceneFonts.AddFont(L"WNDOPENGL", L"Arial", 90);  // the font every scene gets

    // Both are Arial at 9 points: 12 pixels at 96 dots per inch, times the screen's factor.
    QFont unscaled(platform::MapFaceName(L"Arial"));
    unscaled.setPixelSize(12);
    const QRect expected = QFontMetrics(unscaled).tightBoundingRect(QStringLiteral("HHHH"));
    const struct {
        const char* name;
        std::function<void()> draw;
    } fonts[] = {
        {"view font",
         [] {
             glRasterPos2f(-0.9f, -0.5f);
             glListBase(10);
             glCallLists(4, GL_UNSIGNED_BYTE, "HHHH");
         }},
        {"scene font",
         [&] {
             sceneFonts.SelectFont(L"WNDOPENGL");
             sceneFonts.DrawString("HHHH", -0.9, -0.5, 0.0);
         }},
    };
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        draw = font.draw;
        const QImage image = view.Frame();
        EXPECT_EQ(image.width(), qRound(200 * scale));
        // White glyphs over the default gradient, which is nowhere near white.
        const QRect text =
            LitBox(image, [](QRgb p) { return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220; });
        EXPECT_NEAR(text.height(), expected.height() * scale, 1.5 * scale);
        EXPECT_NEAR(text.width(), expected.width() * scale, 3 * scale);
    }
}

TEST(ViewTextScale, DropHintFollowsTheScreenScale) {
    ProbeView view;  // no objects: the drop hint
    view.winId();
    view.ResizeClient(480, 120);
    const QImage image = view.Frame();
    const double scale = ScreenScale(view);
    // The text only: dark pixels inside the hint's one-pixel black border.
    const QRect inside = image.rect().adjusted(2, 2, -2, -2);
    const QRect text =
        LitBox(image.copy(inside), [](QRgb p) { return qGray(p) < 100; }).translated(inside.topLeft());
    QFont unscaled(platform::MapFaceName(L"ＭＳ Ｐゴシック"));
    unscaled.setPixelSize(16);  // 12 points
    const int expectedWidth =
        QFontMetrics(unscaled)
            .tightBoundingRect(QStringLiteral("Please Drag and Drop an *.Orbiscope File"))
            .width();
    EXPECT_NEAR(text.width(), expectedWidth * scale, 0.05 * expectedWidth * scale);
    // Centred in the view.
    EXPECT_NEAR(text.center().x(), image.width() / 2.0, 3 * scale);
}

}  // namespace
