/*
 * Builds the view's bitmap font from a GDI-style point font and compiles it into display lists.
 */
#include "ViewFont.h"

#include "FontFaces.h"
#include "GlyphBitmaps.h"

namespace viewfont {

QFont PointFont(const std::wstring& face, int pointSizeTenths) {
    QFont font(platform::MapFaceName(face));
    // The size is rounded to the nearest pixel: 90 tenths give (8640 + 360) / 720 = 12, and a size
    // that rounds to 0 becomes 1.
    const int pixels = (pointSizeTenths * 96 + 360) / 720;
    font.setPixelSize(platform::ScaledFontPixels(pixels > 0 ? pixels : 1));
    return font;
}

bool CompileViewFont() {
    return platform::CompileGlyphBitmaps(PointFont(L"Arial", 90), 0, kViewFontGlyphs, kViewFontListBase);
}

}  // namespace viewfont
