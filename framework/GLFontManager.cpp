#include "GLFontManager.h"

#include <GL/gl.h>

#include <cstring>
#include <memory>

#include "DeviceContext.h"

CGLFontManager::~CGLFontManager() {
    DeleteAll();
}

int CGLFontManager::LastIndexOf(const wchar_t* name) const {
    if (!name) {
        return -1;
    }
    const auto found = m_lastIndexOfName.find(name);
    return found == m_lastIndexOfName.end() ? -1 : found->second;
}

void CGLFontManager::AddFont(const wchar_t* name, const wchar_t* face, int pointSizeTenths) {
    const std::wstring newName = name ? name : L"";
    const std::wstring newFace = face ? face : L"";
    int index = LastIndexOf(name);
    if (index < 0) {
        fontNames.Add(std::wstring());
        fontFaces.Add(std::wstring());
        fontPointSizes.Add(0);
        index = static_cast<int>(fontNames.GetSize() - 1);
        m_lastIndexOfName[newName] = index;
    }
    const int64_t count = fontNames.GetSize();
    const int64_t built = fontListBases.GetSize();
    const bool unchanged = fontFaces[index] == newFace && fontPointSizes[index] == pointSizeTenths;
    fontNames[index] = newName;
    fontFaces[index] = newFace;
    fontPointSizes[index] = pointSizeTenths;

    // Adding a font leaves every font with its lists, each base at its name's index. Fonts
    // that have their lists keep them (they would come out the same); only the added or
    // changed font gets lists, usually those of another font of its face and size. A scene
    // with hundreds of label fonts, or a cycle step that adds them all again, would otherwise
    // compile every font for each one it adds.
    if (built == count && index < count) {
        if (!unchanged || fontListBases[index] == 0) {
            ReleaseFont(index);
            BuildFont(index);
        }
    } else if (built == count - 1 && index == count - 1) {
        fontListBases.Add(0);
        m_fontSets.push_back(m_glyphSets.end());
        BuildFont(index);
    } else {
        DeleteAll();
        fontListBases.SetSize(count);
        m_fontSets.assign(static_cast<size_t>(count), m_glyphSets.end());
        for (int64_t i = 0; i < count; ++i) {
            BuildFont(static_cast<int>(i));
        }
    }
}

void CGLFontManager::BuildFont(int index) {
    std::unique_ptr<CDC> dc = CreateScreenDC();
    CFont font;
    font.CreatePointFont(fontPointSizes[index], fontFaces[index].c_str(), dc.get());
    std::wstring identity = dc ? dc->FontIdentity(font) : CDC::DefaultFontIdentity(font);
    font.DeleteObject();
    const GlyphSets::iterator found = m_glyphSets.try_emplace(std::move(identity)).first;
    GlyphSet& set = found->second;
    if (set.users == 0) {
        // Only the numbers: each glyph's list is compiled by the first text that draws it.
        set.base = glGenLists(kGlyphCount);
        set.face = fontFaces[index];
        set.pointSizeTenths = fontPointSizes[index];
    }
    ++set.users;
    fontListBases[index] = set.base;
    m_fontSets[static_cast<size_t>(index)] = found;
}

void CGLFontManager::ReleaseFont(int index) {
    GlyphSets::iterator& found = m_fontSets[static_cast<size_t>(index)];
    if (found != m_glyphSets.end() && --found->second.users <= 0) {
        if (found->second.base > 0) {
            glDeleteLists(found->second.base, kGlyphCount);
        }
        m_glyphSets.erase(found);
    }
    found = m_glyphSets.end();
    fontListBases[index] = 0;
}

int CGLFontManager::SelectFont(const wchar_t* name) {
    currentFont = LastIndexOf(name);
    return currentFont;
}

unsigned CGLFontManager::GetListBase(int index) const {
    if (index < 0 || index >= fontListBases.GetSize()) {
        return 0;
    }
    return fontListBases[index];
}

int CGLFontManager::GetCompiledGlyphCount() const {
    size_t count = 0;
    for (const auto& entry : m_glyphSets) {
        count += entry.second.compiled.count();
    }
    return static_cast<int>(count);
}

void CGLFontManager::DrawString(const char* text, double x, double y, double z) {
    // Lists that were never made, or were deleted, must not be called: the list numbers may by
    // now belong to something else (the view's own font lists start at 10).
    const GLuint base = GetListBase(currentFont);
    if (!text || base == 0 || m_fontSets[static_cast<size_t>(currentFont)] == m_glyphSets.end()) {
        return;
    }
    GlyphSet& set = m_fontSets[static_cast<size_t>(currentFont)]->second;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    std::bitset<kGlyphCount> missing;
    for (size_t i = 0; i < length; ++i) {
        if (!set.compiled[bytes[i]]) {
            missing.set(bytes[i]);
        }
    }
    const bool listsReady = missing.none() || CompileGlyphs(set, missing);
    glRasterPos3d(x, y, z);
    glListBase(base);
    if (!listsReady) {
        DrawWithoutCompiling(set, bytes, length);
    } else if (length > 0) {
        glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, bytes);
    }
}

bool CGLFontManager::CompileGlyphs(GlyphSet& set, const std::bitset<kGlyphCount>& codes) {
    // glNewList cannot be called while another list is being recorded.
    GLint recording = 0;
    glGetIntegerv(GL_LIST_INDEX, &recording);
    if (recording != 0) {
        return false;
    }
    // Without a platform device context (the window-free build) the lists stay empty, so the
    // numbering stays the same and drawing shows nothing.
    std::unique_ptr<CDC> dc = CreateScreenDC();
    if (dc) {
        CFont font;
        font.CreatePointFont(set.pointSizeTenths, set.face.c_str(), dc.get());
        CGdiObject* old = dc->SelectObject(&font);
        // One call per run of consecutive codes ("ab" is one call).
        for (int first = 0; first < kGlyphCount;) {
            if (!codes[static_cast<size_t>(first)]) {
                ++first;
                continue;
            }
            int end = first + 1;
            while (end < kGlyphCount && codes[static_cast<size_t>(end)]) {
                ++end;
            }
            dc->UseFontBitmaps(first, end - first, set.base + static_cast<unsigned>(first));
            first = end;
        }
        dc->SelectObject(old);
        font.DeleteObject();
    }
    set.compiled |= codes;
    return true;
}

void CGLFontManager::DrawWithoutCompiling(const GlyphSet& set, const unsigned char* text, size_t length) {
    std::unique_ptr<CDC> dc = CreateScreenDC();
    CFont font;
    font.CreatePointFont(set.pointSizeTenths, set.face.c_str(), dc.get());
    CGdiObject* old = dc ? dc->SelectObject(&font) : nullptr;
    // Runs of compiled glyphs are called as lists; each other glyph is drawn in its place.
    size_t at = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && set.compiled[text[end]]) {
            ++end;
        }
        if (end > at) {
            glCallLists(static_cast<GLsizei>(end - at), GL_UNSIGNED_BYTE, text + at);
        }
        if (end < length) {
            if (dc) {
                dc->DrawFontBitmaps(text[end], 1);
            }
            ++end;
        }
        at = end;
    }
    if (dc) {
        dc->SelectObject(old);
    }
    font.DeleteObject();
}

void CGLFontManager::DeleteAll() {
    for (const auto& entry : m_glyphSets) {
        if (entry.second.base > 0) {
            glDeleteLists(entry.second.base, kGlyphCount);
        }
    }
    m_glyphSets.clear();
    m_fontSets.clear();
    fontListBases.RemoveAll();
}
