// Screen texts, text labels and point markers drawn into a framebuffer: the blended pixels
// of a screen text and its place, the labels each declutter level keeps, and every marker
// flag at its pixels.
#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CRandom.h"
#include "CameraObjectsSupport.h"
#include "Color.h"
#include "DeviceContext.h"
#include "FontFaces.h"
#include "GLFixture.h"
#include "GLFontManager.h"
#include "GLObjectGLDC.h"
#include "GLObjectPNT.h"
#include "GLObjectSTR.h"
#include "GlyphBitmaps.h"
#include "Matrix4.h"
#include "SceneRecordsGLDC.h"

using namespace fieldtest;

namespace {

constexpr int kSize = 200;

// "MS P Gothic", the screen texts' face.
constexpr const wchar_t* kTextFace = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

// Window coordinates (origin at the lower-left corner) of the lit pixels that differ from a
// background colour.
struct Box {
    int count = 0;
    int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
};

class TextObjectsGL : public GLFixture {
protected:
    void SetUp() override {
        m_width = kSize;
        m_height = kSize;
        GLFixture::SetUp();
        view.perspective = 0;
        view.viewSize = 0.3;  // the view scaling is 1
        view.viewport.right = kSize;
        view.viewport.top = kSize;
        view.viewport.xmin = view.viewport.ymin = -1.0;
        view.viewport.xmax = view.viewport.ymax = 1.0;
        Clear(0, 0, 0);
    }
    void TearDown() override {
        objects.clear();
        fonts.reset();
        GLFixture::TearDown();
    }
    void Clear(int r, int g, int b) {
        background = qRgb(r, g, b);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The projection the view would set for the whole client area.
    void Projection() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (view.perspective) {
            glFrustum(-1, 1, -1, 1, 1, 100);
        } else {
            glOrtho(-1, 1, -1, 1, -100, 100);
        }
        glMatrixMode(GL_MODELVIEW);
    }
    void Draw(CGLObject& object, int transparentPass, const double* camera = nullptr) {
        Projection();
        double identity[16];
        IdentityMatrix4(identity);
        object.SetMatrix(camera ? camera : identity);
        const int phase = object.layer == kLayerForeground ? 2 : (object.layer == kLayerBackground ? 0 : 1);
        object.DrawInPass(POINT{}, &view.viewport, transparentPass, phase);
        glFinish();
    }
    // The pixel at window coordinates (x, y up).
    QRgb At(const QImage& image, int x, int y) { return image.pixel(x, image.height() - 1 - y); }
    Box Changed(const QImage& image) {
        Box box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                    const int wy = image.height() - 1 - y;
                    ++box.count;
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.bottom = std::min(box.bottom, wy);
                    box.top = std::max(box.top, wy);
                }
            }
        }
        return box;
    }
    // Whether a pixel of the 3 x 3 block around (x, y) has the colour.
    bool Near(const QImage& image, int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((At(image, x + dx, y + dy) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    return true;
                }
            }
        }
        return false;
    }
    // A screen-text object as its record gives it, rendered for a window of this height.
    // Text encoding 1 keeps every UTF-16 unit of the texts; 0 writes them in the code page.
    CGLObjectGLDC& ScreenText(const scenewriter::ScreenTextRecord::Text& text, int windowHeight,
                              int encoding = 0) {
        return ScreenTexts({text}, windowHeight, encoding);
    }
    CGLObjectGLDC& ScreenTexts(const std::vector<scenewriter::ScreenTextRecord::Text>& texts,
                               int windowHeight, int encoding = 0) {
        if (!widget) {
            widget = std::make_unique<QWidget>();
            wnd = std::make_unique<CWnd>(widget.get());
            widget->resize(kSize, windowHeight);
            dc = std::make_unique<CClientDC>(wnd.get());
            view.wnd = wnd.get();
            view.clientDC = dc.get();
        }
        widget->resize(kSize, windowHeight);
        scenewriter::ScreenTextRecord record;
        record.texts = texts;
        scenewriter::SceneWriter writer(2);
        if (encoding != 0) {
            writer.Encoding(encoding);
        }
        record.Write(writer, scenewriter::CommonFields());
        view.header.version = 2;
        view.textEncoding = encoding;
        auto object = std::make_unique<CGLObjectGLDC>(&view);
        WrittenScene(writer).ReadFirst(*object, "GLDC");
        object->RenderTextBitmaps();
        auto* raw = object.get();
        objects.push_back(std::move(object));
        return *raw;
    }
    // The view's bitmap font in lists 10 to 265, as the view compiles it.
    void ViewFontLists() {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        ASSERT_TRUE(platform::CompileGlyphBitmaps(font, 0, 256, 10));
    }
    // What a text drew when its whole layout was measured and rendered: cut to the window
    // (kSize wide, windowHeight high) as before, drawn in its place over a grey background.
    QImage WholeLayoutFrame(const CGLObjectGLDC::TextItem& item, int windowHeight) {
        CGLObjectGLDC whole(&view);
        whole.SetLayer(kLayerForeground);
        CGLObjectGLDC::TextItem full;
        full.text = item.text;
        full.x = item.x;
        full.y = item.y;
        full.z = item.z;
        full.size = item.size;
        full.flags = item.flags;
        full.color = item.color;
        const int pointSize = CGLObjectGLDC::PointSizeTenths(windowHeight, item.size);
        RECT rect;
        rect.right = 4000;
        rect.bottom = 1;
        {
            CColor font(dc.get());
            font.SetPointFont(kTextFace, pointSize);
            dc->DrawText(full.text, &rect, DT_CALCRECT);
            font.RestoreFont();
        }
        full.textHeight = rect.bottom;
        full.width = std::min(rect.right, kSize);
        full.height = std::min(rect.bottom, windowHeight);
        if (full.width > 0 && full.height > 0) {
            const int textTop = full.height - full.textHeight;
            EXPECT_TRUE(whole.RenderTextToDib(full.blackPixels, 0, full.text, full.color, full.width,
                                              full.height, pointSize, textTop));
            EXPECT_TRUE(whole.RenderTextToDib(full.whitePixels, 1, full.text, full.color, full.width,
                                              full.height, pointSize, textTop));
            CGLObjectGLDC::DeriveAlphaAndColour(full);
        }
        whole.m_texts.push_back(std::move(full));
        return Frame(whole);
    }
    QImage Frame(CGLObject& object) {
        Clear(30, 30, 30);
        Draw(object, 1);
        return Grab();
    }
    CGLFontManager& Fonts() {
        if (!fonts) {
            fonts = std::make_unique<CGLFontManager>();
            fonts->AddFont(L"WNDOPENGL", L"Arial", 90);
            view.fontManager = fonts.get();
        }
        return *fonts;
    }

    FakeChildView view;
    QRgb background = 0;
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<CWnd> wnd;
    std::unique_ptr<CClientDC> dc;
    std::unique_ptr<CGLFontManager> fonts;
    std::vector<std::unique_ptr<CGLObject>> objects;
};

