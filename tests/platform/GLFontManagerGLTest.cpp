#include <GL/gl.h>
#include <GL/glu.h>

#include <QFontMetrics>
#include <QPainter>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "FontFaces.h"
#include "GLFixture.h"
#include "GLFontManager.h"
#include "GlyphBitmaps.h"
#include "PlatformServices.h"

namespace {

// The lit pixels of a frame, in window coordinates (y up).
struct Lit {
    int count = 0;
    int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
};

class GLFontManagerTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        platform::InstallScreenDC();
        Resize(128, 64);
        // One unit per pixel, origin at the lower-left corner.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Width(), 0, Height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Clear();
    }
    void TearDown() override {
        m_fonts.reset();  // its lists go while the context is current
        GLFixture::TearDown();
    }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);  // raster colour, taken when the raster position is set
    }
    Lit Frame() {
        glFinish();
        const QImage image = Grab();
        Lit lit;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qRed(image.pixel(x, y)) > 128) {
                    const int wy = image.height() - 1 - y;
                    ++lit.count;
                    lit.left = std::min(lit.left, x);
                    lit.right = std::max(lit.right, x);
                    lit.bottom = std::min(lit.bottom, wy);
                    lit.top = std::max(lit.top, wy);
                }
            }
        }
        return lit;
    }
    CGLFontManager& Fonts() {
        if (!m_fonts) {
            m_fonts = std::make_unique<CGLFontManager>();
        }
        return *m_fonts;
    }
    std::unique_ptr<CGLFontManager> m_fonts;
};

TEST_F(GLFontManagerTest, GlyphSitsOnTheBaselineAtTheRasterPositionAtNinetySixDpi) {
    Fonts().AddFont(L"F", L"Arial", 90);
    ASSERT_EQ(Fonts().SelectFont(L"F"), 0);
    Fonts().DrawString("A", 20, 20, 0);
    const Lit lit = Frame();
    ASSERT_GT(lit.count, 0);
    EXPECT_EQ(lit.bottom, 20);  // no descender: the lowest row is the first above the baseline
    EXPECT_GE(lit.left, 19);
    EXPECT_LE(lit.left, 21);
    // 9 points at 96 DPI is a 12-pixel em; a capital A is about 0.72 em high.
    EXPECT_GE(lit.top - lit.bottom + 1, 8);
    EXPECT_LE(lit.top - lit.bottom + 1, 10);
}

TEST_F(GLFontManagerTest, GlyphAppearsWhereAThreeDimensionalRasterPositionProjects) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.05, 0.05, 0.1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -2);
    glRotated(30, 0, 1, 0);
    const double point[3] = {-0.4, -0.2, 0.3};
    double model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx = 0, wy = 0, wz = 0;
    ASSERT_TRUE(gluProject(point[0], point[1], point[2], model, projection, viewport, &wx, &wy, &wz));

    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().SelectFont(L"F");
    Fonts().DrawString("H", point[0], point[1], point[2]);
    const Lit lit = Frame();
    ASSERT_GT(lit.count, 0);
    EXPECT_EQ(lit.bottom, static_cast<int>(std::floor(wy)));
    EXPECT_NEAR(lit.left, std::floor(wx), 1.5);
}

TEST_F(GLFontManagerTest, TextCallsOneListPerByteAndAdvances) {
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().SelectFont(L"F");
    Fonts().DrawString("A1", 20, 20, 0);
    const QImage together = Grab();

    Clear();
    Fonts().DrawString("A", 20, 20, 0);
    glCallList(Fonts().GetListBase(0) + '1');  // continues at the advanced raster position
    glFinish();
    EXPECT_EQ(Grab(), together);

    // The second glyph starts one advance of "A" to the right.
    Clear();
    Fonts().DrawString("1", 20, 20, 0);
    const Lit one = Frame();
    CFont font;
    font.CreatePointFont(90, L"Arial");
    const int advance = QFontMetrics(platform::QFontFromGdi(font)).horizontalAdvance(QLatin1Char('A'));
    Clear();
    Fonts().DrawString("1", 20 + advance, 20, 0);
    const Lit shifted = Frame();
    Clear();
    Fonts().DrawString("A1", 20, 20, 0);
    EXPECT_EQ(Frame().right, shifted.right);
    EXPECT_EQ(shifted.left - one.left, advance);
}

