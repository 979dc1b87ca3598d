#include "GLObjectGLDC.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Color.h"
#include "DeviceContext.h"
#include "HostServices.h"

namespace {

// "MS P Gothic" in full-width letters: the face the texts are rendered in.
constexpr const wchar_t* kTextFace = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

// The window height at which one size unit is 9 points.
constexpr double kReferenceHeight = 640.0;

// Largest side of a rendered picture (the device context's bitmap limit).
constexpr int kMaxPictureSide = 16384;

struct WindowSize {
    int outerHeight = 0;  // the window's outer rectangle: the texts' size follows it
    int clientWidth = 0;
    int clientHeight = 0;
};

// The view window's sizes, all 0 without a window. The window class belongs to the platform
// layer, which the window-free (sanitizer) build does not link; the undefined-behaviour
// sanitizer's dynamic type check of these calls would need its type information, so the check
// is left out here.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
WindowSize
MeasureWindow(CWnd* wnd) {
    WindowSize size;
    if (!wnd) {
        return size;
    }
    RECT outer;
    wnd->GetWindowRect(&outer);
    RECT client;
    wnd->GetClientRect(&client);
    size.outerHeight = outer.bottom - outer.top;
    size.clientWidth = client.right - client.left;
    size.clientHeight = client.bottom - client.top;
    return size;
}

// Columns and rows of the window that a text's picture can reach: its client area.
void VisibleSize(const WindowSize& window, int& width, int& height) {
    width = std::clamp(window.clientWidth, 0, kMaxPictureSide);
    height = std::clamp(window.clientHeight, 0, kMaxPictureSide);
}

void Free(std::vector<uint8_t>& pixels) {
    std::vector<uint8_t>().swap(pixels);
}

// Texts of up to this many characters are laid out whole: that costs less than finding the
// part of them that shows, and their pictures keep the width of their widest line.
constexpr size_t kWholeTextLength = 4096;

// Whether a render of width x height pixels (4 bytes each) on black (background 0) or white
// (1) has anything but its background in columns [column, width).
bool InkFrom(const std::vector<uint8_t>& pixels, int background, int width, int height, int column) {
    const uint8_t blank = background == 0 ? 0 : 255;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width * 4;
        for (int x = column; x < width; ++x) {
            if (row[4 * x] != blank || row[4 * x + 1] != blank || row[4 * x + 2] != blank) {
                return true;
            }
        }
    }
    return false;
}

// Keeps the first columns of each row of a render width pixels wide.
void KeepColumns(std::vector<uint8_t>& pixels, int width, int height, int columns) {
    for (int y = 1; y < height; ++y) {
        std::memmove(pixels.data() + static_cast<size_t>(y) * columns * 4,
                     pixels.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(columns) * 4);
    }
    pixels.resize(static_cast<size_t>(columns) * height * 4);
}

}  // namespace

CGLObjectGLDC::CGLObjectGLDC(IChildView* ownerView) : CGLObject(L"GLDC", ownerView) {}

void CGLObjectGLDC::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    m_texts.clear();
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        ReadLegacy(offset, image);
    } else {
        offset -= 4;
        ReadData2(offset, image);
    }
    layer = kLayerForeground;
    for (TextItem& item : m_texts) {
        item.blackPixels.clear();
        item.whitePixels.clear();
        item.rgbaPixels.clear();
        item.alphaPixels.clear();
        item.width = 0;
        item.height = 0;
    }
}

void CGLObjectGLDC::ReadLegacy(int64& offset, const FileImage& image) {
    const int count = ReadValue<int32_t>(offset, image);
    if (count < 0) {
        throw SceneFormatError("screen texts: count " + std::to_string(count));
    }
    // Each text takes at least 28 bytes: a count beyond the record fails on its first missing
    // text instead of reserving memory for it.
    m_texts.reserve(static_cast<size_t>(std::min<int64>(count, (image.size - offset) / 28 + 1)));
    for (int i = 0; i < count; ++i) {
        TextItem item;
        item.x = ReadValue<float>(offset, image);
        item.y = ReadValue<float>(offset, image);
        item.z = ReadValue<float>(offset, image);
        item.size = ReadValue<float>(offset, image);
        item.flags = ReadValue<int32_t>(offset, image);
        item.color = ReadValue<uint32_t>(offset, image);
        const int bytes = ReadValue<int32_t>(offset, image);
        if (bytes < 0) {
            throw SceneFormatError("screen text of " + std::to_string(bytes) + " bytes");
        }
        RequireBytes(image, offset, bytes, "screen text");
        item.text = host::DecodeMultibyte(reinterpret_cast<const char*>(image.data + offset), bytes);
        offset += bytes;
        m_texts.push_back(std::move(item));
    }
}

