// The view renders its screen texts again when it is resized, at a size that follows its height.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Color.h"
#include "DeviceContext.h"
#include "GLObjectGLDC.h"
#include "ViewTestSupport.h"

namespace {

// Rows and columns of the pixels that differ from the corner pixel at the top right.
struct Extent {
    int width = 0;
    int height = 0;
};

Extent TextExtent(const QImage& image) {
    const QRgb background = image.pixel(image.width() - 1, 0) & 0xFFFFFF;
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Extent{} : Extent{right - left + 1, bottom - top + 1};
}

// A screen-text object of the view holding one text anchored at the view's lower-left corner.
CGLObjectGLDC::TextItem& AddCornerText(ProbeView& view, CGLObjectGLDC*& gldc, uint32_t color) {
    gldc = view.Add<CGLObjectGLDC>();
    gldc->SetLayer(kLayerForeground);
    gldc->m_texts.resize(1);
    CGLObjectGLDC::TextItem& text = gldc->m_texts[0];
    text.x = -1.0f;
    text.y = -1.0f;
    text.flags = CGLObjectGLDC::kFlagDeviceCoordinates;
    text.color = color;
    return text;
}

}  // namespace

TEST(ViewScreenText, AResizeRendersTheTextsForTheNewHeight) {
    CChildView::SetSampleTried(true);
    ProbeView view;
    CGLObjectGLDC* gldc = nullptr;
    CGLObjectGLDC::TextItem& text = AddCornerText(view, gldc, 0xFFFFFF);
    text.text = L"Title";
    text.size = 4.0f;  // 12 pixels at a height of 160

    view.ResizeClient(300, 160);
    const Extent small = TextExtent(view.Frame());
    const int smallCell = text.height;
    view.ResizeClient(300, 320);
    const Extent large = TextExtent(view.Frame());
    ASSERT_GT(small.height, 0);
    ASSERT_GT(smallCell, 0);
    EXPECT_NEAR(static_cast<double>(text.height) / smallCell, 2.0, 0.2);
    EXPECT_NEAR(static_cast<double>(large.height) / small.height, 2.0, 0.3);
    EXPECT_NEAR(static_cast<double>(large.width) / small.width, 2.0, 0.3);
}

// The screen-text objects of a view share one allowance of a few window areas; a resize
// renders them again within the allowance for the new size.
TEST(ViewScreenText, AllTextsOfTheViewShareAFewWindowAreas) {
    CChildView::SetSampleTried(true);
    ProbeView view;
    std::vector<CGLObjectGLDC*> objects;
    for (int i = 0; i < 2; ++i) {
        CGLObjectGLDC* gldc = view.Add<CGLObjectGLDC>();
        gldc->SetLayer(kLayerForeground);
        gldc->m_texts.resize(3);
        for (CGLObjectGLDC::TextItem& text : gldc->m_texts) {
            text.text = L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n\n\n\n\n";
            text.x = -1.0f;
            text.y = -1.0f;
            text.flags = CGLObjectGLDC::kFlagDeviceCoordinates;
            text.color = 0xFFFFFF;
            text.size = 1000.0f;
        }
        objects.push_back(gldc);
    }
    for (const QSize client : {QSize(300, 160), QSize(120, 90)}) {
        SCOPED_TRACE(client.width());
        view.ResizeClient(client.width(), client.height());
        view.Frame();
        const int width = view.ClientWidth();
        const int height = view.ClientHeight();
        int64_t area = 0;
        int rendered = 0;
        for (const CGLObjectGLDC* gldc : objects) {
            for (const CGLObjectGLDC::TextItem& text : gldc->m_texts) {
                EXPECT_LE(text.width, width);
                EXPECT_LE(text.height, height);
                area += static_cast<int64_t>(text.width) * text.height;
                rendered += text.width > 0;
            }
        }
        EXPECT_EQ(rendered, CGLObjectGLDC::kTextAreaWindows);  // each text fills the window
        EXPECT_LE(area, CGLObjectGLDC::kTextAreaWindows * static_cast<int64_t>(width) * height);
        EXPECT_GT(objects[0]->m_texts[0].width, 0);  // the first in list order come first
    }
}

namespace {

// Renders the text as the object did when it laid out every line: the whole text measured and
// rendered, cut to the client area, with the view's device context and window.
void RenderWholeLayout(CChildView& view, CGLObjectGLDC& gldc) {
    CGLObjectGLDC::TextItem& item = gldc.m_texts[0];
    RECT outer;
    view.GetWnd()->GetWindowRect(&outer);
    RECT client;
    view.GetWnd()->GetClientRect(&client);
    const int pointSize = CGLObjectGLDC::PointSizeTenths(outer.bottom - outer.top, item.size);
    CDC* dc = view.GetClientDC();
    RECT rect;
    rect.right = 4000;
    rect.bottom = 1;
    {
        CColor font(dc);
        font.SetPointFont(L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", pointSize);
        dc->DrawText(item.text, &rect, DT_CALCRECT);
        font.RestoreFont();
    }
    item.textHeight = rect.bottom;
    item.width = std::min(rect.right, client.right);
    item.height = std::min(rect.bottom, client.bottom);
    const int textTop = item.height - item.textHeight;
    ASSERT_TRUE(gldc.RenderTextToDib(item.blackPixels, 0, item.text, item.color, item.width, item.height,
                                     pointSize, textTop));
    ASSERT_TRUE(gldc.RenderTextToDib(item.whitePixels, 1, item.text, item.color, item.width, item.height,
                                     pointSize, textTop));
    CGLObjectGLDC::DeriveAlphaAndColour(item);
}

}  // namespace

// A long text lays out only the lines that reach the view; after every resize the view shows
// what the whole layout showed, and at its bottom the text's last lines, as a text of only
// those lines shows them.
TEST(ViewScreenText, AResizeShowsOfALongTextWhatItsWholeLayoutShows) {
    CChildView::SetSampleTried(true);
    ProbeView view;
    CGLObjectGLDC* gldc = nullptr;
    CGLObjectGLDC::TextItem& text = AddCornerText(view, gldc, 0x40C0FF);
    std::wstring lines;
    std::wstring lastLines;
    for (int i = 0; i < 3000; ++i) {
        const std::wstring line = L"Wg line " + std::to_wstring(i) + L" jy\n";
        lines += line;
        if (i >= 2970) {
            lastLines += line;
        }
    }
    struct Case {
        float size;
        QSize clients[2];
    } cases[] = {
        {4.0f, {QSize(300, 160), QSize(220, 250)}},  // lines their cells' height apart
        {5.0f, {QSize(300, 160), QSize(220, 235)}},  // 15 and 22 pixels: a row further apart
    };
    for (const Case& c : cases) {
        text.size = c.size;
        for (const QSize client : c.clients) {
            SCOPED_TRACE(testing::Message() << "size " << c.size << ", height " << client.height());
            text.text = lines;
            view.ResizeClient(client.width(), client.height());
            const QImage shown = view.Frame();
            EXPECT_GT(TextExtent(shown).height, 100);
            text.text = lastLines;
            gldc->RenderTextBitmaps();
            ASSERT_GT(text.textHeight, text.height);
            EXPECT_TRUE(view.Frame() == shown);
            text.text = lines;
            RenderWholeLayout(view, *gldc);
            EXPECT_TRUE(view.Frame() == shown);
        }
    }
}
