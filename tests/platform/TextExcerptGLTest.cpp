// The lines of a long text that a band of rows shows, laid out on their own: they paint what
// the whole text paints there, pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Color.h"
#include "DeviceContext.h"

namespace {

// "MS P Gothic", the screen texts' face.
constexpr const wchar_t* kTextFace = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

std::wstring Repeat(const std::wstring& part, int times) {
    std::wstring text;
    text.reserve(part.size() * times);
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

std::wstring NumberedLines(const std::wstring& before, int count, const std::wstring& after) {
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += before + std::to_wstring(i) + after + L"\n";
    }
    return text;
}

// Rows [0, rows) and columns [0, right) of a bitmap with text drawn in white from row rectTop.
QImage DrawBand(CDC& dc, const std::wstring& text, long long rectTop, int right, int rows) {
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, right, rows));
    dc.SelectObject(&bitmap);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    RECT rect{0, static_cast<int>(rectTop), right, rows};
    dc.DrawText(text, &rect, 0);
    return QImage(reinterpret_cast<const uchar*>(bitmap.Pixels()->data()), right, rows, QImage::Format_RGB32)
        .copy();
}

int Lit(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
        }
    }
    return lit;
}

// Point sizes in tenths that give the face this many pixels.
int Tenths(int pixels) {
    return pixels * 720 / 96;
}

struct Case {
    const char* name;
    std::wstring text;
    int pixels;
    const wchar_t* face;
    int right;
    int rows;
    bool partial;  // whether the band's lines are laid out alone
};

std::vector<Case> Cases() {
    std::wstring wrapped = Repeat(L"x\n", 10) + std::wstring(70000, L'W');
    return {
        // Lines 6 pixels apart, their cells 5 high: the last lines lie below the cell.
        {"lines of one letter, pitch above the cell height", Repeat(L"x\n", 3000), 5, kTextFace, 200, 200,
         true},
        {"lines of one letter, pitch equal to the cell height", Repeat(L"x\n", 3000) + L"x", 13, kTextFace,
         200, 200, true},
        {"numbered lines with descenders", NumberedLines(L"Wg line ", 1000, L" jy"), 51, kTextFace, 300, 250,
         true},
        {"digits after a title take its script", L"Title\n" + NumberedLines(L"", 2000, L" 56"), 13, kTextFace,
         200, 200, true},
        // Arial kerns Latin text only: digits take the kerning of the title's script.
        {"digits after a title keep its kerning", L"Title\n" + Repeat(L"1111 11.1 T.\n", 2000), 24, L"Arial",
         300, 200, true},
        {"digits before the first letter take its script", NumberedLines(L"", 2000, L"") + L"Latin", 13,
         kTextFace, 200, 200, true},
        {"one long line", std::wstring(20000, L'W'), 51, kTextFace, 300, 200, true},
        {"line feeds and few glyphs",
         std::wstring(4000, L'\n') + L"xg" + std::wstring(3, L'\n') + L"Wy" + std::wstring(5, L'\n'), 13,
         kTextFace, 200, 200, true},
        {"mnemonics, tabs and carriage returns", Repeat(L"a&b\tc\r&&d &\n&x y\n", 1000), 13, kTextFace, 200,
         200, true},
        {"spaces and empty lines", Repeat(L"   \n\n x \n", 1000), 24, kTextFace, 200, 200, true},
        {"a wide line far above", std::wstring(300, L'W') + L"\n" + Repeat(L"x\n", 2000), 13, kTextFace, 400,
         200, true},
        {"Japanese",
         Repeat(L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\u30AB\u30BF\u30AB\u30CA\u3002123\n",
                1000),
         13, kTextFace, 200, 200, true},
        // Letters beyond the Basic Multilingual Plane, in surrogate pairs.
        {"Han letters in surrogate pairs", Repeat(L"\U0002000B\U00020089 12\n", 1500), 13, kTextFace, 200,
         200, true},
        // A mnemonic's underline must not split the pair: its line would come out taller.
        {"mnemonics before letters in surrogate pairs",
         Repeat(L"W&\U0002000B &&\U00020089 &&&\U0002000B 1&\U00020089\n", 1000), 13, kTextFace, 200, 200,
         true},
        // Lines 17 pixels apart, their cells 16 high.
        {"lines ended by carriage returns, line feeds and both", Repeat(L"Wg\rx\r\n\r&y\n", 1000), 15,
         kTextFace, 200, 200, true},
        // The face has no Arabic: the line's height would come from another font.
        {"a letter the face lacks", L"\u0645\u0631\u062D\u0628\u0627\n" + Repeat(L"x\n", 2000), 13, kTextFace,
         200, 200, false},
        // 100,000 letters might be wider than the layout's line width: where the line would be
        // wrapped decides where the lines after it go.
        {"a line that might be wrapped, above the band",
         std::wstring(100000, L'W') + L"\n" + Repeat(L"x\n", 100), 51, kTextFace, 200, 200, false},
        // 70,000 letters of 256 pixels are wrapped at the layout's width; what follows the
        // first piece lies below the text's cell.
        {"a line wrapped at the layout's width, last", wrapped, 256, kTextFace, 300, 200, true},
    };
}

