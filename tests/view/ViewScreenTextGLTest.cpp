// The view renders its screen texts again when it is resized, at a size that follows its height.
#include <gtest/gtest.h>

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

}  // namespace

TEST(ViewScreenText, AResizeRendersTheTextsForTheNewHeight) {
    CChildView::SetSampleTried(true);
    ProbeView view;
    CGLObjectGLDC* gldc = view.Add<CGLObjectGLDC>();
    gldc->SetLayer(kLayerForeground);
    gldc->m_texts.resize(1);
    CGLObjectGLDC::TextItem& text = gldc->m_texts[0];
    text.text = L"Title";
    text.x = -1.0f;
    text.y = -1.0f;
    text.flags = CGLObjectGLDC::kFlagDeviceCoordinates;
    text.color = 0xFFFFFF;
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