// A blank has no ink, but it still moves the pen on by its advance.
TEST_F(GLFontManagerTest, BlanksAdvanceThePen) {
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().SelectFont(L"F");
    CFont font;
    font.CreatePointFont(90, L"Arial");
    const QFontMetrics metrics(platform::QFontFromGdi(font));
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    ASSERT_GT(space, 0);
    Fonts().DrawString("I", 10, 20, 0);
    const Lit one = Frame();
    ASSERT_GT(one.count, 0);
    struct Case {
        const char* text;
        int blanks;
    };
    for (const Case& c : {Case{"I I", 1}, Case{"I        I", 8}}) {
        Clear();
        Fonts().DrawString(c.text, 10, 20, 0);
        const Lit lit = Frame();
        EXPECT_EQ(lit.count, 2 * one.count) << c.text;
        // The second I starts one I and the blanks to the right of the first.
        const int gap = lit.right - one.right;
        EXPECT_EQ(gap, metrics.horizontalAdvance(QLatin1Char('I')) + c.blanks * space) << c.text;
    }
}

TEST_F(GLFontManagerTest, UnknownNameSelectsNothingAndDrawsNothing) {
    Fonts().AddFont(L"F", L"Arial", 90);
    EXPECT_EQ(Fonts().SelectFont(L"f"), -1);  // names are case-sensitive
    Fonts().DrawString("AAAA", 20, 20, 0);
    EXPECT_EQ(Frame().count, 0);
}

TEST_F(GLFontManagerTest, SameNameTwiceKeepsOneFontWithTheSecondFaceAndSize) {
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().AddFont(L"G", L"Courier New", 90);
    Fonts().AddFont(L"F", L"Times New Roman", 200);
    ASSERT_EQ(Fonts().GetFontCount(), 2);
    EXPECT_EQ(Fonts().fontFaces[0], L"Times New Roman");
    EXPECT_EQ(Fonts().fontPointSizes[0], 200);
    // Every font was rebuilt, each base at its name's index.
    ASSERT_EQ(Fonts().fontListBases.GetSize(), 2);
    EXPECT_NE(Fonts().GetListBase(0), 0u);
    EXPECT_NE(Fonts().GetListBase(1), 0u);

    Fonts().SelectFont(L"F");
    Fonts().DrawString("A", 20, 10, 0);
    EXPECT_GE(Frame().top - Frame().bottom + 1, 16);  // 20 points: a 27-pixel em
    Clear();
    EXPECT_EQ(Fonts().SelectFont(L"G"), 1);
    Fonts().DrawString("A", 20, 10, 0);
    EXPECT_LE(Frame().top - Frame().bottom + 1, 10);
}

TEST_F(GLFontManagerTest, DeletedFontsDrawNothingUntilTheNextAdd) {
    Fonts().DeleteAll();  // on an empty manager: nothing
    EXPECT_EQ(Fonts().GetFontCount(), 0);

    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().SelectFont(L"F");
    Fonts().DeleteAll();
    EXPECT_EQ(Fonts().GetFontCount(), 1);  // the name stays
    Fonts().DrawString("A1", 20, 20, 0);
    EXPECT_EQ(Frame().count, 0);

    // Lists made since then take the freed numbers; the font must not call them.
    const GLuint other = glGenLists(256);
    for (GLuint i = 0; i < 256; ++i) {
        glNewList(other + i, GL_COMPILE);
        glRectf(0, 0, 128, 64);
        glEndList();
    }
    Fonts().DrawString("A1", 20, 20, 0);
    EXPECT_EQ(Frame().count, 0);
    glDeleteLists(other, 256);

    Fonts().AddFont(L"W", L"Arial", 90);
    EXPECT_EQ(Fonts().SelectFont(L"F"), 0);
    Fonts().DrawString("A1", 20, 20, 0);
    EXPECT_GT(Frame().count, 0);
}

