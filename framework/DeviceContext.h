// GDI-style drawing on a device context: the pen, brush, font and bitmap objects, the device
// context interface the scene objects and the view draw through, and the window wrapper.
//
// This header is window-system free so that scene objects can draw through it. The GDI objects
// and the selection bookkeeping of CDC are plain C++ (DeviceContext.cpp here); the drawing
// operations, CClientDC and CWnd are implemented by the platform layer over QPainter and
// QWidget. Objects only ever call those through pointers (virtual calls), so the window-free
// build links without the platform layer.
//
// Coordinates are device pixels, y down, as in GDI. Rectangles exclude their right and bottom
// edges. Font sizes are tenths of a point at 96 pixels per inch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QWidget;

// 0x00BBGGRR: red in the lowest byte.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
};

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Background modes of text output.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText formats.
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// The resolution GDI point sizes are reckoned at.
constexpr int kScreenDpi = 96;

class CDC;

// The part of a text that a band of rows of its rectangle can show (CDC::ExcerptText).
struct TextExcerpt {
    // False: the whole text is to be drawn, text and top are unused.
    bool partial = false;
    // Whole lines of the text joined by line feeds, a long line possibly cut short.
    std::wstring text;
    // The row of the rectangle, from its top, at which text is to start.
    std::int64_t top = 0;
};

// Base of the objects a device context selects. An object that has not been created (or has
// been deleted) cannot be selected.
class CGdiObject {
public:
    enum class Kind { Pen, Brush, Font, Bitmap };
    explicit CGdiObject(Kind kind) : m_kind(kind) {}
    virtual ~CGdiObject() = default;
    Kind GetKind() const { return m_kind; }
    bool IsCreated() const { return m_created; }
    // Always succeeds; a device context that has the object selected keeps drawing with a copy
    // of its description.
    bool DeleteObject();

protected:
    virtual void Reset() {}
    bool m_created = false;

private:
    Kind m_kind;
};

class CPen : public CGdiObject {
public:
    CPen() : CGdiObject(Kind::Pen) {}
    CPen(int style, int width, COLORREF color) : CPen() { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);
    int style = PS_SOLID;
    int width = 1;  // pixels; 0 draws one pixel wide
    COLORREF color = RGB(0, 0, 0);
};

class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF c) : CBrush() { CreateSolidBrush(c); }
    bool CreateSolidBrush(COLORREF c);
    // A brush that fills nothing (GDI's NULL_BRUSH).
    bool CreateNullBrush();
    COLORREF color = RGB(255, 255, 255);
    bool hollow = false;
};

class CFont : public CGdiObject {
public:
    CFont() : CGdiObject(Kind::Font) {}
    // pointSizeTenths at 96 DPI: the em height is pointSizeTenths * 96 / 720 pixels, rounded.
    // dc is accepted for the familiar call shape; every context here has the screen's 96 DPI.
    bool CreatePointFont(int pointSizeTenths, const wchar_t* faceName, CDC* dc = nullptr);
    std::wstring faceName;
    int pointSizeTenths = 0;
    int pixelHeight = 0;  // em height in pixels
};

// A 32-bit colour bitmap. Pixels are held top row first as 0xFFRRGGBB words (bytes B, G, R, X
// in memory, the byte order of a 32-bit DIB); GetDIBits hands them out bottom row first.
class CBitmap : public CGdiObject {
public:
    CBitmap() : CGdiObject(Kind::Bitmap) {}
    // Contents start black. Fails for sizes below 1 or above 16384 on a side.
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Copies scanLines rows starting at scan startScan (scan 0 is the bottom row) into bits as
    // B, G, R, 0 bytes, 4 per pixel, rows packed. Rows outside the bitmap are not copied.
    // Returns the number of rows copied.
    int GetDIBits(int startScan, int scanLines, void* bits) const;
    // Top row first, 0xFFRRGGBB; shared with any device context it is selected into.
    std::shared_ptr<std::vector<std::uint32_t>> Pixels() const { return m_pixels; }

protected:
    void Reset() override;

private:
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<std::vector<std::uint32_t>> m_pixels;
};

