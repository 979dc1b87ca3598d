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

    // Adding a font leaves every font with its lists, each base at its name's index. When the
    // other fonts have their lists already (they are rebuilt from the same face and size, so
    // they would come out the same), only the added or changed font is compiled: a scene with
    // hundreds of label fonts would otherwise recompile all of them for every one it adds.
    const int64_t count = fontNames.GetSize();
    const int64_t built = fontListBases.GetSize();
    if (built == count && index < count) {
        BuildFont(index, true);
    } else if (built == count - 1 && index == count - 1) {
        fontListBases.Add(0);
        BuildFont(index, false);
    } else {
        DeleteAll();
        for (int64_t i = 0; i < count; ++i) {
            fontListBases.Add(0);
            BuildFont(static_cast<int>(i), false);
        }
    }
}

void CGLFontManager::BuildFont(int index, bool replace) {
    if (replace && fontListBases[index] > 0) {
        glDeleteLists(fontListBases[index], kGlyphCount);
    }
    const GLuint base = glGenLists(kGlyphCount);
    fontListBases[index] = base;
    // Without a platform device context (the window-free build) the lists are reserved but
    // empty, so the numbering stays the same and drawing shows nothing.
    std::unique_ptr<CDC> dc = CreateScreenDC();
    if (base == 0 || !dc) {
        return;
    }
    CFont font;
    font.CreatePointFont(fontPointSizes[index], fontFaces[index].c_str(), dc.get());
    CGdiObject* old = dc->SelectObject(&font);
    dc->UseFontBitmaps(0, kGlyphCount, base);
    dc->SelectObject(old);
    font.DeleteObject();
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