TEST_F(GLFontManagerTest, AnAddedFontLeavesTheListsOfTheOthersInPlace) {
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().AddFont(L"G", L"Courier New", 90);
    const unsigned f = Fonts().GetListBase(0);
    const unsigned g = Fonts().GetListBase(1);
    // Lists of the others stay; every font has lists, each at its name's index.
    Fonts().AddFont(L"H", L"Times New Roman", 200);
    ASSERT_EQ(Fonts().fontListBases.GetSize(), 3);
    EXPECT_EQ(Fonts().GetListBase(0), f);
    EXPECT_EQ(Fonts().GetListBase(1), g);
    EXPECT_NE(Fonts().GetListBase(2), 0u);
    EXPECT_TRUE(glIsList(f + 'A') && glIsList(g + 'A'));
    // A changed font is compiled again at its index, with its new size.
    Fonts().AddFont(L"G", L"Arial", 200);
    EXPECT_EQ(Fonts().GetListBase(0), f);
    Fonts().SelectFont(L"G");
    Fonts().DrawString("A", 20, 10, 0);
    EXPECT_GE(Frame().top - Frame().bottom + 1, 16);
    Clear();
    // After DeleteAll the next add compiles all of them again.
    Fonts().DeleteAll();
    Fonts().AddFont(L"W", L"Arial", 90);
    ASSERT_EQ(Fonts().fontListBases.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(Fonts().GetListBase(i), 0u) << i;
    }
    Fonts().SelectFont(L"F");
    Fonts().DrawString("A", 20, 10, 0);
    EXPECT_GT(Frame().count, 0);
}

TEST_F(GLFontManagerTest, FontsOfOneFaceAndSizeShareOneSetOfLists) {
    Fonts().AddFont(L"A", L"Arial", 90);
    Fonts().AddFont(L"B", L"Arial", 90);
    Fonts().AddFont(L"C", L"Helvetica", 90);  // another name of the face installed for Arial
    Fonts().AddFont(L"D", L"Arial", 120);
    Fonts().AddFont(L"E", L"Arial", 100000);  // sizes above the glyph cap come out the same
    Fonts().AddFont(L"F", L"Arial", 50000);
    const unsigned arial = Fonts().GetListBase(0);
    EXPECT_EQ(Fonts().GetListBase(1), arial);
    EXPECT_EQ(Fonts().GetListBase(2), arial);
    EXPECT_NE(Fonts().GetListBase(3), arial);
    EXPECT_EQ(Fonts().GetListBase(4), Fonts().GetListBase(5));
    EXPECT_EQ(Fonts().GetGlyphSetCount(), 3);

    // A font that changes leaves the shared lists to the others.
    Fonts().AddFont(L"B", L"Courier New", 90);
    EXPECT_NE(Fonts().GetListBase(1), arial);
    Fonts().SelectFont(L"A");
    Fonts().DrawString("A", 20, 20, 0);
    EXPECT_GT(Frame().count, 0);
    // Lists made now must survive every later deletion of the fonts' lists.
    const GLuint other = glGenLists(256);
    glNewList(other, GL_COMPILE);
    glRectf(0, 0, 128, 64);
    glEndList();
    // The last user of the Arial lists moves on: they go, once.
    Fonts().AddFont(L"A", L"Courier New", 90);
    Fonts().AddFont(L"C", L"Courier New", 90);
    EXPECT_FALSE(glIsList(arial + 'A'));
    EXPECT_EQ(Fonts().GetListBase(0), Fonts().GetListBase(1));
    EXPECT_EQ(Fonts().GetGlyphSetCount(), 3);
    Fonts().DeleteAll();
    EXPECT_EQ(Fonts().GetGlyphSetCount(), 0);
    EXPECT_TRUE(glIsList(other));
    Clear();
    glCallList(other);
    EXPECT_EQ(Frame().count, Width() * Height());
    glDeleteLists(other, 256);

    // Compiled again, the fonts share as before.
    Fonts().AddFont(L"W", L"Arial", 90);
    EXPECT_EQ(Fonts().GetGlyphSetCount(), 4);  // Courier 90, Arial 120, the capped size, Arial 90
    EXPECT_EQ(Fonts().GetListBase(0), Fonts().GetListBase(2));
}