TEST(TextExcerptTest, BandOfALongTextPaintsWhatTheWholeTextPaints) {
    CClientDC screen(nullptr);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDC> dc = screen.CreateCompatibleDC();
        CColor font(dc.get());
        font.SetPointFont(c.face, Tenths(c.pixels));
        ASSERT_EQ(dc->CurrentFont().pixelHeight, c.pixels);
        RECT cell{0, 0, 4000, 1};
        const int textHeight = dc->CalcTextHeight(c.text, cell, 0);
        RECT measured = cell;
        dc->DrawText(c.text, &measured, DT_CALCRECT);
        EXPECT_EQ(textHeight, measured.bottom);
        // The rows a screen text shows (its cell's last ones), some in the middle, its first.
        const int rows = std::min(textHeight, c.rows);
        std::vector<long long> tops = {textHeight - rows};
        if (textHeight > rows) {
            tops.push_back(textHeight / 2);
            tops.push_back(0);
        }
        for (long long top : tops) {
            SCOPED_TRACE(top);
            const TextExcerpt excerpt = dc->ExcerptText(c.text, 0, top, top + rows, c.right);
            EXPECT_EQ(excerpt.partial, c.partial);
            const QImage whole = DrawBand(*dc, c.text, -top, c.right, rows);
            if (top == tops.front()) {
                EXPECT_GT(Lit(whole), 50);  // what shows of a screen text is not empty
                // The last rows and the height, asked for at once.
                int height = -1;
                const TextExcerpt last = dc->ExcerptLastRows(c.text, 0, c.rows, c.right, height);
                EXPECT_EQ(last.partial, excerpt.partial);
                if (last.partial) {
                    EXPECT_EQ(height, textHeight);
                    EXPECT_TRUE(last.text == excerpt.text);
                    EXPECT_EQ(last.top, excerpt.top);
                }
            }
            if (!excerpt.partial) {
                continue;
            }
            EXPECT_LT(excerpt.text.size(), 2000u);  // the lines that show, not the text
            const QImage part = DrawBand(*dc, excerpt.text, excerpt.top - top, c.right, rows);
            EXPECT_TRUE(part == whole) << Lit(whole) << " lit pixels, " << Lit(part) << " from the excerpt";
        }
        font.RestoreFont();
    }
}

// Digits, punctuation and spaces are shaped by the rules of the letters before them (or, at a
// text's start, the first one after them): the excerpt keeps that script for its first lines,
// whatever the fonts here make of it.
TEST(TextExcerptTest, CommonCharactersKeepTheScriptOfTheLettersBeforeThem) {
    CClientDC screen(nullptr);
    std::unique_ptr<CDC> dc = screen.CreateCompatibleDC();
    CColor font(dc.get());
    font.SetPointFont(kTextFace, Tenths(13));
    const std::wstring digits = Repeat(L"12 34.\n", 2000);
    struct Case {
        const char* name;
        std::wstring text;
        double at;             // where the band lies, from the first rows (0) to the last (1)
        QChar::Script script;  // of the excerpt's first letter
    } cases[] = {
        {"after a Latin title", L"Title\n" + digits, 1, QChar::Script_Latin},
        {"after a Japanese title", L"\u65E5\u672C\n" + digits, 1, QChar::Script_Han},
        {"before the first letter", digits + L"\u30AB\n" + digits, 0.25, QChar::Script_Katakana},
        {"no letter at all", digits, 1, QChar::Script_Common},
        {"after a letter in a surrogate pair", L"\U0002000B\n" + digits, 1, QChar::Script_Han},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int textHeight = dc->CalcTextHeight(c.text, RECT{0, 0, 4000, 1}, 0);
        const long long top = static_cast<long long>((textHeight - 200) * c.at);
        const TextExcerpt excerpt = dc->ExcerptText(c.text, 0, top, top + 200, 200);
        ASSERT_TRUE(excerpt.partial);
        const QString text = QString::fromStdWString(excerpt.text);
        QChar::Script first = QChar::Script_Common;
        for (const char32_t ucs4 : text.toUcs4()) {
            if (QChar::script(ucs4) != QChar::Script_Common) {
                first = QChar::script(ucs4);
                break;
            }
        }
        EXPECT_EQ(first, c.script);
        const QImage whole = DrawBand(*dc, c.text, -top, 200, 200);
        EXPECT_TRUE(DrawBand(*dc, excerpt.text, excerpt.top - top, 200, 200) == whole);
        EXPECT_GT(Lit(whole), 50);
    }
    font.RestoreFont();
}