std::u16string Repeat(const std::u16string& part, int times) {
    std::u16string text;
    text.reserve(part.size() * times);
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// Lines "<before><i><after>" for i from 0 to count - 1, each ended by a line feed.
std::u16string NumberedLines(const std::u16string& before, int count, const std::u16string& after) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        text += before + std::u16string(number.begin(), number.end()) + after + u"\n";
    }
    return text;
}

scenewriter::ScreenTextRecord::Text TextAt(std::u16string text, float x, float y, int32_t flags,
                                           uint32_t color, float size = 1.0f) {
    scenewriter::ScreenTextRecord::Text t;
    t.text = std::move(text);
    t.x = x;
    t.y = y;
    t.flags = flags;
    t.color = color;
    t.size = size;
    return t;
}

}  // namespace

// ---- Screen texts

TEST_F(TextObjectsGL, SolidGlyphInsideReadsTheBlendedValueOverAnyBackground) {
    struct Case {
        const char* name;
        uint32_t color;  // red in the lowest byte
        QRgb inside;     // what a fully covered pixel reads
    } cases[] = {
        {"white reads 254, not 255", 0xFFFFFF, qRgb(254, 254, 254)},
        {"a colour loses a little of each channel", 0x3264C8, qRgb(199, 99, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(60, 120, 180);  // covered pixels show nothing of it
        // A black square at 72 points: its inside is fully covered.
        CGLObjectGLDC& gldc = ScreenText(TextAt(u"\u25A0", -1, -1, 0x20, c.color, 8.0f), 640);
        ASSERT_GT(gldc.m_texts[0].width, 0);
        Draw(gldc, 1);
        const QImage image = Grab();
        int inside = 0;
        int brighter = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y) & 0xFFFFFF;
                inside += p == (c.inside & 0xFFFFFF);
                brighter += qRed(p) > qRed(c.inside) && qGreen(p) > qGreen(c.inside);
            }
        }
        EXPECT_GT(inside, 400);  // a solid block of pixels
        EXPECT_EQ(brighter, 0);
    }
}

TEST_F(TextObjectsGL, DeviceCoordinateTextStartsAtTheLowerLeftCornerWhateverTheCamera) {
    Clear(0, 0, 0);
    CGLObjectGLDC& gldc = ScreenText(TextAt(u"Hg", -1, -1, 0x20, 0xFFFFFF, 2.0f), 640);
    double camera[16];
    IdentityMatrix4(camera);
    camera[0] = 0.2;
    camera[12] = 0.7;
    camera[13] = -0.4;
    for (int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        Clear(0, 0, 0);
        Draw(gldc, pass, camera);
        const Box box = Changed(Grab());
        if (pass == 0) {
            EXPECT_EQ(box.count, 0);  // texts draw in the transparent pass only
            continue;
        }
        ASSERT_GT(box.count, 0);
        EXPECT_LE(box.left, 3);
        EXPECT_LE(box.bottom, 3);  // the descender of g reaches the cell's bottom
        EXPECT_LT(box.right, gldc.m_texts[0].width);
        EXPECT_LT(box.top, gldc.m_texts[0].height);
    }
    // The file's layer does not count: the texts are always in the foreground.
    EXPECT_EQ(gldc.layer, kLayerForeground);
}

