/*
 * Pens, brushes, fonts and bitmaps are in-memory records: each Create call stores the attributes
 * and marks the object created. CDC::SelectObject keeps a pointer to the selected object and
 * copies its value, then hands back the one it replaces so that callers such as CColor can restore
 * it. The generic overload dispatches on the object's kind. A screen context comes only from a
 * factory installed with SetScreenDCFactory.
 */
#include "DeviceContext.h"

#include <algorithm>
#include <cstring>

// Clearing the created flag makes every SelectObject overload refuse the object afterwards; for a
// bitmap, Reset also drops the size and the buffer reference.
bool CGdiObject::DeleteObject() {
    m_created = false;
    Reset();
    return true;
}

bool CPen::CreatePen(int penStyle, int penWidth, COLORREF penColor) {
    style = penStyle;
    width = penWidth < 0 ? 0 : penWidth;
    // Only the low 24 bits are kept, so any top byte passed in is discarded.
    color = penColor & 0xFFFFFF;
    m_created = true;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF c) {
    color = c & 0xFFFFFF;
    hollow = false;
    m_created = true;
    return true;
}

bool CBrush::CreateNullBrush() {
    hollow = true;
    m_created = true;
    return true;
}

bool CFont::CreatePointFont(int tenths, const wchar_t* face, CDC*) {
    faceName = face ? face : L"";
    pointSizeTenths = tenths;
    // tenths * 96 / 720, rounded half away from zero like MulDiv.
    // Negated in 64 bits: sizes come from scene files, and INT_MIN has no int negation.
    const long long size = tenths;
    // Worked example: 90 tenths gives 90 * 96 = 8640, then (8640 + 360) / 720 = 12 pixels. A
    // negative size yields the same height as its positive counterpart.
    const long long scaled = (size < 0 ? -size : size) * kScreenDpi;
    pixelHeight = static_cast<int>((scaled + 360) / 720);
    m_created = true;
    return true;
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
    constexpr int kMaxSide = 16384;
    // Out-of-range sizes return false before anything changes, so the old buffer and size stay as
    // they were.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    m_width = width;
    m_height = height;
    // A fresh buffer: a device context that had the old one selected keeps drawing into it.
    m_pixels = std::make_shared<std::vector<std::uint32_t>>(static_cast<size_t>(width) * height, 0xFF000000u);
    m_created = true;
    return true;
}

void CBitmap::Reset() {
    m_width = 0;
    m_height = 0;
    m_pixels.reset();
}

int CBitmap::GetDIBits(int startScan, int scanLines, void* bits) const {
    // Scans are counted from the bottom: for a height of 100, startScan 0 with 10 lines copies
    // stored rows 99 down to 90. Bad arguments copy nothing and return 0.
    if (!m_pixels || !bits || startScan < 0 || scanLines <= 0 || startScan >= m_height) {
        return 0;
    }
    // The count is clamped to the rows left below startScan, and that count is returned.
    const int rows = std::min(scanLines, m_height - startScan);
    auto* out = static_cast<unsigned char*>(bits);
    for (int i = 0; i < rows; ++i) {
        const int topRow = m_height - 1 - (startScan + i);
        const std::uint32_t* src = m_pixels->data() + static_cast<size_t>(topRow) * m_width;
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t v = src[x] & 0x00FFFFFFu;  // the unused fourth byte is 0
            std::memcpy(out, &v, 4);                       // little-endian: B, G, R, 0
            out += 4;
        }
    }
    return rows;
}

std::wstring CDC::DefaultFontIdentity(const CFont& font) {
    // Worked example: the stock font gives "System|12".
    return font.faceName + L"|" + std::to_wstring(font.pixelHeight);
}

CDC::CDC() : m_penObject(&m_stockPen), m_brushObject(&m_stockBrush), m_fontObject(&m_stockFont) {
    m_stockPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_stockBrush.CreateSolidBrush(RGB(255, 255, 255));
    // GDI's default font; the platform maps the face to an installed one.
    m_stockFont.CreatePointFont(90, L"System");
    // The pointer members were already aimed at the stock objects in the initialiser list; these
    // lines make the current values match them.
    m_pen = m_stockPen;
    m_brush = m_stockBrush;
    m_font = m_stockFont;
}

CDC::~CDC() = default;

// A null or uncreated pen returns nullptr and leaves the selection unchanged.
CPen* CDC::SelectObject(CPen* pen) {
    if (!pen || !pen->IsCreated()) {
        return nullptr;
    }
    CPen* old = m_penObject;
    m_penObject = pen;
    m_pen = *pen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush || !brush->IsCreated()) {
        return nullptr;
    }
    CBrush* old = m_brushObject;
    m_brushObject = brush;
    m_brush = *brush;
    return old;
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font || !font->IsCreated()) {
        return nullptr;
    }
    CFont* old = m_fontObject;
    m_fontObject = font;
    m_font = *font;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!bitmap || !bitmap->IsCreated()) {
        return nullptr;
    }
    CBitmap* old = m_bitmapObject;
    m_bitmapObject = bitmap;
    // The buffer and size are taken at this point, so after CreateCompatibleBitmap the bitmap must
    // be selected again for this context to draw into the new buffer.
    m_bitmapPixels = bitmap->Pixels();
    m_bitmapWidth = bitmap->Width();
    m_bitmapHeight = bitmap->Height();
    return old;
}

// CColor hands its saved CGdiObject pointers back through this overload. An unknown kind returns
// nullptr.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object) {
        return nullptr;
    }
    switch (object->GetKind()) {
        case CGdiObject::Kind::Pen:
            return SelectObject(static_cast<CPen*>(object));
        case CGdiObject::Kind::Brush:
            return SelectObject(static_cast<CBrush*>(object));
        case CGdiObject::Kind::Font:
            return SelectObject(static_cast<CFont*>(object));
        case CGdiObject::Kind::Bitmap:
            return SelectObject(static_cast<CBitmap*>(object));
    }
    return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    const COLORREF old = m_textColor;
    m_textColor = color & 0xFFFFFF;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    const COLORREF old = m_bkColor;
    m_bkColor = color & 0xFFFFFF;
    return old;
}

int CDC::SetBkMode(int mode) {
    // Any other mode returns 0 and keeps the current one.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

namespace {
std::function<std::unique_ptr<CDC>()>& ScreenDCFactory() {
    static std::function<std::unique_ptr<CDC>()> factory;
    return factory;
}
}  // namespace

std::unique_ptr<CDC> CreateScreenDC() {
    auto& factory = ScreenDCFactory();
    // When no factory is installed, the result is null, so callers must check it.
    return factory ? factory() : nullptr;
}

void SetScreenDCFactory(std::function<std::unique_ptr<CDC>()> factory) {
    ScreenDCFactory() = std::move(factory);
}

int CDC::CalcTextHeight(const std::wstring& text, const RECT& rect, unsigned format) {
    // The measurement runs on a copy, so the caller's rect is left unchanged.
    RECT measured = rect;
    DrawText(text, &measured, format | DT_CALCRECT);
    return measured.bottom - measured.top;
}

// Returns a default TextExcerpt whatever the arguments are. ExcerptLastRows below does the same
// and never writes its int reference.
TextExcerpt CDC::ExcerptText(const std::wstring&, unsigned, std::int64_t, std::int64_t, int) {
    return TextExcerpt();
}

TextExcerpt CDC::ExcerptLastRows(const std::wstring&, unsigned, int, int, int&) {
    return TextExcerpt();
}
