/*
 * Checks how CColor selects pens, brushes and point-sized fonts into a device context and puts
 * back what was selected before. The context keeps its own copies of what is selected, so it stays
 * usable after CColor and its objects are destroyed. RestorePenBrush and RestoreFont are what
 * return the earlier selection; destroying CColor leaves its objects selected.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Color.h"
#include "DeviceContext.h"

namespace {

// Selection bookkeeping only; nothing is drawn.
class SelectionOnlyDC : public CDC {
public:
    // Each drawing and query override is a no-op, so only the selection handling inherited from
    // CDC is exercised.
    bool Rectangle(int, int, int, int) override { return true; }
    void FillSolidRect(const RECT&, COLORREF) override {}
    int DrawText(const std::wstring&, RECT*, unsigned) override { return 0; }
    bool TextOut(int, int, const std::wstring&) override { return true; }
    SIZE GetTextExtent(const std::wstring&) override { return SIZE(); }
    int GetDeviceCaps(int) const override { return 0; }
    std::unique_ptr<CDC> CreateCompatibleDC() override { return std::make_unique<SelectionOnlyDC>(); }
    bool UseFontBitmaps(int, int, unsigned) override { return false; }
};

TEST(ColorTest, RestoreReturnsToWhatWasSelectedBeforeEvenAfterASecondSet) {
    SelectionOnlyDC dc;
    CPen ownPen(PS_DASH, 3, RGB(1, 2, 3));
    dc.SelectObject(&ownPen);
    {
        CColor color(&dc);
        // A second SetPenBrush must not become the state to restore; the saved selection stays the
        // one from before the first call.
        color.SetPenBrush(RGB(255, 0, 0), RGB(0, 0, 255), 2, PS_SOLID);
        color.SetPenBrush(RGB(0, 255, 0), RGB(0, 255, 255), 1, PS_DOT);
        EXPECT_EQ(dc.CurrentPen().color, RGB(0, 255, 0));
        EXPECT_EQ(dc.CurrentBrush().color, RGB(0, 255, 255));
        color.RestorePenBrush();
        color.RestorePenBrush();  // a second restore has nothing to put back
    }
    // After the restore the pen is the dashed width-3 one selected before CColor, and the brush is
    // the one the context began with.
    EXPECT_EQ(dc.CurrentPen().style, PS_DASH);
    EXPECT_EQ(dc.CurrentPen().width, 3);
    EXPECT_EQ(dc.CurrentBrush().color, RGB(255, 255, 255));  // the stock brush
}

TEST(ColorTest, ObjectsGoneWithoutARestoreLeaveTheContextUsable) {
    SelectionOnlyDC dc;
    {
        CColor color(&dc);
        color.SetPointFont(L"Arial", 90);
        color.SetPenBrush(RGB(9, 9, 9), RGB(8, 8, 8), 1, PS_SOLID);
    }
    // The context draws with copies of what was selected, not with the destroyed objects.
    EXPECT_EQ(dc.CurrentFont().faceName, L"Arial");
    // 90 tenths of a point give 12 pixels, a factor of 2/15.
    EXPECT_EQ(dc.CurrentFont().pixelHeight, 12);
    EXPECT_EQ(dc.CurrentPen().color, RGB(9, 9, 9));
    CFont unmade;
    EXPECT_EQ(dc.SelectObject(&unmade), nullptr);  // an object never created is refused
    EXPECT_EQ(dc.CurrentFont().faceName, L"Arial");
}

TEST(ColorTest, PointSizesAtTheEndsOfTheIntRangeGiveAPositiveEmHeight) {
    // Label font sizes come from scene files.
    const struct {
        int tenths;
        int pixels;
    } cases[] = {
        {90, 12}, {-90, 12}, {0, 0}, {INT_MAX, 286331153}, {INT_MIN, 286331153},
    };
    // 90 × 2/15 = 12. INT_MAX × 2/15 ≈ 286331152.9 rounds to 286331153, so the conversion must not
    // overflow int. Negative sizes give the same height as positive ones, which is why INT_MIN and
    // -90 match their positive counterparts.
    for (const auto& c : cases) {
        SelectionOnlyDC dc;
        CColor color(&dc);
        color.SetPointFont(L"Arial", c.tenths);
        EXPECT_EQ(dc.CurrentFont().pixelHeight, c.pixels) << c.tenths;
        color.RestoreFont();
    }
}

}  // namespace
