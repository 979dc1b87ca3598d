#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <cstring>
#include <memory>
#include <string>

#include "Color.h"
#include "DeviceContext.h"
#include "FontFaces.h"

namespace {

QRgb At(CClientDC& dc, int x, int y) {
    return dc.Image().pixel(x, y) & 0xFFFFFF;
}

// "MS P Gothic", the screen texts' face.
constexpr const wchar_t* kTextFace = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

// Text drawn in white from the top-left corner of rect into a black bitmap of width x height.
QImage DrawInBitmap(CDC& dc, const std::wstring& text, const RECT& rect, unsigned format, int width,
                    int height) {
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, width, height));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    RECT drawn = rect;
    dc.DrawText(text, &drawn, format);
    dc.SelectObject(old);
    return QImage(reinterpret_cast<const uchar*>(bitmap.Pixels()->data()), width, height,
                  QImage::Format_RGB32)
        .copy();
}

// The lowest row with a lit pixel, or -1.
int LowestInk(const QImage& image) {
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) {
                return y;
            }
        }
    }
    return -1;
}

TEST(FontFacesTest, DesignFacesMapToInstalledFonts) {
    struct Case {
        const wchar_t* face;
        const char* family;
    };
    const Case cases[] = {
        {L"Arial", "Liberation Sans"},
        {L"ARIAL", "Liberation Sans"},
        {L"Times New Roman", "Liberation Serif"},
        {L"Courier New", "Liberation Mono"},
        {L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", "IPAPGothic"},
        {L"MS Gothic", "IPAGothic"},
    };
    for (const Case& c : cases) {
        const QString family = platform::MapFaceName(c.face);
        EXPECT_EQ(family, QLatin1String(c.family));
        // Installed, not substituted.
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
    }
    EXPECT_EQ(platform::MapFaceName(L"No Such Face"), QStringLiteral("No Such Face"));
}

TEST(ColorTest, PointFontIsSelectedAndRestored) {
    CClientDC dc(nullptr);
    CFont before;
    before.CreatePointFont(200, L"Courier New");
    dc.SelectObject(&before);
    {
        CColor color(&dc);
        color.SetPointFont(L"Arial", 90);
        EXPECT_EQ(dc.CurrentFont().faceName, L"Arial");
        EXPECT_EQ(dc.CurrentFont().pixelHeight, 12);  // 9 points at 96 DPI
        QFont expected(QStringLiteral("Liberation Sans"));
        expected.setPixelSize(12);
        EXPECT_EQ(dc.GetTextExtent(L"Hello").cx,
                  QFontMetrics(expected).horizontalAdvance(QStringLiteral("Hello")));
        color.RestoreFont();
    }
    EXPECT_EQ(dc.CurrentFont().faceName, L"Courier New");
    EXPECT_EQ(dc.CurrentFont().pointSizeTenths, 200);
}

TEST(ColorTest, PenAndBrushDrawTheRectangleAndAreRestored) {
    CClientDC dc(nullptr);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 16, 12));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(RECT{0, 0, 16, 12}, RGB(0, 255, 0));
    {
        CColor color(&dc);
        color.SetPenBrush(RGB(255, 0, 0), RGB(0, 0, 255), 1, PS_SOLID);
        dc.Rectangle(2, 2, 10, 8);
        color.RestorePenBrush();
        dc.Rectangle(11, 2, 15, 8);  // the context's own black pen and white brush again
    }
    // Bottom-up rows of B, G, R, 0 bytes.
    std::vector<unsigned char> bits(16 * 12 * 4);
    ASSERT_EQ(bitmap.GetDIBits(0, 12, bits.data()), 12);
    auto pixel = [&](int x, int yFromTop) {
        const unsigned char* p = &bits[((11 - yFromTop) * 16 + x) * 4];
        return RGB(p[2], p[1], p[0]) | (static_cast<COLORREF>(p[3]) << 24);
    };
    EXPECT_EQ(pixel(2, 2), RGB(255, 0, 0));  // outline on the first row and column
    EXPECT_EQ(pixel(9, 7), RGB(255, 0, 0));  // and on the last ones inside right and bottom
    EXPECT_EQ(pixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(pixel(10, 8), RGB(0, 255, 0));  // right and bottom edges excluded
    EXPECT_EQ(pixel(11, 2), RGB(0, 0, 0));
    EXPECT_EQ(pixel(13, 5), RGB(255, 255, 255));
}