TEST_F(TextObjectsGL, ProjectedTextHasItsUpperLeftCornerAtThePositionScaledByTheViewSize) {
    struct Case {
        const char* name;
        int perspective;
        double viewSize;
        float x, y;
        int left, top;  // window pixels of the text cell's upper-left corner
    } cases[] = {
        {"orthographic", 0, 0.3, 0.5f, 0.5f, 150, 150},
        {"orthographic, view size doubled", 0, 0.6, -0.25f, 0.25f, 50, 150},
        {"perspective", 1, 0.3, 0.5f, 0.5f, 110, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0);
        view.perspective = c.perspective;
        view.viewSize = c.viewSize;
        CGLObjectGLDC& gldc = ScreenText(TextAt(u"Eg", c.x, c.y, 0, 0xFFFFFF, 2.0f), 640);
        Draw(gldc, 1);
        const Box box = Changed(Grab());
        const int height = gldc.m_texts[0].height;
        ASSERT_GT(box.count, 0);
        EXPECT_GE(box.left, c.left - 1);
        EXPECT_LE(box.left, c.left + 4);
        EXPECT_LT(box.top, c.top);
        EXPECT_GE(box.top, c.top - height / 2);
        EXPECT_GE(box.bottom, c.top - height - 1);
    }
}

TEST_F(TextObjectsGL, TextHeightFollowsTheWindowHeight) {
    // Sizes of 12 and 24 pixels: small enough sizes are distorted by hinting.
    CGLObjectGLDC& low = ScreenText(TextAt(u"Title", -1, -1, 0x20, 0xFFFFFF, 2.0f), 320);
    const int lowHeight = low.m_texts[0].height;
    CGLObjectGLDC& high = ScreenText(TextAt(u"Title", -1, -1, 0x20, 0xFFFFFF, 2.0f), 640);
    const int highHeight = high.m_texts[0].height;
    ASSERT_GT(lowHeight, 0);
    EXPECT_NEAR(static_cast<double>(highHeight) / lowHeight, 2.0, 0.15);
    EXPECT_NEAR(static_cast<double>(high.m_texts[0].width) / low.m_texts[0].width, 2.0, 0.2);
}