TEST_F(GLFontManagerTest, AddingAnUnchangedFontAgainKeepsItsLists) {
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().AddFont(L"G", L"Arial", 120);
    const unsigned base = Fonts().GetListBase(0);
    // Marks a glyph list once a text has compiled it: compiling the font again would replace
    // it.
    Fonts().SelectFont(L"F");
    Fonts().DrawString("Z", 0, 0, 0);
    Clear();
    glNewList(base + 'Z', GL_COMPILE);
    glRectf(0, 0, 128, 64);
    glEndList();
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().AddFont(L"G", L"Arial", 120);
    Fonts().AddFont(L"H", L"Arial", 90);
    EXPECT_EQ(Fonts().GetListBase(0), base);
    EXPECT_EQ(Fonts().GetListBase(2), base);
    Fonts().SelectFont(L"F");
    Fonts().DrawString("Z", 0, 0, 0);
    EXPECT_EQ(Frame().count, Width() * Height());
}

// Tenths of a point for a pixel size at 96 dots per inch (7.5 tenths a pixel, rounded up).
int TenthsForPixels(int pixels) {
    return (pixels * 15 + 1) / 2;
}

// The ink of code drawn with the 1-bit font mono as the font system draws it on its own, pen
// on the baseline, whole, in window offsets from the raster position (y up): the glyph on an
// image of the font's cell with a cell's room around it.
std::vector<QPoint> ReferenceInk(const QFont& mono, int code) {
    const QFontMetrics metrics(mono);
    const int pad = std::max(4, metrics.height());
    QImage cell(metrics.maxWidth() + 2 * pad, metrics.height() + 2 * pad, QImage::Format_RGB32);
    cell.fill(Qt::black);
    const int baseline = pad + metrics.ascent();
    QPainter painter(&cell);
    painter.setFont(mono);
    painter.setPen(Qt::white);
    painter.drawText(pad, baseline, QString(QChar(static_cast<char16_t>(code))));
    painter.end();
    std::vector<QPoint> ink;
    for (int y = 0; y < cell.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        for (int x = 0; x < cell.width(); ++x) {
            if (qRed(row[x]) > 127) {
                // Image row baseline - 1 is the first row above the baseline.
                ink.emplace_back(x - pad, baseline - 1 - y);
            }
        }
    }
    return ink;
}