// A device context. The selection of pens, brushes, fonts and bitmaps, the text colour and the
// background mode are kept here; the drawing operations belong to the implementation.
// SelectObject returns the object selected before (the context's stock object at first), or
// null when the object cannot be selected, in which case nothing changes.
class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }

    // Descriptions of what is selected now.
    const CPen& CurrentPen() const { return m_pen; }
    const CBrush& CurrentBrush() const { return m_brush; }
    const CFont& CurrentFont() const { return m_font; }
    // Pixels of the selected bitmap, or null when none is selected.
    const std::shared_ptr<std::vector<std::uint32_t>>& SelectedBitmapPixels() const { return m_bitmapPixels; }
    int SelectedBitmapWidth() const { return m_bitmapWidth; }
    int SelectedBitmapHeight() const { return m_bitmapHeight; }

    // Outline with the pen, interior with the brush; covers left..right-1, top..bottom-1.
    virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void FillSolidRect(const RECT& rect, COLORREF color) = 0;
    // Text with the selected font and text colour, the background filled with the background
    // colour in OPAQUE mode. '&' marks a mnemonic unless DT_NOPREFIX is given. Unless
    // DT_SINGLELINE is given, lines break at a carriage return, a line feed or the two together.
    // With DT_CALCRECT nothing is drawn and rect's right and bottom are set to the rectangle
    // the drawing fills. Returns the height of the text.
    virtual int DrawText(const std::wstring& text, RECT* rect, unsigned format) = 0;
    // The height DrawText(text, rect, format | DT_CALCRECT) gives rect, without measuring the
    // lines where their count settles it. This base measures them.
    virtual int CalcTextHeight(const std::wstring& text, const RECT& rect, unsigned format);
    // Of text drawn by DrawText(text, rect, format) from rect's top-left corner, the lines that
    // can reach rows [top, bottom) and columns [0, right) of rect (counted from that corner),
    // long lines cut where nothing more of them can show there, found without laying out the
    // others: drawn from rect.top + excerpt.top instead of the whole text, they paint the same
    // pixels in those rows and columns. Not partial when the whole text is to be drawn: for
    // texts whose lines the platform cannot place without laying them out, and always in this
    // base.
    virtual TextExcerpt ExcerptText(const std::wstring& text, unsigned format, std::int64_t top,
                                    std::int64_t bottom, int right);
    // ExcerptText of the text's last rows, [height - min(rows, height), height), height being
    // what CalcTextHeight(text, {0, 0, 4000, 1}, format) gives: both found in one pass over the
    // text where the platform can, height set when the excerpt is partial. Not partial where
    // ExcerptText would not be (always in this base), where the height takes laying out the
    // lines, or without rows or columns.
    virtual TextExcerpt ExcerptLastRows(const std::wstring& text, unsigned format, int rows, int right,
                                        int& height);
    // Text with its cell's top-left corner at (x, y).
    virtual bool TextOut(int x, int y, const std::wstring& text) = 0;
    // Advance width and cell height of a one-line text in the selected font.
    virtual SIZE GetTextExtent(const std::wstring& text) = 0;
    virtual int GetDeviceCaps(int index) const = 0;
    // A memory device context of the same kind with no bitmap selected (drawing goes to a 1 x 1
    // surface until a bitmap is selected).
    virtual std::unique_ptr<CDC> CreateCompatibleDC() = 0;
    // Compiles glyphs first .. first + count - 1 of the selected font (Unicode code points) as
    // OpenGL bitmap display lists listBase .. listBase + count - 1 of the current context; each
    // list draws its glyph at the raster position and advances it by the glyph's width.
    virtual bool UseFontBitmaps(int first, int count, unsigned listBase) = 0;
    // Draws glyphs first .. first + count - 1 of the selected font one after the other at the
    // raster position, as the lists of UseFontBitmaps would, without compiling lists: for a
    // display list being recorded, in which no other list can be compiled. A context that
    // cannot draws nothing and returns false.
    virtual bool DrawFontBitmaps(int /*first*/, int /*count*/) { return false; }
    // A text that two fonts share exactly when their glyphs come out the same: here the face
    // and the em height in pixels. A platform that maps faces to installed fonts, scales or
    // caps sizes gives what the font resolves to, so that aliases of one face and sizes above
    // the cap count as one font.
    virtual std::wstring FontIdentity(const CFont& font) { return DefaultFontIdentity(font); }
    static std::wstring DefaultFontIdentity(const CFont& font);

private:
    CPen m_stockPen;
    CBrush m_stockBrush;
    CFont m_stockFont;
    CPen* m_penObject;
    CBrush* m_brushObject;
    CFont* m_fontObject;
    CBitmap* m_bitmapObject = nullptr;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    std::shared_ptr<std::vector<std::uint32_t>> m_bitmapPixels;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

class CWnd;

// The device context of a window's client area: a white surface the size of the client area
// when it is made (1 x 1 for no window), drawn on with QPainter. The platform layer implements
// it; the owner of the window shows Image() where it wants the drawing to appear.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
    CWnd* GetWindow() const { return m_wnd; }
    // The surface drawn on when no bitmap is selected, top row first.
    QImage& Image();
    // Makes the surface the size of the window's client area again, cleared to white.
    virtual void Resize();

    bool Rectangle(int left, int top, int right, int bottom) override;
    void FillSolidRect(const RECT& rect, COLORREF color) override;
    int DrawText(const std::wstring& text, RECT* rect, unsigned format) override;
    int CalcTextHeight(const std::wstring& text, const RECT& rect, unsigned format) override;
    TextExcerpt ExcerptText(const std::wstring& text, unsigned format, std::int64_t top, std::int64_t bottom,
                            int right) override;
    TextExcerpt ExcerptLastRows(const std::wstring& text, unsigned format, int rows, int right,
                                int& height) override;
    bool TextOut(int x, int y, const std::wstring& text) override;
    SIZE GetTextExtent(const std::wstring& text) override;
    int GetDeviceCaps(int index) const override;
    std::unique_ptr<CDC> CreateCompatibleDC() override;
    bool UseFontBitmaps(int first, int count, unsigned listBase) override;
    bool DrawFontBitmaps(int first, int count) override;
    std::wstring FontIdentity(const CFont& font) override;

private:
    struct Surface;
    CWnd* m_wnd;
    std::unique_ptr<Surface> m_surface;
};

// A window: a thin wrapper over a QWidget that it does not own. Sizes are device pixels.
class CWnd {
public:
    explicit CWnd(QWidget* widget = nullptr);
    virtual ~CWnd();
    QWidget* GetSafeHwnd() const { return m_widget; }
    // The widget to parent child windows to.
    QWidget* GetWidget() const { return m_widget; }
    void Attach(QWidget* widget) { m_widget = widget; }
    // {0, 0, width, height}; all zero without a widget.
    virtual void GetClientRect(RECT* rect) const;
    // The outer rectangle in screen coordinates (the frame included for a top-level window).
    virtual void GetWindowRect(RECT* rect) const;
    virtual bool IsWindowVisible() const;
    // Schedules a repaint.
    virtual void Invalidate();

private:
    QWidget* m_widget;
};

// A memory device context compatible with the screen (GDI's CreateCompatibleDC(NULL)). Null
// until the platform layer has installed its factory.
std::unique_ptr<CDC> CreateScreenDC();
void SetScreenDCFactory(std::function<std::unique_ptr<CDC>()> factory);