TEST(DeviceContextTest, TextMeasuredAndDrawnWithTheTextColour) {
    CClientDC screen(nullptr);
    std::unique_ptr<CDC> memory = screen.CreateCompatibleDC();
    CColor color(memory.get());
    color.SetPointFont(L"Arial", 120);
    RECT rect{0, 0, 4000, 1};
    memory->DrawText(L"Drop", &rect, DT_CALCRECT);
    EXPECT_EQ(rect.right, memory->GetTextExtent(L"Drop").cx);
    EXPECT_EQ(rect.bottom, memory->GetTextExtent(L"Drop").cy);
    EXPECT_EQ(memory->GetDeviceCaps(LOGPIXELSY), 96);

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(memory.get(), rect.right, rect.bottom));
    memory->SelectObject(&bitmap);
    memory->SetTextColor(RGB(0, 255, 0));
    memory->SetBkMode(TRANSPARENT);
    memory->DrawText(L"Drop", &rect, 0);
    color.RestoreFont();
    std::vector<std::uint32_t> bits(static_cast<size_t>(rect.right) * rect.bottom);
    bitmap.GetDIBits(0, rect.bottom, bits.data());
    int green = 0, other = 0;
    for (std::uint32_t v : bits) {
        const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        green += g > 200;
        other += r > 0 || b > 0;
    }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);  // black background kept, only the text colour added
}

// The rectangle DrawText measures is the one its drawing fills, however far apart the layout
// puts the lines (further than the font's height at these sizes; Arial has a leading too):
// the last line's descender ends in the rectangle's last two rows, as it does in a line of its
// own, and nothing is drawn below them. Lines end at line feeds, carriage returns or both.
TEST(DeviceContextTest, TextFillsTheRectangleItMeasures) {
    struct Case {
        const wchar_t* face;
        int pixels;
        int lines;
        const wchar_t* lineEnd;
    } cases[] = {
        {kTextFace, 7, 20, L"\n"},    {kTextFace, 15, 1, L"\n"},    {kTextFace, 15, 100, L"\n"},
        {kTextFace, 22, 3000, L"\n"}, {kTextFace, 150, 100, L"\r"}, {kTextFace, 256, 20, L"\r\n"},
        {L"Arial", 16, 100, L"\n"},   {L"Arial", 7, 3000, L"\r"},
    };
    CClientDC screen(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " pixels, " << c.lines << " lines");
        std::unique_ptr<CDC> dc = screen.CreateCompatibleDC();
        CColor font(dc.get());
        font.SetPointFont(c.face, c.pixels * 720 / 96);
        ASSERT_EQ(dc->CurrentFont().pixelHeight, c.pixels);
        std::wstring text;
        for (int i = 1; i < c.lines; ++i) {
            text += std::wstring(L"x") + c.lineEnd;
        }
        text += L"Wg";
        RECT measured{0, 0, 4000, 1};
        dc->DrawText(text, &measured, DT_CALCRECT);
        EXPECT_EQ(dc->CalcTextHeight(text, RECT{0, 0, 4000, 1}, 0), measured.bottom);
        // The rectangle's last rows and as many below it.
        const int rows = 2 * c.pixels;
        const RECT rect{0, rows - measured.bottom, measured.right, 2 * rows};
        const int lowest = LowestInk(DrawInBitmap(*dc, text, rect, 0, measured.right, 2 * rows));
        EXPECT_GE(lowest, rows - 2);
        EXPECT_LT(lowest, rows);
        font.RestoreFont();
    }
}

