// The toggle button's textured quad and the logo, drawn into a framebuffer and checked by
// their pixels.
#include <GL/gl.h>

#include <QImage>
#include <cstdlib>

#include "CameraObjectsSupport.h"
#include "GLFixture.h"
#include "GLObjectBTN.h"
#include "GLObjectLOGO.h"
#include "LogoPicture.h"
#include "SceneRecordsBTN.h"

using fieldtest::WrittenScene;
using scenewriter::ButtonRecord;
using scenewriter::CommonFields;
using scenewriter::SceneWriter;

namespace {

// Compares only the red, green and blue channels, each within tol (default 2), so rounding in
// blending does not fail a case; alpha is ignored.
bool Near(QRgb p, int r, int g, int b, int tol = 2) {
    return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol && std::abs(qBlue(p) - b) <= tol;
}

// Formats the low 24 bits as six hex digits for failure messages, dropping the alpha byte.
std::string Hex(QRgb p) {
    char text[16];
    std::snprintf(text, sizeof(text), "%06x", p & 0xFFFFFFu);
    return text;
}

class ButtonLogoGL : public GLFixture {
protected:
    void SetUp() override {
        m_width = 64;
        m_height = 64;
        GLFixture::SetUp();
        view.header.version = 2;
        view.buttonMode = 0;
        // The viewport covers the whole 64 x 64 framebuffer and maps to -1..1 both ways.
        view.viewport = ViewportRecord{0, 0, 64, 64, -1.0, -1.0, 1.0, 1.0};
        Clear(0.0f);
    }
    // Turns off scissor and depth tests and reloads a -1..1 orthographic projection, so each case
    // starts from the same state whatever the previous draw left.
    void Clear(float grey) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
    }
    // A 16 x 8 button: the upper four rows white, the lower four red.
    std::unique_ptr<CGLObjectBTN> Button() {
        SceneWriter writer(2);
        ButtonRecord::Picture(16, 8, [](int, int y) {
            return y < 4 ? 0xFFFFFFu : 0x0000FFu;
        }).Write(writer, CommonFields());
        auto button = std::make_unique<CGLObjectBTN>(&view);
        WrittenScene(writer).ReadFirst(*button, "BTN ");
        return button;
    }
    FakeChildView view;
};

}  // namespace