// Half surrogate pairs, values beyond Unicode, bands outside the text or without columns:
// nothing breaks, and what is drawn in the band stays what the whole text draws there.
TEST(TextExcerptTest, HostileTextsAndBands) {
    CClientDC screen(nullptr);
    std::unique_ptr<CDC> dc = screen.CreateCompatibleDC();
    CColor font(dc.get());
    font.SetPointFont(kTextFace, Tenths(13));
    const std::wstring lines = Repeat(L"x\n", 2000);
    struct Case {
        const char* name;
        std::wstring text;
        bool partial;
    } texts[] = {
        {"a high surrogate alone", lines + std::wstring(1, wchar_t(0xD800)) + L"x", false},
        {"a low surrogate alone", std::wstring(1, wchar_t(0xDC00)) + lines, false},
        {"a high surrogate at the end", lines + std::wstring(1, wchar_t(0xDBFF)), false},
        {"a value beyond Unicode", lines + std::wstring(1, wchar_t(0x110000)), false},
        {"a byte-order mark inside", L"x\uFEFF" + lines, false},
        {"a byte-order mark first, which the layout drops", L"\uFEFF" + lines, true},
        {"a million letters, then lines", std::wstring(1000000, L'x') + L"\n" + lines, false},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        const int textHeight = dc->CalcTextHeight(c.text, RECT{0, 0, 4000, 1}, 0);
        const TextExcerpt excerpt = dc->ExcerptText(c.text, 0, textHeight - 200, textHeight, 200);
        EXPECT_EQ(excerpt.partial, c.partial);
        if (excerpt.partial) {
            EXPECT_TRUE(DrawBand(*dc, excerpt.text, excerpt.top - textHeight + 200, 200, 200) ==
                        DrawBand(*dc, c.text, 200 - textHeight, 200, 200));
        }
    }
    const int textHeight = dc->CalcTextHeight(lines, RECT{0, 0, 4000, 1}, 0);
    struct Band {
        const char* name;
        long long top, bottom;
        int right;
        bool partial;
    } bands[] = {
        {"no rows", 500, 500, 200, false},
        {"rows upside down", 600, 500, 200, false},
        {"no columns", 500, 700, 0, false},
        {"above the text", -300, -100, 200, true},
        {"across the text's top", -100, 100, 200, true},
        {"below the text", textHeight + 100, textHeight + 300, 200, true},
    };
    int height = -1;
    EXPECT_FALSE(dc->ExcerptLastRows(lines, 0, 0, 200, height).partial);
    EXPECT_FALSE(dc->ExcerptLastRows(lines, 0, 200, 0, height).partial);
    EXPECT_EQ(height, -1);
    // Rows no rectangle reaches: nothing shows.
    for (const long long top : {1LL << 62, -(1LL << 62)}) {
        const TextExcerpt excerpt = dc->ExcerptText(lines, 0, top, top + 200, 200);
        EXPECT_TRUE(excerpt.partial);
        EXPECT_TRUE(excerpt.text.empty());
    }
    for (const Band& b : bands) {
        SCOPED_TRACE(b.name);
        const TextExcerpt excerpt = dc->ExcerptText(lines, 0, b.top, b.bottom, b.right);
        EXPECT_EQ(excerpt.partial, b.partial);
        if (excerpt.partial) {
            const int rows = static_cast<int>(b.bottom - b.top);
            EXPECT_TRUE(DrawBand(*dc, excerpt.text, excerpt.top - b.top, b.right, rows) ==
                        DrawBand(*dc, lines, -b.top, b.right, rows));
        }
    }
    font.RestoreFont();
}

TEST(TextExcerptTest, WholeTextWhenEveryLineReachesTheBand) {
    CClientDC screen(nullptr);
    std::unique_ptr<CDC> dc = screen.CreateCompatibleDC();
    CColor font(dc.get());
    font.SetPointFont(kTextFace, Tenths(13));
    EXPECT_FALSE(dc->ExcerptText(L"one\ntwo\nthree", 0, 0, 200, 200).partial);
    // Centred, word-broken or single-line texts are not cut.
    const std::wstring many = Repeat(L"x\n", 1000);
    EXPECT_TRUE(dc->ExcerptText(many, DT_NOPREFIX, 5000, 5200, 200).partial);
    EXPECT_FALSE(dc->ExcerptText(many, DT_CENTER, 5000, 5200, 200).partial);
    EXPECT_FALSE(dc->ExcerptText(many, DT_WORDBREAK, 5000, 5200, 200).partial);
    EXPECT_FALSE(dc->ExcerptText(many, DT_SINGLELINE, 5000, 5200, 200).partial);
    font.RestoreFont();
}

}  // namespace