// GDI breaks lines at a carriage return, a line feed or the two together. A mnemonic before a
// character in a surrogate pair is left out: the pair is drawn whole, its line as high as the
// others.
TEST(DeviceContextTest, TextsThatMeasureAndDrawTheSame) {
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring same;
        unsigned format;
    } cases[] = {
        {"a carriage return", L"Ag\rBy", L"Ag\nBy", 0},
        {"a carriage return and a line feed", L"Ag\r\nBy", L"Ag\nBy", 0},
        {"two carriage returns", L"Ag\r\rBy", L"Ag\n\nBy", 0},
        {"a line feed and a carriage return", L"Ag\n\rBy", L"Ag\n\nBy", 0},
        {"a carriage return last", L"Ag\r", L"Ag\n", 0},
        {"a carriage return, no mnemonics", L"&Ag\r&By", L"&Ag\n&By", DT_NOPREFIX},
        {"a carriage return on a single line", L"Ag\rBy", L"Ag By", DT_SINGLELINE},
        {"a mnemonic before a pair", L"W&\U0002000B\nx", L"W\U0002000B\nx", 0},
        {"a literal ampersand, then a mnemonic before a pair", L"W&&&\U0002000B\nx", L"W&&\U0002000B\nx", 0},
    };
    CClientDC screen(nullptr);
    std::unique_ptr<CDC> dc = screen.CreateCompatibleDC();
    CColor font(dc.get());
    font.SetPointFont(kTextFace, 15 * 720 / 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT measured{0, 0, 4000, 1};
        dc->DrawText(c.text, &measured, DT_CALCRECT | c.format);
        RECT expected{0, 0, 4000, 1};
        dc->DrawText(c.same, &expected, DT_CALCRECT | c.format);
        EXPECT_EQ(measured.right, expected.right);
        EXPECT_EQ(measured.bottom, expected.bottom);
        const RECT area{0, 0, 100, 100};
        const QImage drawn = DrawInBitmap(*dc, c.text, area, c.format, 100, 100);
        EXPECT_GT(LowestInk(drawn), 0);
        EXPECT_TRUE(drawn == DrawInBitmap(*dc, c.same, area, c.format, 100, 100));
    }
    font.RestoreFont();
}

TEST(DeviceContextTest, ClientContextTakesTheWindowsSizeAndDrawsOnIt) {
    QWidget widget;
    widget.resize(120, 80);
    CWnd wnd(&widget);
    RECT client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 80);

    CClientDC dc(&wnd);
    ASSERT_EQ(dc.Image().size(), QSize(120, 80));
    EXPECT_EQ(At(dc, 5, 5), 0xFFFFFFu);
    dc.FillSolidRect(RECT{0, 0, 60, 40}, RGB(10, 20, 30));
    EXPECT_EQ(At(dc, 59, 39), qRgb(10, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(At(dc, 60, 40), 0xFFFFFFu);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(70, 50, L"x");  // opaque mode: white cell, black glyph
    bool dark = false;
    for (int y = 50; y < 65; ++y) {
        for (int x = 70; x < 80; ++x) {
            dark = dark || qRed(dc.Image().pixel(x, y)) < 64;
        }
    }
    EXPECT_TRUE(dark);
}

TEST(DeviceContextTest, BitmapRowsComeOutBottomUp) {
    CClientDC screen(nullptr);
    std::unique_ptr<CDC> memory = screen.CreateCompatibleDC();
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(memory.get(), 0, 3));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(memory.get(), 2, 3));
    memory->SelectObject(&bitmap);
    memory->FillSolidRect(RECT{0, 0, 2, 1}, RGB(255, 0, 0));  // top row
    unsigned char bits[2 * 3 * 4];
    std::memset(bits, 0xAB, sizeof bits);
    ASSERT_EQ(bitmap.GetDIBits(0, 5, bits), 3);  // rows beyond the bitmap are not copied
    const unsigned char black[4] = {0, 0, 0, 0};
    const unsigned char red[4] = {0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(bits, black, 4), 0);            // scan 0: the bottom row
    EXPECT_EQ(std::memcmp(bits + 2 * 2 * 4, red, 4), 0);  // scan 2: the top row
    EXPECT_EQ(bitmap.GetDIBits(2, 1, bits), 1);
    EXPECT_EQ(std::memcmp(bits, red, 4), 0);
    EXPECT_EQ(bitmap.GetDIBits(3, 1, bits), 0);
}

}  // namespace