TEST_F(ButtonLogoGL, QuadShowsThePictureUprightWithItsStates) {
    struct Case {
        const char* what;
        int state;
        bool pressed;
        int barOffset;
        bool hover;
        int bright;
        QRgb top;     // at (x + 4, 1)
        QRgb bottom;  // at (x + 4, 6)
        QRgb corner;  // at (x, 0)
    };
    // White is opaque on a dark background; red (t = 1/7) gets alpha sqrt(1/7) = 96/255.
    const Case cases[] = {
        {"on", 1, false, 0, false, 0, qRgb(255, 255, 255), qRgb(96, 0, 0), qRgb(255, 255, 255)},
        {"pressed: 2 pixels right and down", 1, true, 0, false, 0, qRgb(255, 255, 255), qRgb(96, 0, 0),
         qRgb(0, 0, 0)},
        {"off: tinted and faint", 0, false, 0, false, 0, qRgb(102, 71, 51), qRgb(38, 0, 0),
         qRgb(102, 71, 51)},
        {"hover: lighter", 1, false, 0, true, 0, qRgb(255, 255, 255), qRgb(143, 76, 76), qRgb(255, 255, 255)},
        {"bar slid away", 1, false, -128, false, 0, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
        // On white: white texels are clear, red ones cover 1 - sqrt(1/7).
        {"on a bright background", 1, false, 0, false, 1, qRgb(255, 255, 255), qRgb(255, 97, 97),
         qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.brightBackground = c.bright;
        view.buttonBarOffset = c.barOffset;
        Clear(c.bright ? 1.0f : 0.0f);
        std::unique_ptr<CGLObjectBTN> button = Button();
        // At x = 20 the 16 x 8 quad covers columns 20..35 and rows 0..7, so the "top" and "bottom"
        // samples fall in column 24.
        button->x = 20;
        button->state = c.state;
        button->pressed = c.pressed ? 1 : 0;
        // (25, 5) lies inside the quad; (500, 500) lies outside the 64 x 64 view.
        const POINT cursor = c.hover ? POINT{25, 5} : POINT{500, 500};
        button->Draw(cursor, &view.viewport, 1);
        // The mode stays 0: the textured quad was drawn without switching to child windows, unlike
        // the oversized picture below.
        EXPECT_EQ(view.buttonMode, 0);
        const QImage image = Grab();
        // A pressed button is drawn 2 pixels right and down, so the samples follow it and the
        // unshifted corner (20, 0) shows the background.
        const int shift = c.pressed ? 2 : 0;
        EXPECT_TRUE(Near(image.pixel(24 + shift, 1 + shift), qRed(c.top), qGreen(c.top), qBlue(c.top)))
            << Hex(image.pixel(24 + shift, 1 + shift));
        EXPECT_TRUE(
            Near(image.pixel(24 + shift, 6 + shift), qRed(c.bottom), qGreen(c.bottom), qBlue(c.bottom)))
            << Hex(image.pixel(24 + shift, 6 + shift));
        EXPECT_TRUE(Near(image.pixel(20, 0), qRed(c.corner), qGreen(c.corner), qBlue(c.corner)))
            << Hex(image.pixel(20, 0));
        // Nothing outside the button's 16 x 8 pixels (shifted while pressed).
        const QRgb clear = c.bright ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        // Column 19 is just left of the quad, column 36 + shift just right of it, and row 8 +
        // shift just below it.
        EXPECT_EQ(image.pixel(19, 4) & 0xFFFFFF, clear & 0xFFFFFF);
        EXPECT_EQ(image.pixel(36 + shift, 4) & 0xFFFFFF, clear & 0xFFFFFF);
        EXPECT_EQ(image.pixel(24, 8 + shift) & 0xFFFFFF, clear & 0xFFFFFF);
        // The texture name is checked after Draw, since the draw is where the texture was made.
        EXPECT_NE(button->textureName, CGLObjectBTN::kNoTexture);
        button.reset();  // deletes the texture with the context current
    }
}

TEST_F(ButtonLogoGL, PictureTooLargeForATextureSwitchesToWindows) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    SceneWriter writer(2);
    // One texel wider than GL_MAX_TEXTURE_SIZE, so the picture is read but cannot become a
    // texture.
    ButtonRecord::Picture(maxSize + 1, 1, [](int, int) { return 0xFFFFFFu; }).Write(writer, CommonFields());
    CGLObjectBTN button(&view);
    WrittenScene(writer).ReadFirst(button, "BTN ");
    ASSERT_TRUE(button.HasPicture());
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(view.buttonMode, 2);  // mode 1 asked for, then windows within the same draw
    EXPECT_EQ(button.textureName, CGLObjectBTN::kNoTexture);
    // No texture means nothing was drawn: the framebuffer stays black.
    EXPECT_EQ(Grab().pixel(2, 0) & 0xFFFFFF, 0u);
}

TEST_F(ButtonLogoGL, LogoFillsTheTopRightCornerOnDarkAndBrightBackgrounds) {
    // In the 128 x 100 framebuffer the picture's left column sits at x = 68, so its sampled x up
    // to 59 reaches the right edge at 127.
    Resize(128, 100);
    view.viewport = ViewportRecord{0, 0, 128, 100, -1.0, -1.0, 1.0, 1.0};
    // Points of the picture (from its top-left): paper, planet, shaded planet, ring, moon.
    const std::pair<int, int> points[] = {{0, 0}, {29, 29}, {38, 36}, {4, 29}, {50, 14}, {59, 59}};
    for (int bright : {0, 1}) {
        SCOPED_TRACE(bright ? "bright" : "dark");
        view.brightBackground = bright;
        Clear(bright ? 1.0f : 0.0f);
        CGLObjectLOGO logoObject(&view);
        logoObject.Draw(POINT{}, &view.viewport, 0);  // the opaque pass draws nothing
        logoObject.Draw(POINT{}, &view.viewport, 1);
        const QImage image = Grab();
        for (const auto& [px, py] : points) {
            const logo::Rgb c = logo::LogoPixel(px, py);
            const QRgb got = image.pixel(68 + px, py);
            if (bright) {
                // Darkened by the coverage: what is left is (B + 4 G + 2 R) / 7 of white.
                const int level = (c.b + 4 * c.g + 2 * c.r) / 7;
                EXPECT_TRUE(Near(got, level, level, level, 1)) << px << "," << py << " " << Hex(got);
            } else {
                // The inverted colour added to black.
                EXPECT_TRUE(Near(got, 255 - c.r, 255 - c.g, 255 - c.b, 1))
                    << px << "," << py << " " << Hex(got);
            }
        }
        // Only the corner block is touched.
        const QRgb clear = bright ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        // (67, 10) is one column left of where the picture starts; the others lie below or away
        // from the sampled points.
        for (const auto& [x, y] :
             std::vector<std::pair<int, int>>{{67, 10}, {100, 60}, {10, 10}, {127, 99}}) {
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, clear & 0xFFFFFF) << x << "," << y;
        }
    }
    // The picture is not all paper: the planet shows on the dark background.
    EXPECT_NE(logo::LogoPixel(29, 29).r, 255);
}

TEST_F(ButtonLogoGL, LogoNeedsAViewportOfTwoPixelsEachWay) {
    // Each viewport is under two pixels in one direction, or has a negative size.
    for (const ViewportRecord& vp : {ViewportRecord{0, 0, 1, 64}, ViewportRecord{0, 0, 64, 1},
                                     ViewportRecord{10, 10, 10, 10}, ViewportRecord{0, 0, -5, 64}}) {
        view.viewport = vp;
        Clear(0.0f);
        CGLObjectLOGO logoObject(&view);
        logoObject.Draw(POINT{}, &view.viewport, 1);
        // Besides drawing nothing, the logo must leave no OpenGL error behind for such a viewport.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const QImage image = Grab();
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Counts pixels that differ from the black clear colour; any lit pixel means the
                // logo drew.
                lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
            }
        }
        EXPECT_EQ(lit, 0) << vp.right - vp.left << " x " << vp.top - vp.bottom;
    }
}
