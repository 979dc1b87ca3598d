// The view's own 8-bit bitmap font: glyph c is the display list kViewFontListBase + c, so
// objects draw a byte string with glListBase(10) and glCallLists.
#pragma once

#include <QFont>
#include <string>

namespace viewfont {

constexpr unsigned kViewFontListBase = 10;
// All 256 codes get a list (10 to 265). Leaving code 255 out would make a text holding the
// byte 255 call list 265, which the GL hands to whoever asks for lists next.
constexpr int kViewFontGlyphs = 256;

// A GDI-style point font: size in tenths of a point at 96 dots per inch (9 points are 12
// pixels) times the screen's scale (platform::FontScale), the face name mapped to the
// installed font with the same metrics.
QFont PointFont(const std::wstring& face, int pointSizeTenths);

// Compiles the view font into lists 10 to 265 of the current context.
bool CompileViewFont();

}  // namespace viewfont
