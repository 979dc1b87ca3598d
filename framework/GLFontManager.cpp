#include "GLFontManager.h"

#include <GL/gl.h>

#include <cstring>

#include "DeviceContext.h"

namespace {

constexpr int kGlyphCount = 256;

int LastIndexOf(const CArray<std::wstring>& names, const wchar_t* name) {
    if (!name) {
        return -1;
    }
    for (int64_t i = names.GetSize() - 1; i >= 0; --i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

CGLFontManager::~CGLFontManager() {
    DeleteAll();
}

void CGLFontManager::AddFont(const wchar_t* name, const wchar_t* face, int pointSizeTenths) {
    int index = LastIndexOf(fontNames, name);
    if (index < 0) {
        fontNames.Add(std::wstring());
        fontFaces.Add(std::wstring());
        fontPointSizes.Add(0);
        index = static_cast<int>(fontNames.GetSize() - 1);
    }
    fontNames[index] = name ? name : L"";
    fontFaces[index] = face ? face : L"";
    fontPointSizes[index] = pointSizeTenths;

    DeleteAll();
    // Without a platform device context (the window-free build) the lists are reserved but
    // empty, so the numbering stays the same and drawing shows nothing.
    std::unique_ptr<CDC> dc = CreateScreenDC();
    for (int64_t i = 0; i < fontNames.GetSize(); ++i) {
        const GLuint base = glGenLists(kGlyphCount);
        fontListBases.Add(base);
        if (base == 0 || !dc) {
            continue;
        }
        CFont font;
        font.CreatePointFont(fontPointSizes[i], fontFaces[i].c_str(), dc.get());
        CGdiObject* old = dc->SelectObject(&font);
        dc->UseFontBitmaps(0, kGlyphCount, base);
        dc->SelectObject(old);
        font.DeleteObject();
    }
}

int CGLFontManager::SelectFont(const wchar_t* name) {
    currentFont = LastIndexOf(fontNames, name);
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
    for (unsigned base : fontListBases) {
        if (base > 0) {
            glDeleteLists(base, kGlyphCount);
        }
    }
    fontListBases.RemoveAll();
}
