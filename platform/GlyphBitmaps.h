// Glyphs of a Qt font as OpenGL bitmaps: compiled into display lists, one list per glyph, or
// drawn at once.
#pragma once

#include <QFont>

namespace platform {

// Compiles code points first .. first + count - 1 of font into the lists listBase + i of the
// current context. Each list draws its glyph as a 1-bit glBitmap with the pen at the raster
// position on the baseline and moves the raster position on by the glyph's advance; a blank
// (the space) draws nothing and advances. Control characters (and other code points that are
// not printable) draw nothing and do not advance. Each glyph is rasterised when its list is
// compiled, and its bitmap is not kept.
// Returns false when there is no current context or count is not positive.
bool CompileGlyphBitmaps(const QFont& font, int first, int count, unsigned listBase);

// Issues the glBitmap calls that the lists of CompileGlyphBitmaps hold for code points first ..
// first + count - 1, one after the other, without a list of their own: while a display list is
// being recorded (where no other list can be compiled) they go into that list.
// Returns false when there is no current context or count is not positive.
bool DrawGlyphBitmaps(const QFont& font, int first, int count);

}  // namespace platform