void CGLObjectGLDC::ReadData2(int64& offset, const FileImage& image) {
    std::vector<gldcstring> records;
    std::vector<char> pool;
    // The fixed item as raw bytes, so that an absent item can leave the common block's value.
    std::vector<uint8_t> fixedBytes;
    ItemReader items;
    items.AddPlain(500, objectMatrix, sizeof(double), 16);
    items.AddItem(ImportOrbiscopeClass::VectorItem<uint8_t>(501, fixedBytes));
    items.AddItem(ImportOrbiscopeClass::VectorItem<gldcstring>(502, records));
    items.AddItem(ImportOrbiscopeClass::VectorItem<char>(503, pool));
    ReadTaggedRecord(offset, image, items);
    if (!fixedBytes.empty()) {
        int32_t fixedWord = 0;
        std::memcpy(&fixedWord, fixedBytes.data(), std::min<size_t>(4, fixedBytes.size()));
        fixed = fixedWord != 0;
    }

    const int encoding = owner ? owner->GetTextEncoding() : 0;
    size_t pos = 0;
    m_texts.reserve(records.size());
    for (const gldcstring& record : records) {
        TextItem item;
        item.x = record.x;
        item.y = record.y;
        item.z = record.z;
        item.size = record.size;
        item.flags = record.flags;
        item.color = record.color;
        const size_t unit = encoding == kTextEncodingUtf16 ? 2 : 1;
        const size_t left = (pool.size() - pos) / unit;
        const size_t units =
            record.length > 0 ? std::min<size_t>(static_cast<size_t>(record.length), left) : 0;
        if (units > 0) {
            item.text = host::DecodeSceneText(pool.data() + pos, static_cast<int>(units), encoding);
        }
        pos += units * unit;
        m_texts.push_back(std::move(item));
    }
}

int CGLObjectGLDC::PointSizeTenths(int windowHeight, float size) {
    const double tenths = windowHeight / kReferenceHeight * 9.0 * static_cast<double>(size) * 10.0;
    // Compared before the conversion: a size from a file may be huge or not a number.
    if (!(tenths > -kMaxPointSize)) {
        return std::isnan(tenths) ? 0 : -kMaxPointSize;
    }
    if (!(tenths < kMaxPointSize)) {
        return kMaxPointSize;
    }
    return static_cast<int>(tenths);  // towards zero
}

void CGLObjectGLDC::DrawTextWithFont(CDC* dc, const std::wstring& text, int width, int height, int pointSize,
                                     uint32_t color, int textTop) {
    if (!dc) {
        return;
    }
    dc->SetTextColor(color);
    dc->SetBkMode(TRANSPARENT);
    CColor font(dc);
    font.SetPointFont(kTextFace, pointSize);
    RECT rect;
    rect.top = textTop;
    rect.right = width;
    rect.bottom = height;
    dc->DrawText(text, &rect, 0);
    font.RestoreFont();
}

bool CGLObjectGLDC::RenderTextToDib(std::vector<uint8_t>& buffer, int background, const std::wstring& text,
                                    uint32_t color, int width, int height, int pointSize, int textTop) {
    // Used through its base class (see MeasureWindow).
    CDC* clientDC = owner ? owner->GetClientDC() : nullptr;
    std::unique_ptr<CDC> memory = CreateScreenDC();
    if (!memory && clientDC) {
        memory = clientDC->CreateCompatibleDC();
    }
    if (!memory) {
        return false;
    }
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(clientDC, width, height)) {
        return false;
    }
    CBitmap* oldBitmap = memory->SelectObject(&bitmap);
    {
        const COLORREF fill = background == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
        CColor paint(memory.get());
        paint.SetPenBrush(fill, fill, 1, PS_SOLID);
        memory->Rectangle(0, 0, width, height);
        paint.RestorePenBrush();
    }
    DrawTextWithFont(memory.get(), text, width, height, pointSize, color, textTop);
    buffer.resize(static_cast<size_t>(width) * height * 4);
    bitmap.GetDIBits(0, height, buffer.data());
    if (oldBitmap) {
        memory->SelectObject(oldBitmap);
    }
    return true;
}

