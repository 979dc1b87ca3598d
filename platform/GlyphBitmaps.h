// Glyphs of a Qt font compiled into OpenGL bitmap display lists, one list per glyph.
#pragma once

#include <QFont>

namespace platform {

// Compiles code points first .. first + count - 1 of font into the lists listBase + i of the
// current context. Each list draws its glyph as a 1-bit glBitmap with the pen at the raster
// position on the baseline and moves the raster position on by the glyph's advance; a blank
// (the space) draws nothing and advances. Control characters (and other code points that are
// not printable) draw nothing and do not advance.
// Returns false when there is no current context or count is not positive.
bool CompileGlyphBitmaps(const QFont& font, int first, int count, unsigned listBase);

}  // namespace platform