// A text larger than the window: only its leftmost columns and bottom rows can show, and only
// those are kept, pixel for pixel as the whole text would draw them.
TEST_F(TextObjectsGL, TextLargerThanTheWindowKeepsWhatTheWindowShows) {
    std::u16string tall;
    for (int i = 0; i < 10; ++i) {
        tall += u"Wg WWWWWWWWWWWW " + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"\n";
    }
    struct Case {
        const char* name;
        scenewriter::ScreenTextRecord::Text text;
        bool cutRows;
    } cases[] = {
        {"at the lower-left corner, wider and taller than the window",
         TextAt(tall, -1, -1, 0x20, 0x40C0FF, 8.0f), true},
        {"placed by the camera, wider than the window",
         TextAt(u"WWWWWWWWWWWWWW", -0.5f, 0.9f, 0, 0xFFFFFF, 8.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of 200 x 200 pixels.
        CGLObjectGLDC& kept = ScreenText(c.text, kSize);
        const CGLObjectGLDC::TextItem& item = kept.m_texts[0];
        EXPECT_EQ(item.width, kSize);
        EXPECT_EQ(item.height, c.cutRows ? kSize : item.textHeight);
        EXPECT_GT(item.textHeight, c.cutRows ? kSize : 0);
        EXPECT_TRUE(item.blackPixels.empty());  // only the derived pair stays
        EXPECT_TRUE(item.whitePixels.empty());
        Clear(30, 30, 30);
        Draw(kept, 1);
        const QImage shown = Grab();

        // The whole text, rendered and derived as the object does, drawn in its place.
        CGLObjectGLDC whole(&view);
        whole.m_texts.push_back(item);
        CGLObjectGLDC::TextItem& full = whole.m_texts[0];
        RECT rect;
        rect.right = 4000;
        rect.bottom = 1;
        {
            CColor font(dc.get());
            font.SetPointFont(L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
                              CGLObjectGLDC::PointSizeTenths(kSize, c.text.size));
            dc->DrawText(full.text, &rect, DT_CALCRECT);
            font.RestoreFont();
        }
        full.width = rect.right;
        full.height = rect.bottom;
        ASSERT_GT(full.width, kSize);
        const int pointSize = CGLObjectGLDC::PointSizeTenths(kSize, c.text.size);
        ASSERT_TRUE(whole.RenderTextToDib(full.blackPixels, 0, full.text, full.color, full.width, full.height,
                                          pointSize));
        ASSERT_TRUE(whole.RenderTextToDib(full.whitePixels, 1, full.text, full.color, full.width, full.height,
                                          pointSize));
        CGLObjectGLDC::DeriveAlphaAndColour(full);
        whole.SetLayer(kLayerForeground);
        Clear(30, 30, 30);
        Draw(whole, 1);
        const QImage reference = Grab();
        EXPECT_GT(Changed(reference).count, 500);
        EXPECT_TRUE(shown == reference);
    }
}

// A small file with forty giant texts: together their pictures take a few window areas, the
// first ones are drawn, and none keeps its renders on black and white.
TEST_F(TextObjectsGL, ManyGiantTextsShareAFewWindowAreas) {
    std::u16string giant(30, u'W');
    giant += u"\n\n\n\n\n";
    const std::vector<scenewriter::ScreenTextRecord::Text> texts(40,
                                                                 TextAt(giant, -1, -1, 0x20, 0xFFFFFF, 1000));
    CGLObjectGLDC& gldc = ScreenTexts(texts, kSize);
    ASSERT_EQ(gldc.m_texts.size(), 40u);
    const int64_t windowArea = static_cast<int64_t>(kSize) * kSize;
    EXPECT_EQ(gldc.TextAreaAllowance(), CGLObjectGLDC::kTextAreaWindows * windowArea);
    int64_t area = 0;
    for (const CGLObjectGLDC::TextItem& item : gldc.m_texts) {
        EXPECT_LE(item.width, kSize);
        EXPECT_LE(item.height, kSize);
        EXPECT_TRUE(item.blackPixels.empty());
        EXPECT_TRUE(item.whitePixels.empty());
        EXPECT_EQ(item.alphaPixels.size(), static_cast<size_t>(item.width) * item.height);
        area += static_cast<int64_t>(item.width) * item.height;
    }
    EXPECT_LE(area, CGLObjectGLDC::kTextAreaWindows * windowArea);
    EXPECT_EQ(gldc.m_texts[0].width, kSize);
    EXPECT_EQ(gldc.m_texts[0].height, kSize);
    // Its bottom rows are the blank lines of the line feeds: what shows of it is empty.
    Clear(0, 0, 0);
    Draw(gldc, 1);
    EXPECT_EQ(Changed(Grab()).count, 0);
}

// A long text lays out only the lines that can show; what it draws is what its whole layout
// drew, at two window heights, the second after a resize.
TEST_F(TextObjectsGL, LongTextDrawsWhatItsWholeLayoutDraws) {
    struct Case {
        const char* name;
        scenewriter::ScreenTextRecord::Text text;
    } cases[] = {
        // 5 and 4 pixels: lines a pixel further apart than their cells are high.
        {"lines of one letter", TextAt(Repeat(u"x\n", 3000), -1, -1, 0x20, 0xFFFFFF, 1.3f)},
        {"numbered lines", TextAt(NumberedLines(u"Wg line ", 1000, u" jy"), -1, -0.8f, 0x20, 0x40C0FF, 3.0f)},
        {"one long line", TextAt(std::u16string(6000, u'W'), -1, -0.5f, 0x20, 0xFFFFFF, 3.0f)},
        {"line feeds and few glyphs",
         TextAt(std::u16string(5000, u'\n') + u"xg\n\nWy\n", -1, -1, 0x20, 0xFFFFFF, 3.0f)},
        {"Japanese lines", TextAt(Repeat(u"\u65E5\u672C\u8A9E\u306E\u884C\u3001\u30AB\u30CA\u3002\n", 1000),
                                  -1, -1, 0x20, 0x80FF80, 3.0f)},
        {"digits after a title",
         TextAt(u"Title\n" + NumberedLines(u"", 2000, u".5"), -1, -1, 0x20, 0xFFFFFF, 3.0f)},
        {"a wide line far above", TextAt(u"WWWWWW\n" + Repeat(u"x\n", 3000), -1, -1, 0x20, 0xFFFFFF, 3.0f)},
        // The face's "f" reaches past its advance: cut at the shown lines' width it would lose
        // columns that the wider first line keeps.
        {"a letter reaching past its advance, a wider line far above",
         TextAt(u"WWW\n" + Repeat(u"f\n", 3000), -1, -1, 0x20, 0xFFFFFF, 10.0f)},
        // Laid out whole: the line's height would come from another font.
        {"a letter the face lacks",
         TextAt(u"\u0645\u0631\u062D\u0628\u0627\n" + Repeat(u"x\n", 3000), -1, -1, 0x20, 0xFFFFFF, 3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGLObjectGLDC& gldc = ScreenText(c.text, kSize, 1);
        for (int windowHeight : {kSize, 150}) {
            SCOPED_TRACE(windowHeight);
            if (windowHeight != kSize) {
                widget->resize(kSize, windowHeight);
                gldc.RenderTextBitmaps();
            }
            const CGLObjectGLDC::TextItem& item = gldc.m_texts[0];
            EXPECT_LE(item.width, kSize);
            EXPECT_LE(item.height, windowHeight);
            const QImage shown = Frame(gldc);
            const QImage whole = WholeLayoutFrame(item, windowHeight);
            EXPECT_GT(Changed(whole).count, 30);
            EXPECT_TRUE(shown == whole) << Changed(shown).count << " pixels drawn, " << Changed(whole).count
                                        << " by the whole layout";
        }
    }
}

// A million lines, a text of 2 MB: its last lines show, as they do of a text of only those
// lines, at two window heights, the second after a resize.
TEST_F(TextObjectsGL, MillionLinesShowTheirLastLines) {
    const std::u16string last = NumberedLines(u"Line ", 20, u" Wg") + u"end";
    // Size 3: 11 pixels at 200 rows, 8 at 150, where lines stand their cells' height apart.
    CGLObjectGLDC& million =
        ScreenText(TextAt(Repeat(u"x\n", 1000000 - 21) + last, -1, -1, 0x20, 0xFFFFFF, 3.0f), kSize);
    for (int windowHeight : {kSize, 150}) {
        SCOPED_TRACE(windowHeight);
        if (windowHeight != kSize) {
            widget->resize(kSize, windowHeight);
            million.RenderTextBitmaps();
        }
        EXPECT_EQ(million.m_texts[0].height, windowHeight);
        const QImage shown = Frame(million);
        CGLObjectGLDC& few = ScreenText(TextAt(last, -1, -1, 0x20, 0xFFFFFF, 3.0f), windowHeight);
        ASSERT_GT(few.m_texts[0].textHeight, windowHeight);
        const QImage expected = Frame(few);
        EXPECT_GT(Changed(expected).count, 500);
        EXPECT_TRUE(shown == expected);
    }
}

// A text anchored at its lower-left corner shows its last lines whole at the bottom of the
// window, as a text of only those lines does, at sizes where the layout's lines stand further
// apart than the font's height: laid out whole, and past 4,096 characters from the lines that
// show, their breaks counted at line feeds, carriage returns and both together.
TEST_F(TextObjectsGL, LastLinesShowWholeAtTheBottom) {
    // A little more than the window's 200 rows at 15, 150 and 7 pixels, lines 17, 162 and 8
    // rows apart.
    const std::u16string medium = Repeat(u"x\n", 12) + u"Wg \u25A0";
    const std::u16string large = u"x\nWg";
    const std::u16string small = Repeat(u"x\n", 26) + u"Wg \u25A0";
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string last;  // its last lines
        float size;
    } cases[] = {
        {"20 lines", Repeat(u"x\n", 7) + medium, medium, 4.0f},
        {"100 lines", Repeat(u"x\n", 87) + medium, medium, 4.0f},
        {"3,000 lines", Repeat(u"x\n", 2987) + medium, medium, 4.0f},
        {"100 large lines", Repeat(u"x\n", 98) + large, large, 40.0f},
        {"3,000 large lines", Repeat(u"x\n", 2998) + large, large, 40.0f},
        {"200,000 small lines", Repeat(u"x\n", 199973) + small, small, 2.0f},
        {"3,000 lines ended by carriage returns", Repeat(u"x\r", 2987) + medium, medium, 4.0f},
        {"3,000 lines ended by both", Repeat(u"x\r\n", 2987) + medium, medium, 4.0f},
        // Laid out whole: the first line's letters are drawn in another font.
        {"3,000 lines after a line in another font", u"\u10D0\u10D1\n" + Repeat(u"x\n", 2986) + medium,
         medium, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Where the lines stand the font's height apart, any measure of lines shows them.
            CFont font;
            font.CreatePointFont(CGLObjectGLDC::PointSizeTenths(kSize, c.size), kTextFace);
            const QFont qfont = platform::QFontFromGdi(font);
            const QFontMetricsF metrics(qfont);
            ASSERT_NE(std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()),
                      QFontMetrics(qfont).height());
        }
        const QImage shown = Frame(ScreenText(TextAt(c.text, -1, -1, 0x20, 0xFFFFFF, c.size), kSize, 1));
        CGLObjectGLDC& few = ScreenText(TextAt(c.last, -1, -1, 0x20, 0xFFFFFF, c.size), kSize, 1);
        EXPECT_GT(few.m_texts[0].textHeight, kSize);
        const QImage expected = Frame(few);
        EXPECT_GT(Changed(expected).count, 100);
        EXPECT_TRUE(shown == expected) << Changed(shown).count << " pixels drawn, " << Changed(expected).count
                                       << " by the last lines alone";
    }
}

// Texts of millions of characters that show little or nothing: each ends with a picture no
// larger than the window, of what shows.
TEST_F(TextObjectsGL, HostileLongTextsKeepWhatShows) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string shown;  // a short text that draws the same, or nothing
    } cases[] = {
        {"two million line feeds", std::u16string(2000000, u'\n'), u""},
        {"a million line feeds, then two letters", std::u16string(1000000, u'\n') + u"Wg", u"Wg"},
        // Wider than the layout's line width: wrapped, the rest below the text's cell.
        {"one line of two million letters", std::u16string(2000000, u'W'), std::u16string(1000, u'W')},
        {"a million empty lines between letters", u"x" + std::u16string(1000000, u'\n') + u"x\n\n", u"x\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGLObjectGLDC& gldc = ScreenText(TextAt(c.text, -1, -1, 0x20, 0xFFFFFF, 3.0f), kSize);
        const CGLObjectGLDC::TextItem& item = gldc.m_texts[0];
        EXPECT_LE(item.width, kSize);
        EXPECT_LE(item.height, kSize);
        EXPECT_LE(item.alphaPixels.size(), static_cast<size_t>(kSize) * kSize);
        const QImage shown = Frame(gldc);
        if (c.shown.empty()) {
            EXPECT_EQ(item.width, 0);
            EXPECT_EQ(Changed(shown).count, 0);
            continue;
        }
        const QImage expected = Frame(ScreenText(TextAt(c.shown, -1, -1, 0x20, 0xFFFFFF, 3.0f), kSize));
        EXPECT_GT(Changed(expected).count, 20);
        EXPECT_TRUE(shown == expected);
    }
}

// ---- Text labels

namespace {

// Window pixel of a label point under the orthographic set-up (5 pixels... per 0.01 unit).
int Pixel(float v) {
    return static_cast<int>(std::lround((5.0 * v + 1.0) * kSize / 2.0));
}

}  // namespace

TEST_F(TextObjectsGL, DeclutterLevelsKeepTheirLabels) {
    // A, B share a cell of the 8 x 8 grid; C and D have cells of their own.
    const std::vector<std::array<float, 2>> spread = {
        {0.004f, 0.02f}, {0.04f, 0.02f}, {0.1f, 0.02f}, {-0.1f, 0.1f}};
    std::vector<std::array<float, 2>> row;  // ten labels in a row, no two in one cell
    for (int i = 0; i < 10; ++i) {
        row.push_back({-0.15f + 0.03f * i, 0.0f});
    }
    struct Case {
        const char* name;
        int level;
        int32_t flags;
        int perspective;
        const std::vector<std::array<float, 2>>* points;
        std::set<int> drawn;
    } cases[] = {
        {"level 10: the first label of a cell wins", 10, 0, 0, &spread, {0, 2, 3}},
        {"level 10 without the grid test", 10, 0x80000, 0, &spread, {0, 1, 2, 3}},
        {"level 5: a grid of 40", 5, 0, 0, &spread, {0, 1, 2, 3}},
        {"level 1: all", 1, 0, 0, &spread, {0, 1, 2, 3}},
        {"level 0: all", 0, 0, 0, &spread, {0, 1, 2, 3}},
        // Kept where the sequence after a reseed with 0 (38, 7719, 21238, 2437, 8855, 11797,
        // 8365, 32285, 10450, 30612) is divisible by the level.
        {"level 2: about a half", 2, 0, 0, &row, {0, 2, 8, 9}},
        {"level 3: about a third", 3, 0, 0, &row, {1, 9}},
        {"level 4: about a quarter", 4, 0, 0, &row, {9}},
        {"level 4 ignores the flag's grid", 4, 0x80000, 0, &row, {9}},
        // The perspective cell divides by 5 - z: B at x 0.5 shows half-way to the right edge
        // but counts in the centre's cell, as A does.
        {"perspective cells", 10, 0, 1, nullptr, {0}},
    };
    const std::vector<std::array<float, 2>> perspectivePair = {{0.0f, 0.02f}, {0.5f, 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& points = c.points ? *c.points : perspectivePair;
        Clear(0, 0, 0);
        view.labelDeclutter = c.level;
        view.perspective = c.perspective;
        CGLObjectSTR str(&view);
        str.flags = c.flags;
        str.color[0] = 255;
        str.labels.SetSize(static_cast<int64_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            _CASHLINESTRING& label = str.labels[static_cast<int64_t>(i)];
            std::memset(&label, 0, sizeof label);
            label.pos[0] = points[i][0];
            label.pos[1] = points[i][1];
        }
        CRandom::Seed(0);  // as the line objects do at the start of their draw
        Draw(str, 0);
        const QImage image = Grab();
        for (size_t i = 0; i < points.size(); ++i) {
            const int x = c.perspective ? static_cast<int>(std::lround((points[i][0] + 1.0) * kSize / 2))
                                        : Pixel(points[i][0]);
            const int y = c.perspective ? static_cast<int>(std::lround((points[i][1] + 1.0) * kSize / 2))
                                        : Pixel(points[i][1]);
            const bool lit = qRed(At(image, x, y)) > 200;
            EXPECT_EQ(lit, c.drawn.count(static_cast<int>(i)) == 1) << "label " << i;
        }
    }
}

TEST_F(TextObjectsGL, LabelTextFollowsItsDotInTheViewFont) {
    ViewFontLists();
    view.labelDeclutter = 10;
    CGLObjectSTR str(&view);
    str.color[1] = 255;
    str.labels.SetSize(2);
    for (int i = 0; i < 2; ++i) {
        std::memset(&str.labels[i], 0, sizeof(_CASHLINESTRING));
    }
    CGLObjectSTR::SetText(str.labels[0], "HH", 2);
    str.labels[0].pos[0] = -0.09f;
    str.labels[1].pos[0] = -0.08f;  // same cell: neither dot nor text
    CGLObjectSTR::SetText(str.labels[1], "HHHHHHHHHHHHHHHHHHHH", 20);
    Draw(str, 0);
    const Box box = Changed(Grab());
    ASSERT_GT(box.count, 0);
    const int x = Pixel(-0.09f);
    EXPECT_GE(box.left, x - 3);    // the dot
    EXPECT_GT(box.right, x + 8);   // the text to its right
    EXPECT_LT(box.right, x + 40);  // two letters, not twenty
    EXPECT_GT(box.top, Pixel(0.0f) + 5);
}

// ---- Point markers

namespace {

struct Probe {
    int dx, dy;  // window pixels from the point
    QRgb colour;
};

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);

}  // namespace

TEST_F(TextObjectsGL, EachMarkerFlagDrawsAtItsPixels) {
    struct Case {
        const char* name;
        int32_t flags;
        int32_t markerSize;
        std::vector<Probe> probes;  // around the point at the centre
    } cases[] = {
        // Marker size 30: a = 30 / 1500 units, 10 pixels here.
        {"crosses", 0x4, 30, {{5, 5, kRed}, {-5, 5, kRed}, {-6, -6, kRed}, {5, 0, kBlack}, {14, 14, kBlack}}},
        {"squares: fill, outline and inner outline",
         0x2,
         30,
         {{2, 3, kRed}, {10, 3, kGreen}, {7, 2, kGreen}, {3, -10, kGreen}, {14, 0, kBlack}}},
        {"OpenGL points", 0x100, 9, {{3, 0, kRed}, {0, -3, kRed}, {7, 0, kBlack}}},
        {"size 250: points of 250 pixels, crosses of 100", 0x104, 250, {{60, 0, kRed}, {30, 30, kRed}}},
        {"size 250: crosses stop at the size for 100", 0x4, 250, {{30, 30, kRed}, {36, 36, kBlack}}},
        {"flags 0x881 draw nothing", 0x881, 30, {{0, 0, kBlack}, {5, 5, kBlack}, {3, 0, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0);
        CGLObjectPNT pnt(&view);
        pnt.flags = c.flags;
        pnt.markerSize = c.markerSize;
        pnt.color[0] = 255;
        pnt.edgeColor[1] = 255;
        pnt.points = {{0, 0, 0}};
        Draw(pnt, 0);
        Draw(pnt, 1);  // nothing more in the transparent pass
        const QImage image = Grab();
        for (const Probe& p : c.probes) {
            if (p.colour == kBlack) {
                EXPECT_EQ(At(image, 100 + p.dx, 100 + p.dy) & 0xFFFFFF, 0u) << p.dx << "," << p.dy;
            } else {
                EXPECT_TRUE(Near(image, 100 + p.dx, 100 + p.dy, p.colour)) << p.dx << "," << p.dy;
            }
        }
        view.fontManager = nullptr;
    }
}

TEST_F(TextObjectsGL, ShortColourAndNumberListsFallBack) {
    struct Case {
        const char* name;
        int32_t flags;
        std::vector<Probe> first;   // around the point at (-0.1, 0)
        std::vector<Probe> second;  // around the point at (0.1, 0)
    } cases[] = {
        {"points: own colour, then the common one", 0x180, {{0, 0, kYellow}}, {{0, 0, kRed}}},
        {"crosses: own colour, then the common one", 0x84, {{5, 5, kYellow}}, {{5, 5, kRed}}},
        {"without the flag the colours are not used", 0x104, {{0, 0, kRed}}, {{0, 0, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0);
        CGLObjectPNT pnt(&view);
        pnt.flags = c.flags;
        pnt.markerSize = 30;
        pnt.color[0] = 255;
        pnt.points = {{-0.1f, 0, 0}, {0.1f, 0, 0}};
        pnt.pointColors = {0x00FFFF};
        Draw(pnt, 0);
        const QImage image = Grab();
        for (const Probe& p : c.first) {
            EXPECT_TRUE(Near(image, 50 + p.dx, 100 + p.dy, p.colour));
        }
        for (const Probe& p : c.second) {
            EXPECT_TRUE(Near(image, 150 + p.dx, 100 + p.dy, p.colour));
        }
    }
}

TEST_F(TextObjectsGL, NumbersInTheViewFontAndLabelsInTheirOwn) {
    Fonts();
    auto blueIn = [this](const QImage& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                n += (At(image, x, y) & 0xFFFFFF) == (kBlue & 0xFFFFFF);
            }
        }
        return n;
    };
    // Two points, one number: the second point has none.
    {
        Clear(0, 0, 0);
        CGLObjectPNT pnt(&view);
        pnt.flags = 0x40;
        pnt.markerSize = 30;
        pnt.textColor[2] = 255;
        pnt.points = {{-0.1f, 0, 0}, {0.1f, 0, 0}};
        pnt.numbers = {88};
        pnt.PrepareTexts();
        Draw(pnt, 0);
        const QImage image = Grab();
        EXPECT_GT(blueIn(image, 60, 110, 90, 125), 10);   // up and right of the first point
        EXPECT_EQ(blueIn(image, 155, 105, 199, 130), 0);  // nothing at the second
        EXPECT_FALSE(pnt.fontCreated);                    // numbers need no font of the object
    }
    // Labels: the object's own font is added once, under its name.
    {
        Clear(0, 0, 0);
        CGLObjectPNT pnt(&view);
        pnt.id = 7;
        pnt.flags = 0;
        pnt.markerSize = 30;
        pnt.textColor[2] = 255;
        pnt.fontFace = L"Courier New";
        pnt.fontSize = 200;
        pnt.pointLabels = {{L"Inlet", 0.0f, 0.0f, 0.0f}};
        pnt.PrepareTexts();
        Draw(pnt, 0);
        const int fontsAfterFirst = Fonts().GetFontCount();
        Draw(pnt, 0);
        EXPECT_TRUE(pnt.fontCreated);
        EXPECT_EQ(Fonts().GetFontCount(), fontsAfterFirst);
        const int font = Fonts().SelectFont(L"GLObjectPNT7");
        ASSERT_GE(font, 0);
        EXPECT_EQ(Fonts().fontFaces[font], L"Courier New");
        EXPECT_EQ(Fonts().fontPointSizes[font], 200);
        const QImage image = Grab();
        EXPECT_GT(blueIn(image, 110, 110, 199, 150), 30);  // 20 points, up and right of the label point
        EXPECT_EQ(blueIn(image, 0, 0, 105, 105), 0);
    }
}

TEST_F(TextObjectsGL, AdditiveMarkersDrawInTheTransparentPassOnly) {
    for (int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        Clear(64, 64, 64);
        CGLObjectPNT pnt(&view);
        pnt.flags = 0x200 | 0x100;
        pnt.markerSize = 9;
        pnt.color[0] = 128;
        pnt.points = {{0, 0, 0}};
        Draw(pnt, pass);
        const QRgb p = At(Grab(), 100, 100);
        if (pass == 0) {
            EXPECT_EQ(p & 0xFFFFFF, qRgb(64, 64, 64) & 0xFFFFFF);
        } else {
            EXPECT_EQ(qRed(p), 192);  // added to the background
            EXPECT_EQ(qGreen(p), 64);
        }
    }
}

TEST_F(TextObjectsGL, LabelGridProjectsWithTheFieldCameraOrInOldFilesTheObjectsCamera) {
    // The camera squeezes x to a tenth: the two labels land 5 pixels apart on the screen.
    double camera[16];
    IdentityMatrix4(camera);
    camera[0] = 0.1;
    struct Case {
        const char* name;
        int version;
        std::set<int> drawn;
    } cases[] = {
        // Old files: the grid sees the camera the view gave the object (the scene's last
        // field's): both labels in one cell.
        {"old file", 0, {0}},
        // Tagged files without a linked field: the grid sees the labels unmoved, two cells.
        {"tagged, no field", 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0);
        view.header.version = c.version;
        view.labelDeclutter = 10;
        CGLObjectSTR str(&view);
        str.color[0] = 255;
        str.labels.SetSize(2);
        for (int i = 0; i < 2; ++i) {
            std::memset(&str.labels[i], 0, sizeof(_CASHLINESTRING));
        }
        str.labels[0].pos[0] = -0.15f;
        str.labels[1].pos[0] = -0.05f;
        Draw(str, 0, camera);
        const QImage image = Grab();
        EXPECT_EQ(qRed(At(image, 91, 100)) > 200, c.drawn.count(0) == 1);
        EXPECT_EQ(qRed(At(image, 99, 100)) > 200, c.drawn.count(1) == 1);
    }
}

TEST_F(TextObjectsGL, ReleasedPointListIsMadeAgainOnTheNextDraw) {
    CGLObjectPNT pnt(&view);
    pnt.flags = 0x100;
    pnt.markerSize = 9;
    pnt.color[1] = 255;
    pnt.points = {{0, 0, 0}};
    Draw(pnt, 0);
    ASSERT_GT(pnt.pointList, 0);
    const GLuint list = static_cast<GLuint>(pnt.pointList);
    EXPECT_TRUE(glIsList(list));
    EXPECT_EQ(view.skipSlowFrameCheck, 1);  // compiling a list exempts the frame
    pnt.ReleaseGL();
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(pnt.pointList, -1);
    Clear(0, 0, 0);
    Draw(pnt, 0);
    EXPECT_GT(pnt.pointList, 0);
    EXPECT_EQ(qGreen(At(Grab(), 100, 100)), 255);
}

// ---- Blanks in every bitmap and screen text

TEST_F(TextObjectsGL, BlanksMoveTheRestOfTheTextOnByTheirAdvance) {
    Fonts();
    ViewFontLists();
    view.labelDeclutter = 0;
    // Bitmap glyphs advance by whole pixels, laid-out text by fractions of one.
    auto spaceOf = [](const std::wstring& face, int tenths, bool bitmap) -> double {
        CFont font;
        font.CreatePointFont(tenths, face.c_str());
        QFont qfont = platform::QFontFromGdi(font);
        if (bitmap) {
            qfont.setStyleStrategy(QFont::NoAntialias);
            return QFontMetrics(qfont).horizontalAdvance(QLatin1Char(' '));
        }
        return QFontMetricsF(qfont).horizontalAdvance(QLatin1Char(' '));
    };
    // The right edge of what text draws, in window pixels.
    auto labelRight = [this](const char* text) {
        Clear(0, 0, 0);
        CGLObjectSTR str(&view);
        str.color[0] = 255;
        str.labels.SetSize(1);
        std::memset(&str.labels[0], 0, sizeof(_CASHLINESTRING));
        CGLObjectSTR::SetText(str.labels[0], text, std::strlen(text));
        str.labels[0].pos[0] = -0.15f;
        Draw(str, 0);
        return Changed(Grab()).right;
    };
    auto markerRight = [this](const wchar_t* text) {
        Clear(0, 0, 0);
        CGLObjectPNT pnt(&view);
        pnt.id = 3;
        pnt.textColor[0] = 255;
        pnt.fontFace = L"Arial";
        pnt.fontSize = 120;
        pnt.pointLabels = {{text, -0.15f, 0.0f, 0.0f}};
        pnt.PrepareTexts();
        Draw(pnt, 0);
        return Changed(Grab()).right;
    };
    auto screenRight = [this](const char16_t* text) {
        Clear(0, 0, 0);
        CGLObjectGLDC& gldc = ScreenText(TextAt(text, -1, -1, 0x20, 0xFFFFFF, 1.0f), 640);
        Draw(gldc, 1);
        return Changed(Grab()).right;
    };
    struct Case {
        const char* name;
        int together, apart;  // right edges of "II" and of "I", 8 blanks, "I"
        double space;         // the font's advance of a blank
        double slack;
    } cases[] = {
        {"label in the view font", labelRight("II"), labelRight("I        I"), spaceOf(L"Arial", 90, true),
         0},
        {"marker label in its own font", markerRight(L"II"), markerRight(L"I        I"),
         spaceOf(L"Arial", 120, true), 0},
        {"screen text", screenRight(u"II"), screenRight(u"I        I"),
         spaceOf(L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 90, false), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.together, 0);
        ASSERT_GT(c.space, 0);
        EXPECT_NEAR(c.apart - c.together, 8 * c.space, c.slack);
    }
}
