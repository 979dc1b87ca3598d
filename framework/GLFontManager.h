// Named bitmap fonts for OpenGL: each font is 256 display lists, one per glyph (code points 0
// to 255; glyph c is list base + c), drawn as 8-bit texts at 3-D raster positions.
//
// Display lists belong to the context current when they are made: callers make the view's
// context current before AddFont, DeleteAll, DrawString and the destructor.
#pragma once

#include <string>

#include "CArray.h"

class CGLFontManager {
public:
    CGLFontManager() = default;
    ~CGLFontManager();
    CGLFontManager(const CGLFontManager&) = delete;
    CGLFontManager& operator=(const CGLFontManager&) = delete;

    // Registers name with face and size (tenths of a point), or updates the last font of that
    // name; afterwards every font has its lists, in font order. Fonts that still have theirs
    // keep them; after DeleteAll every font is compiled again.
    void AddFont(const wchar_t* name, const wchar_t* face, int pointSizeTenths);
    // Selects the last font registered under name (case-sensitive); returns its number, or -1
    // (no font selected) when there is none.
    int SelectFont(const wchar_t* name);
    // Sets the raster position to (x, y, z) and the list base to the selected font's, and calls
    // one list per byte of text. Draws nothing when no font is selected or the selected font
    // has no lists (after DeleteAll, before the next AddFont).
    void DrawString(const char* text, double x, double y, double z);
    // Deletes every font's lists; names, faces and sizes stay for the next AddFont.
    void DeleteAll();

    int GetFontCount() const { return static_cast<int>(fontNames.GetSize()); }
    int GetCurrentFont() const { return currentFont; }
    // First list of font number index, or 0 when it has none.
    unsigned GetListBase(int index) const;

    CArray<unsigned> fontListBases;
    CArray<std::wstring> fontNames;
    CArray<std::wstring> fontFaces;
    CArray<int> fontPointSizes;
    int currentFont = -1;

private:
    // Compiles font number index into fresh lists (deleting its old ones when replace is set).
    void BuildFont(int index, bool replace);
};