void CGLObjectGLDC::DeriveAlphaAndColour(TextItem& item) {
    const size_t pixels = static_cast<size_t>(item.width) * item.height;
    item.rgbaPixels.resize(pixels * 4);
    item.alphaPixels.resize(pixels);
    if (item.blackPixels.size() < pixels * 4 || item.whitePixels.size() < pixels * 4) {
        return;
    }
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* b = &item.blackPixels[4 * i];  // B, G, R, X
        const uint8_t* w = &item.whitePixels[4 * i];
        // How much of the white background still shows through on white tells the coverage:
        // 765 for a fully covered pixel, 0 for an untouched one.
        const int weight = (b[2] + b[1] + b[0]) - (w[2] + w[1] + w[0]) + 765;
        item.alphaPixels[i] = static_cast<uint8_t>(std::clamp(weight / 3, 0, 255));
        uint8_t* out = &item.rgbaPixels[4 * i];
        out[0] = static_cast<uint8_t>(std::clamp(weight * (b[2] + w[2]) / 1536, 0, 255));
        out[1] = static_cast<uint8_t>(std::clamp(weight * (b[1] + w[1]) / 1536, 0, 255));
        out[2] = static_cast<uint8_t>(std::clamp(weight * (b[0] + w[0]) / 1536, 0, 255));
        out[3] = 0;
    }
}

int64_t CGLObjectGLDC::TextAreaAllowance() const {
    int width = 0;
    int height = 0;
    VisibleSize(MeasureWindow(owner ? owner->GetWnd() : nullptr), width, height);
    return static_cast<int64_t>(kTextAreaWindows) * width * height;
}

void CGLObjectGLDC::RenderTextBitmaps() {
    int64_t areaLeft = TextAreaAllowance();
    RenderTextBitmaps(areaLeft);
}