// Each glyph is what the font system's 1-bit rendering draws for it, pen on the baseline at
// the raster position, whatever its face and size (large glyphs are drawn as outlines, whose
// pixels hang on where the pen is placed): codes drawn one to a cell against the same codes
// drawn with QPainter. Control codes draw nothing.
TEST_F(GLFontManagerTest, GlyphsAreTheFontSystemsOneBitRendering) {
    std::string all;
    for (int code = 1; code < 256; ++code) {
        all += static_cast<char>(code);
    }
    // Curves, overhangs, descenders, thin strokes, blanks and codes that are no glyphs.
    const std::string some = "AWgjQ@%&|{}~_ \x01\x7F\xA0\xA2\xAD\xC5\xDF\xE6\xFE\xFF";
    struct Case {
        const wchar_t* face;
        int pixels;
        const std::string& codes;
    };
    const Case cases[] = {{L"Arial", 1, all},
                          {L"Arial", 2, all},
                          {L"Arial", 7, all},
                          {L"Arial", 12, all},
                          {L"Arial", 33, all},
                          {L"Arial", 65, some},
                          {L"Arial", 256, some},
                          {L"Times New Roman", 12, all},
                          {L"Times New Roman", 100, some},
                          {L"Courier New", 20, all},
                          {L"Courier New", 160, some},
                          {L"MS Gothic", 24, all}};
    constexpr int kSide = 1024;
    Resize(kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSide, 0, kSide, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.face).toStdString() + " " + std::to_string(c.pixels) + " px");
        Fonts().AddFont(L"F", c.face, TenthsForPixels(c.pixels));
        ASSERT_EQ(Fonts().SelectFont(L"F"), 0);
        CFont gdi;
        gdi.CreatePointFont(TenthsForPixels(c.pixels), c.face);
        QFont mono = platform::QFontFromGdi(gdi);
        mono.setStyleStrategy(QFont::NoAntialias);
        ASSERT_EQ(mono.pixelSize(), c.pixels);
        // Neighbouring glyphs may overlap (both pictures lay them out alike); every cell's pen
        // is well inside the picture.
        const int cell = c.pixels + c.pixels / 2 + 8;
        const int perRow = (kSide - 2 * c.pixels) / cell + 1;
        const size_t perFrame = static_cast<size_t>(perRow) * perRow;
        int inked = 0;
        for (size_t first = 0; first < c.codes.size(); first += perFrame) {
            Clear();
            QImage reference(kSide, kSide, QImage::Format_RGB32);
            reference.fill(Qt::black);
            for (size_t i = first; i < std::min(c.codes.size(), first + perFrame); ++i) {
                const int x = c.pixels / 2 + static_cast<int>((i - first) % perRow) * cell;
                const int y = c.pixels / 2 + static_cast<int>((i - first) / perRow) * cell;
                const char text[2] = {c.codes[i], 0};
                Fonts().DrawString(text, x, y, 0);
                const int code = static_cast<unsigned char>(c.codes[i]);
                if (QChar(static_cast<char16_t>(code)).isPrint()) {
                    for (const QPoint& p : ReferenceInk(mono, code)) {
                        const QPoint at(x + p.x(), kSide - 1 - (y + p.y()));
                        if (reference.rect().contains(at)) {
                            reference.setPixel(at, qRgb(255, 255, 255));
                            ++inked;
                        }
                    }
                }
            }
            glFinish();
            const QImage drawn = Grab().convertToFormat(QImage::Format_RGB32);
            int differ = 0;
            QPoint firstDiffer;
            for (int y = 0; y < kSide; ++y) {
                const auto* want = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
                const auto* got = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
                for (int x = 0; x < kSide; ++x) {
                    if ((qRed(want[x]) > 128) != (qRed(got[x]) > 128) && differ++ == 0) {
                        firstDiffer = QPoint(x, y);
                    }
                }
            }
            EXPECT_EQ(differ, 0) << "codes from "
                                 << static_cast<int>(static_cast<unsigned char>(c.codes[first]))
                                 << ", first at (" << firstDiffer.x() << ", " << firstDiffer.y() << ")";
        }
        EXPECT_GT(inked, 0);
    }
}

// Only the glyphs that texts draw are compiled, once per set of lists whichever of its fonts
// draws them; a glyph no text drew has an empty list. After DeleteAll every glyph is compiled
// again when next drawn.
TEST_F(GLFontManagerTest, OnlyTheGlyphsThatTextsDrawAreCompiled) {
    Fonts().AddFont(L"F", L"Arial", 90);
    Fonts().AddFont(L"G", L"Arial", 90);  // the same lists
    Fonts().AddFont(L"H", L"Arial", 960);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 0);
    Fonts().SelectFont(L"F");
    Fonts().DrawString("Inlet Inlet", 10, 20, 0);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 6);  // I, n, l, e, t and the space
    Fonts().SelectFont(L"G");
    Fonts().DrawString("lent", 10, 20, 0);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 6);
    Fonts().SelectFont(L"H");
    Fonts().DrawString("", 10, 20, 0);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 6);

    // Q's list is reserved but empty until a text draws Q.
    Clear();
    glRasterPos2i(10, 20);
    glCallList(Fonts().GetListBase(0) + 'Q');
    EXPECT_EQ(Frame().count, 0);
    Fonts().SelectFont(L"F");
    Fonts().DrawString("Q", 10, 20, 0);
    const int q = Frame().count;
    EXPECT_GT(q, 0);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 7);
    Clear();
    glRasterPos2i(10, 20);
    glCallList(Fonts().GetListBase(0) + 'Q');
    EXPECT_EQ(Frame().count, q);

    Fonts().DeleteAll();
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 0);
    Fonts().AddFont(L"W", L"Arial", 90);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 0);
    Clear();
    Fonts().SelectFont(L"F");
    Fonts().DrawString("Q", 10, 20, 0);
    EXPECT_EQ(Frame().count, q);
    EXPECT_EQ(Fonts().GetCompiledGlyphCount(), 1);
}

