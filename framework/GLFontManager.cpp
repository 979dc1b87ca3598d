#include "GLFontManager.h"

#include <GL/gl.h>

#include <cstring>

#include "DeviceContext.h"

namespace {

constexpr int kGlyphCount = 256;

}  // namespace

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
        m_fontIdentities.emplace_back();
        BuildFont(index);
    } else {
        DeleteAll();
        fontListBases.SetSize(count);
        m_fontIdentities.assign(static_cast<size_t>(count), std::wstring());
        for (int64_t i = 0; i < count; ++i) {
            BuildFont(static_cast<int>(i));
        }
    }
}

void CGLFontManager::BuildFont(int index) {
    // Without a platform device context (the window-free build) the lists are reserved but
    // empty, so the numbering stays the same and drawing shows nothing.
    std::unique_ptr<CDC> dc = CreateScreenDC();
    CFont font;
    font.CreatePointFont(fontPointSizes[index], fontFaces[index].c_str(), dc.get());
    std::wstring identity = dc ? dc->FontIdentity(font) : CDC::DefaultFontIdentity(font);
    GlyphSet& set = m_glyphSets[identity];
    if (set.users == 0) {
        set.base = glGenLists(kGlyphCount);
        if (set.base != 0 && dc) {
            CGdiObject* old = dc->SelectObject(&font);
            dc->UseFontBitmaps(0, kGlyphCount, set.base);
            dc->SelectObject(old);
        }
    }
    ++set.users;
    fontListBases[index] = set.base;
    m_fontIdentities[static_cast<size_t>(index)] = std::move(identity);
    font.DeleteObject();
}

void CGLFontManager::ReleaseFont(int index) {
    std::wstring& identity = m_fontIdentities[static_cast<size_t>(index)];
    const auto found = m_glyphSets.find(identity);
    if (found != m_glyphSets.end() && --found->second.users <= 0) {
        if (found->second.base > 0) {
            glDeleteLists(found->second.base, kGlyphCount);
        }
        m_glyphSets.erase(found);
    }
    identity.clear();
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

void CGLFontManager::DrawString(const char* text, double x, double y, double z) {
    // Lists that were never made, or were deleted, must not be called: the list numbers may by
    // now belong to something else (the view's own font lists start at 10).
    const GLuint base = GetListBase(currentFont);
    if (!text || base == 0) {
        return;
    }
    const size_t length = std::strlen(text);
    glRasterPos3d(x, y, z);
    glListBase(base);
    if (length > 0) {
        glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, text);
    }
}

void CGLFontManager::DeleteAll() {
    for (const auto& entry : m_glyphSets) {
        if (entry.second.base > 0) {
            glDeleteLists(entry.second.base, kGlyphCount);
        }
    }
    m_glyphSets.clear();
    m_fontIdentities.clear();
    fontListBases.RemoveAll();
}
