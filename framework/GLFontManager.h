// Named bitmap fonts for OpenGL: each font is 256 display lists, one per glyph (code points 0
// to 255; glyph c is list base + c), drawn as 8-bit texts at 3-D raster positions.
//
// Fonts whose glyphs come out the same (one face at one pixel size, see
// CDC::FontIdentity) share one set of lists, counted by its users: a scene with a label font
// per object compiles each distinct font once, and deleting every font deletes each set once.
//
// A set's 256 list numbers are reserved when its first font is added, but a glyph's list is
// compiled only when a text first draws that glyph: labels use a handful of characters, and
// a scene may ask for hundreds of sizes. Until then the list is empty.
//
// Display lists belong to the context current when they are made: callers make the view's
// context current before AddFont, DeleteAll, DrawString and the destructor.
#pragma once

#include <bitset>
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
    // keeps them, and the glyphs compiled in them, while its face and size stay the same
    // (adding it again costs nothing); after DeleteAll every font gets lists again.
    void AddFont(const wchar_t* name, const wchar_t* face, int pointSizeTenths);
    // Selects the last font registered under name (case-sensitive); returns its number, or -1
    // (no font selected) when there is none.
    int SelectFont(const wchar_t* name);
    // Sets the raster position to (x, y, z) and the list base to the selected font's, and calls
    // one list per byte of text, compiling first the lists of glyphs that no text has drawn
    // yet. While a display list is being recorded (no list can be compiled then) those glyphs
    // are drawn into it directly, and the rest are called as lists. Draws nothing when no font
    // is selected or the selected font has no lists (after DeleteAll, before the next AddFont).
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
    // How many glyph lists of all sets are compiled now.
    int GetCompiledGlyphCount() const;

    CArray<unsigned> fontListBases;
    CArray<std::wstring> fontNames;
    CArray<std::wstring> fontFaces;
    CArray<int> fontPointSizes;
    int currentFont = -1;

private:
    static constexpr int kGlyphCount = 256;
    struct GlyphSet {
        unsigned base = 0;
        int users = 0;
        // What the glyphs are rasterised from: the face and size of the font that made the
        // set (every user's glyphs come out the same).
        std::wstring face;
        int pointSizeTenths = 0;
        std::bitset<kGlyphCount> compiled;
    };
    using GlyphSets = std::map<std::wstring, GlyphSet>;

    // Gives font number index the lists of its face and size, reserving them when no other
    // font has them; fontListBases[index] and m_fontSets[index] must exist.
    void BuildFont(int index);
    // Drops font number index's use of its lists, deleting them with their last user.
    void ReleaseFont(int index);
    int LastIndexOf(const wchar_t* name) const;
    // Compiles the lists of the glyphs in codes. False, with nothing compiled, while a display
    // list is being recorded.
    bool CompileGlyphs(GlyphSet& set, const std::bitset<kGlyphCount>& codes);
    // text drawn at the raster position with set, each glyph not compiled yet drawn without
    // its list (a display list is being recorded).
    void DrawWithoutCompiling(const GlyphSet& set, const unsigned char* text, size_t length);

    // Per font, in step with fontListBases: the set it uses, or m_glyphSets.end().
    std::vector<GlyphSets::iterator> m_fontSets;
    GlyphSets m_glyphSets;
    // Name to the number of the last font registered under it (names are never removed).
    std::unordered_map<std::wstring, int> m_lastIndexOfName;
};