void CGLObjectGLDC::RenderTextBitmaps(int64_t& areaLeft) {
    CDC* dc = owner ? owner->GetClientDC() : nullptr;
    CWnd* wnd = owner ? owner->GetWnd() : nullptr;
    const WindowSize window = MeasureWindow(wnd);
    int visibleWidth = 0;
    int visibleHeight = 0;
    VisibleSize(window, visibleWidth, visibleHeight);
    for (TextItem& item : m_texts) {
        item.width = 0;
        item.height = 0;
        item.textHeight = 0;
        Free(item.blackPixels);
        Free(item.whitePixels);
        Free(item.rgbaPixels);
        Free(item.alphaPixels);
        if (!dc || !wnd || visibleWidth == 0 || visibleHeight == 0) {
            continue;  // nothing shows (a minimised window): a long text is not even measured
        }
        const int pointSize = PointSizeTenths(window.outerHeight, item.size);
        // The size of the text's cell: the width of its widest line.
        auto measure = [&](const std::wstring& text, RECT& rect) {
            rect = RECT();
            rect.right = 4000;
            rect.bottom = 1;
            CColor font(dc);
            font.SetPointFont(kTextFace, pointSize);
            dc->DrawText(text, &rect, DT_CALCRECT);
            font.RestoreFont();
        };
        // The picture is drawn from the text's lower-left corner, inside the view, up and to
        // the right: its leftmost columns and bottom rows are all the window can show. Of a
        // long text only the lines that reach them are laid out.
        int textHeight = 0;
        TextExcerpt excerpt;
        if (item.text.size() > kWholeTextLength) {
            CColor font(dc);
            font.SetPointFont(kTextFace, pointSize);
            excerpt = dc->ExcerptLastRows(item.text, 0, visibleHeight, visibleWidth, textHeight);
            font.RestoreFont();
        }
        RECT rect;
        measure(excerpt.partial ? excerpt.text : item.text, rect);
        if (!excerpt.partial) {
            textHeight = std::max(0, rect.bottom - rect.top);
        }
        // Of a long text, the width of the lines that show: no more than its widest line.
        int width = std::min(std::max(0, rect.right - rect.left), visibleWidth);
        const int height = std::min(textHeight, visibleHeight);
        const int64_t leastArea = static_cast<int64_t>(width) * height;
        if (height == 0 || leastArea > areaLeft || (leastArea == 0 && !excerpt.partial)) {
            continue;
        }
        const int textTop = height - textHeight + static_cast<int>(excerpt.top);
        const std::wstring& shown = excerpt.partial ? excerpt.text : item.text;
        const int renderWidth = excerpt.partial ? visibleWidth : width;
        if (!RenderTextToDib(item.blackPixels, 0, shown, item.color, renderWidth, height, pointSize,
                             textTop) ||
            !RenderTextToDib(item.whitePixels, 1, shown, item.color, renderWidth, height, pointSize,
                             textTop)) {
            Free(item.blackPixels);
            Free(item.whitePixels);
            continue;
        }
        if (excerpt.partial) {
            // Columns past the shown lines' width that are blank in both renders are blank in
            // the whole text's picture too, whatever its width. Glyphs reaching past it would
            // be cut at the widest line of the whole text.
            if (InkFrom(item.blackPixels, 0, renderWidth, height, width) ||
                InkFrom(item.whitePixels, 1, renderWidth, height, width)) {
                measure(item.text, rect);
                width = std::min(std::max(0, rect.right - rect.left), visibleWidth);
            }
            const int64_t area = static_cast<int64_t>(width) * height;
            if (area == 0 || area > areaLeft) {
                Free(item.blackPixels);
                Free(item.whitePixels);
                continue;
            }
            KeepColumns(item.blackPixels, renderWidth, height, width);
            KeepColumns(item.whitePixels, renderWidth, height, width);
        }
        item.width = width;
        item.height = height;
        item.textHeight = textHeight;
        DeriveAlphaAndColour(item);
        // Only the derived pair is drawn.
        Free(item.blackPixels);
        Free(item.whitePixels);
        areaLeft -= static_cast<int64_t>(width) * height;
    }
}

void CGLObjectGLDC::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (transparentPass == 0 || !owner) {
        return;
    }
    const ViewportRecord vp = owner->GetViewport();
    const double halfWidth = (vp.xmax - vp.xmin) / 2.0;
    const double halfHeight = (vp.ymax - vp.ymin) / 2.0;
    const double centreX = (vp.xmax + vp.xmin) / 2.0;
    const double scaleC = owner->GetViewSize() / 0.3;
    const int perspective = owner->GetPerspective();
    const int pixelRows = vp.top - vp.bottom;
    for (const TextItem& item : m_texts) {
        if (item.width <= 0 || item.height <= 0) {
            continue;
        }
        // The text's height in projection units: its whole cell, of which the picture may
        // hold only the bottom rows.
        const int textHeight = std::max(item.textHeight, item.height);
        const double e =
            pixelRows != 0 ? static_cast<double>(textHeight) / pixelRows * 2.0 * halfHeight : 0.0;
        double u = item.x;
        double t = item.y;
        double z = item.z;
        if (!(item.flags & kFlagDeviceCoordinates)) {
            // The text's upper-left corner at (x C, y C) of the projection window.
            if (perspective == 0) {
                u = (item.x * scaleC - centreX) / halfWidth;
                t = (item.y * scaleC - e) / halfHeight;
            } else {
                u = 0.2 * (item.x * scaleC - centreX) / halfWidth;
                t = 0.2 * (item.y * scaleC - 5.0 * e) / halfHeight;
            }
            z = 0.0;
        }
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRasterPos3d(u, t, z);
        glEnable(GL_BLEND);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawPixels(item.width, item.height, GL_ALPHA, GL_UNSIGNED_BYTE, item.alphaPixels.data());
        glBlendFunc(GL_ONE, GL_ONE);
        glDrawPixels(item.width, item.height, GL_RGBA, GL_UNSIGNED_BYTE, item.rgbaPixels.data());
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}
