// Screen texts: titles, captions and legends laid over the scene in the foreground layer.
// Each text is rendered with the GDI helper at a point size that follows the height of the
// view window (9 points per size unit at 640 pixels), once on black and once on white; the
// pair gives a coverage mask and a colour image, which every frame composites with two
// pixel transfers: the mask darkens what lies below, the colour image is added.
//
// A text's picture holds only what the window can show. It is drawn up and to the right of
// its lower-left corner, which lies inside the view, so of a text larger than the window only
// its leftmost columns and its bottom rows up to the window's size can be seen; those are
// all that is rendered. Of a long text (a million lines, a line of a million letters) only
// the lines that reach those rows are laid out, cut where nothing more of them shows; its
// picture is then as wide as those lines, the columns beyond being blank either way. The texts
// of one view together keep at most a few window areas of pictures (kTextAreaWindows): a
// small file with many giant texts must not cost gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLObject.h"

class CDC;

class CGLObjectGLDC : public CGLObject {
public:
    // One text of the tagged layout, as the file stores it.
    struct gldcstring {
        float x;
        float y;
        float z;
        float size;
        int32_t flags;
        uint32_t color;  // red in the lowest byte
        int32_t length;  // UTF-16 units with text encoding 1, else bytes of the text pool
    };
    static_assert(sizeof(gldcstring) == 28, "a screen-text record is 28 bytes in the file");

    // Bit of TextItem::flags: the position is in normalised device coordinates.
    static constexpr int32_t kFlagDeviceCoordinates = 0x20;

    struct TextItem {
        std::wstring text;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float size = 0.0f;  // 9 points per unit at a window 640 pixels high
        int32_t flags = 0;
        uint32_t color = 0;
        // The renders on black and on white (B, G, R, X bytes, bottom row first; freed once
        // the other two are derived), the derived colour image (R, G, B, 0) and the coverage,
        // width x height pixels each.
        std::vector<uint8_t> blackPixels;
        std::vector<uint8_t> whitePixels;
        std::vector<uint8_t> rgbaPixels;
        std::vector<uint8_t> alphaPixels;
        // The rendered picture: the text's cell cut to what the window can show (of a long
        // text, to the width of the lines that show).
        int32_t width = 0;
        int32_t height = 0;
        // Height of the text's whole cell, which places it; at least height.
        int32_t textHeight = 0;
    };

    // The pictures of all texts of a view together hold at most this many window areas.
    static constexpr int kTextAreaWindows = 4;

    explicit CGLObjectGLDC(IChildView* owner);

    // Legacy layout: a count, then per text 28 bytes of fields and its bytes in the code page
    // (read whole, however long). Tagged layout: items 500 (matrix), 501 (fixed), 502 (texts)
    // and 503 (text pool); a text whose length runs past the pool stops at the pool's end, a
    // negative length reads as empty. Either way the layer becomes the foreground and no text
    // has pixels until the next RenderTextBitmaps.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Transparent pass only: each rendered text at its place, two pixel transfers.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Measures and renders every text for the current height of the view window with the
    // view's device context, laying out of a long text only what can show. Texts keep no
    // pixels when there is no device context or window, or when nothing of them shows. The
    // pictures take at most kTextAreaWindows window areas in all.
    void RenderTextBitmaps();
    // The same, the pictures taking at most areaLeft pixels, which is reduced by what they
    // take: the view shares one allowance among all its screen-text objects. A text whose
    // picture does not fit what is left keeps no pixels.
    void RenderTextBitmaps(int64_t& areaLeft);
    // Pixels that the pictures of one view may take in all, for its window size.
    int64_t TextAreaAllowance() const;
    // One render of text into buffer (width x height x 4 bytes, bottom row first) on black
    // (background 0) or white (1), the text's cell starting textTop rows above the bitmap's
    // top (0 or less). Returns false when no bitmap could be made.
    bool RenderTextToDib(std::vector<uint8_t>& buffer, int background, const std::wstring& text,
                         uint32_t color, int width, int height, int pointSize, int textTop = 0);
    // The text in color, transparent background, the text face at pointSize tenths of a point,
    // from the top-left corner of {0, textTop, width, height}.
    static void DrawTextWithFont(CDC* dc, const std::wstring& text, int width, int height, int pointSize,
                                 uint32_t color, int textTop = 0);

    // Point size in tenths for a window windowHeight pixels high: trunc(H / 640 x 90 x size),
    // 0 for a size that is not a number, limited to kMaxPointSize.
    static int PointSizeTenths(int windowHeight, float size);
    static constexpr int kMaxPointSize = 100000;
    // Coverage and colour from the renders on black and on white (see the .cpp).
    static void DeriveAlphaAndColour(TextItem& item);

    std::vector<TextItem> m_texts;

private:
    void ReadLegacy(int64& offset, const FileImage& image);
    void ReadData2(int64& offset, const FileImage& image);
};
