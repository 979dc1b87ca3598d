#include <GL/gl.h>
#include <GL/glu.h>

#include <QFontMetrics>

#include "DeviceContext.h"
#include "FontFaces.h"
#include "GLFixture.h"
#include "GLFontManager.h"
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
    // Marks a glyph list: compiling the font again would replace it.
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

}  // namespace
