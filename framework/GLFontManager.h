// Named bitmap fonts for OpenGL: each font is 256 display lists, one per glyph (code points 0
// to 255; glyph c is list base + c), drawn as 8-bit texts at 3-D raster positions.
//
// Fonts whose glyphs come out the same (one face at one pixel size, see
// CDC::FontIdentity) share one set of lists, counted by its users: a scene with a label font
// per object compiles each distinct font once, and deleting every font deletes each set once.
//
// Display lists belong to the context current when they are made: callers make the view's
// context current before AddFont, DeleteAll, DrawString and the destructor.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "CArray.h"

class CGLFontManager {
public:
    CGLFontManager() = default;
    ~CGLFontManager();
    CGLFontManager(const CGLFontManager&) = delete;
    CGLFontManager& operator=(const CGLFontManager&) = delete;

    // Registers name with face and size (tenths of a point), or updates the last font of that
    // name; afterwards every font has its lists, in font order. A font that already has lists
    // keeps them while its face and size stay the same (adding it again costs nothing); after
    // DeleteAll every font gets lists again.
    void AddFont(const wchar_t* name, const wchar_t* face, int pointSizeTenths);
    // Selects the last font registered under name (case-sensitive); returns its number, or -1
    // (no font selected) when there is none.
    int SelectFont(const wchar_t* name);
    // Sets the raster position to (x, y, z) and the list base to the selected font's, and calls
    // one list per byte of text. Draws nothing when no font is selected or the selected font
    // has no lists (after DeleteAll, before the next AddFont).
    void DrawString(const char* text, double x, double y, double z);
    // Deletes every font's lists (each shared set once); names, faces and sizes stay for the
    // next AddFont.
    void DeleteAll();

    int GetFontCount() const { return static_cast<int>(fontNames.GetSize()); }
    int GetCurrentFont() const { return currentFont; }
    // First list of font number index, or 0 when it has none.
    unsigned GetListBase(int index) const;
    // How many sets of 256 lists exist now (fonts that share glyphs count once).
    int GetGlyphSetCount() const { return static_cast<int>(m_glyphSets.size()); }

    CArray<unsigned> fontListBases;
    CArray<std::wstring> fontNames;
    CArray<std::wstring> fontFaces;
    CArray<int> fontPointSizes;
    int currentFont = -1;

private:
    struct GlyphSet {
        unsigned base = 0;
        int users = 0;
    };
    // Gives font number index the lists of its face and size, compiling them when no other
    // font has them; fontListBases[index] and m_fontIdentities[index] must exist.
    void BuildFont(int index);
    // Drops font number index's use of its lists, deleting them with their last user.
    void ReleaseFont(int index);
    int LastIndexOf(const wchar_t* name) const;

    // Per font, in step with fontListBases: the identity of the set it uses.
    std::vector<std::wstring> m_fontIdentities;
    std::map<std::wstring, GlyphSet> m_glyphSets;
    // Name to the number of the last font registered under it (names are never removed).
    std::unordered_map<std::wstring, int> m_lastIndexOfName;
};