// A text drawn glyph by glyph from lists compiled as it goes is the text drawn from the lists
// of all 256 glyphs compiled at once: same glyphs, same advances.
TEST_F(GLFontManagerTest, TextsMatchTheListsOfEveryGlyphCompiledAtOnce) {
    Resize(480, 96);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Width(), 0, Height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    struct Case {
        const wchar_t* face;
        int tenths;
        const char* text;
    };
    const Case cases[] = {{L"Arial", 90, "Inlet 12 (0.5) \xC5ngstr\xF6m"},
                          {L"Times New Roman", 300, "Wave jy"},
                          {L"Courier New", 150, "a  b\tc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGLFontManager fonts;
        fonts.AddFont(L"F", c.face, c.tenths);
        fonts.SelectFont(L"F");
        Clear();
        fonts.DrawString(c.text, 8, 30, 0);
        glFinish();
        const QImage lazily = Grab();

        CFont gdi;
        gdi.CreatePointFont(c.tenths, c.face);
        const GLuint all = glGenLists(256);
        ASSERT_TRUE(platform::CompileGlyphBitmaps(platform::QFontFromGdi(gdi), 0, 256, all));
        Clear();
        glRasterPos2i(8, 30);
        glListBase(all);
        glCallLists(static_cast<GLsizei>(std::strlen(c.text)), GL_UNSIGNED_BYTE, c.text);
        glFinish();
        EXPECT_EQ(Grab(), lazily);
        EXPECT_GT(Frame().count, 0);
        glDeleteLists(all, 256);
        fonts.DeleteAll();
    }
}

// While a display list is being recorded no other list can be compiled: a text then goes into
// that list, glyphs without a list yet drawn into it directly, and the list draws the same
// pixels as the text drawn outside it. The glyphs get their lists at the next text outside.
TEST_F(GLFontManagerTest, TextDrawnWhileAListIsRecordedGoesIntoThatList) {
    const char* kText = "Ab Ab1";
    // The text as drawn with no list being recorded.
    QImage direct;
    {
        CGLFontManager fonts;
        fonts.AddFont(L"F", L"Arial", 120);
        fonts.SelectFont(L"F");
        fonts.DrawString(kText, 6, 20, 0);
        glFinish();
        direct = Grab();
        ASSERT_GT(Frame().count, 0);
    }
    struct Case {
        const char* drawnBefore;  // compiled before the recording
        GLenum mode;
    };
    const Case cases[] = {{"", GL_COMPILE},
                          {"b", GL_COMPILE},
                          {"Ab 1", GL_COMPILE},
                          {"", GL_COMPILE_AND_EXECUTE},
                          {"1", GL_COMPILE_AND_EXECUTE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("compiled before: \"") + c.drawnBefore + "\", mode " +
                     (c.mode == GL_COMPILE ? "GL_COMPILE" : "GL_COMPILE_AND_EXECUTE"));
        CGLFontManager fonts;
        fonts.AddFont(L"F", L"Arial", 120);
        fonts.SelectFont(L"F");
        fonts.DrawString(c.drawnBefore, 6, 20, 0);
        const int before = fonts.GetCompiledGlyphCount();
        Clear();
        while (glGetError() != GL_NO_ERROR) {
        }
        const GLuint list = glGenLists(1);
        glNewList(list, c.mode);
        fonts.DrawString(kText, 6, 20, 0);
        glEndList();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(fonts.GetCompiledGlyphCount(), before);
        glFinish();
        if (c.mode == GL_COMPILE) {
            EXPECT_EQ(Frame().count, 0);
        } else {
            EXPECT_EQ(Grab(), direct);
        }
        Clear();
        glCallList(list);
        glFinish();
        EXPECT_EQ(Grab(), direct);

        // Outside the recording the glyphs get their lists, and the text draws the same.
        Clear();
        fonts.DrawString(kText, 6, 20, 0);
        glFinish();
        EXPECT_EQ(Grab(), direct);
        EXPECT_EQ(fonts.GetCompiledGlyphCount(), 4);  // A, b, the space and 1
        glDeleteLists(list, 1);
        fonts.DeleteAll();
    }
}

}  // namespace
