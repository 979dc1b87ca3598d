// The device context and window of the platform layer: QPainter on QImage, and QWidget.
#include "DeviceContext.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "FontFaces.h"
#include "GlyphBitmaps.h"
#include "VisibleLines.h"

namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPen ToQPen(const CPen& pen) {
    if (pen.style == PS_NULL) {
        return QPen(Qt::NoPen);
    }
    QPen q(ToQColor(pen.color));
    q.setWidth(std::max(1, pen.width));
    q.setJoinStyle(Qt::MiterJoin);
    q.setCapStyle(Qt::SquareCap);
    switch (pen.style) {
        case PS_DASH:
            q.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
            q.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            q.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            q.setStyle(Qt::DashDotDotLine);
            break;
        default:
            q.setStyle(Qt::SolidLine);
            break;
    }
    return q;
}

int QtTextFlags(unsigned format) {
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment applies to single lines only, as in GDI.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
        flags |= Qt::AlignVCenter;
    } else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) {
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
    }
    if (format & DT_WORDBREAK) {
        flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS) {
        flags |= Qt::TextExpandTabs;
    }
    flags |= (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    return flags;
}

// The text in UTF-16 as QString::fromStdWString gives it, at a copy's speed (its general
// converter takes tens of milliseconds for a text of millions of characters). Surrogates,
// values beyond Unicode and the byte-order mark, which it drops at the start, are left to it.
// marks tells whether the text may hold a carriage return or an ampersand.
QString WideText(const std::wstring& text, bool& marks) {
    marks = true;
    if constexpr (sizeof(wchar_t) == 2) {
        return QString::fromStdWString(text);
    }
    // Characters of the Basic Multilingual Plane are one unit each. Checked a block at a time,
    // in a loop without branches.
    constexpr size_t kBlock = 4096;
    QString wide(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(wide.data());
    bool basic = true;
    unsigned found = 0;
    for (size_t start = 0; start < text.size() && basic; start += kBlock) {
        const size_t end = std::min(text.size(), start + kBlock);
        unsigned outside = 0;
        for (size_t i = start; i < end; ++i) {
            const auto code = static_cast<char32_t>(text[i]);
            outside |= static_cast<unsigned>(code - 0xD800 < 0x800) | static_cast<unsigned>(code > 0xFFFF) |
                       static_cast<unsigned>(code == 0xFEFF);
            found |= static_cast<unsigned>(code == u'\r') | static_cast<unsigned>(code == u'&');
            out[i] = static_cast<char16_t>(code);
        }
        basic = outside == 0;
    }
    if (basic) {
        marks = found != 0;
        return wide;
    }
    qsizetype units = 0;
    for (const wchar_t c : text) {
        const auto code = static_cast<char32_t>(c);
        if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF || code == 0xFEFF) {
            return QString::fromStdWString(text);
        }
        units += code >= 0x10000 ? 2 : 1;
    }
    wide = QString(units, Qt::Uninitialized);
    out = reinterpret_cast<char16_t*>(wide.data());
    for (const wchar_t c : text) {
        const auto code = static_cast<char32_t>(c);
        if (code < 0x10000) {
            *out++ = static_cast<char16_t>(code);
        } else {
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        }
    }
    return wide;
}

// The text as GDI's DrawText reads it, in UTF-16 for Qt's layout. Where the format breaks
// lines, a carriage return breaks one as a line feed does, and the pair of them once (Qt's
// layout would draw a carriage return as a blank). Where it shows mnemonics, a mnemonic before
// a character in a surrogate pair is left out: Qt's underline would cover half the pair, and
// the halves, drawn on their own in another font, would make the line taller than it measures.
QString GdiText(const std::wstring& text, unsigned format) {
    bool marks = true;
    QString wide = WideText(text, marks);
    if (!marks) {
        return wide;
    }
    const bool breaks = !(format & DT_SINGLELINE);
    const bool mnemonics = !(format & DT_NOPREFIX);
    const char16_t* chars = reinterpret_cast<const char16_t*>(wide.constData());
    const qsizetype length = wide.size();
    auto pairAt = [&](qsizetype i) {
        return i + 1 < length && QChar::isHighSurrogate(chars[i]) && QChar::isLowSurrogate(chars[i + 1]);
    };
    qsizetype first = 0;
    for (; first < length; ++first) {
        const char16_t c = chars[first];
        if ((breaks && c == u'\r') || (mnemonics && c == u'&' && pairAt(first + 1))) {
            break;
        }
        if (mnemonics && c == u'&' && first + 1 < length && chars[first + 1] == u'&') {
            ++first;  // a literal ampersand
        }
    }
    if (first == length) {
        return wide;
    }
    QString gdi(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(gdi.data());
    std::copy(chars, chars + first, out);
    qsizetype written = first;
    for (qsizetype i = first; i < length; ++i) {
        const char16_t c = chars[i];
        if (breaks && c == u'\r') {
            out[written++] = u'\n';
            i += i + 1 < length && chars[i + 1] == u'\n';
            continue;
        }
        if (mnemonics && c == u'&') {
            if (i + 1 < length && chars[i + 1] == u'&') {
                out[written++] = c;
                out[written++] = chars[++i];
                continue;
            }
            if (pairAt(i + 1)) {
                continue;
            }
        }
        out[written++] = c;
    }
    gdi.truncate(written);
    return gdi;
}

// The rows a line of the font fills in Qt's layout (its ascent plus descent, which need not be
// whole pixels), as DrawText measures a line: GDI's cell height.
int LineHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return static_cast<int>(std::ceil(metrics.ascent() + metrics.descent()));
}

// Rows up to which a rectangle's coordinates are kept: a text from a file may hold millions of
// lines.
constexpr double kMaxExtent = 1 << 28;

}  // namespace

struct CClientDC::Surface {
    QImage image;
};

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd), m_surface(std::make_unique<Surface>()) {
    Resize();
}

CClientDC::~CClientDC() = default;

QImage& CClientDC::Image() {
    return m_surface->image;
}

void CClientDC::Resize() {
    RECT client;
    if (m_wnd) {
        m_wnd->GetClientRect(&client);
    }
    const int w = std::max(1, client.right - client.left);
    const int h = std::max(1, client.bottom - client.top);
    m_surface->image = QImage(w, h, QImage::Format_RGB32);
    m_surface->image.fill(Qt::white);
}

namespace {

// Paints on the selected bitmap's pixels, or on the context's own surface without one.
template <class Fn>
void Paint(CDC& dc, QImage& own, Fn&& fn) {
    const auto& pixels = dc.SelectedBitmapPixels();
    if (pixels) {
        QImage target(reinterpret_cast<uchar*>(pixels->data()), dc.SelectedBitmapWidth(),
                      dc.SelectedBitmapHeight(), dc.SelectedBitmapWidth() * 4, QImage::Format_RGB32);
        QPainter painter(&target);
        fn(painter);
    } else {
        QPainter painter(&own);
        fn(painter);
    }
}

}  // namespace

bool CClientDC::Rectangle(int left, int top, int right, int bottom) {
    const QRect rect = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                             QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    if (rect.isEmpty()) {
        return true;
    }
    const CPen& pen = CurrentPen();
    const CBrush& brush = CurrentBrush();
    Paint(*this, m_surface->image, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (!brush.hollow) {
            painter.fillRect(rect, ToQColor(brush.color));
        }
        if (pen.style != PS_NULL) {
            const int w = std::max(1, pen.width);
            painter.setPen(ToQPen(pen));
            painter.setBrush(Qt::NoBrush);
            if (w == 1) {
                painter.drawRect(rect.adjusted(0, 0, -1, -1));  // a 1-pixel outline covers width + 1
            } else {
                // The pen runs inside the rectangle.
                painter.drawRect(
                    QRectF(rect.left() + w / 2.0, rect.top() + w / 2.0, rect.width() - w, rect.height() - w));
            }
        }
    });
    return true;
}

void CClientDC::FillSolidRect(const RECT& r, COLORREF color) {
    const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    Paint(*this, m_surface->image, [&](QPainter& painter) { painter.fillRect(rect, ToQColor(color)); });
}

int CClientDC::DrawText(const std::wstring& text, RECT* rect, unsigned format) {
    if (!rect) {
        return 0;
    }
    const QString qtext = GdiText(text, format);
    const QFont font = platform::QFontFromGdi(CurrentFont());
    const int flags = QtTextFlags(format);
    if (qtext.isEmpty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    if (format & DT_CALCRECT) {
        // The rectangle the drawing fills, from the layout's own line positions: one line (or
        // lines broken at line feeds) sizes it to the text; with word breaks the lines wrap at
        // the rectangle's width.
        const QRectF area(0, 0, (format & DT_WORDBREAK) ? std::max(1, rect->right - rect->left) : 1 << 20,
                          1 << 20);
        const int measureFlags =
            (flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)) |
            Qt::AlignLeft | Qt::AlignTop;
        const QFontMetricsF metrics(font);
        const QRectF bounds = metrics.boundingRect(area, measureFlags, qtext);
        double height = bounds.height();
        if (!(format & DT_WORDBREAK)) {
            // A line too wide for the layout's line width is wrapped all the same, where GDI
            // would not wrap it: of the last line only the first piece counts.
            const qsizetype lastLine = (format & DT_SINGLELINE) ? 0 : qtext.lastIndexOf(u'\n') + 1;
            qsizetype keep = platform::UnwrappedLength(font);
            if (qtext.size() - lastLine > keep) {
                keep += QChar::isLowSurrogate(qtext[lastLine + keep].unicode());
                height = metrics.boundingRect(area, measureFlags, qtext.left(lastLine + keep)).height();
            }
        }
        rect->right = rect->left + static_cast<int>(std::ceil(bounds.width()));
        rect->bottom = rect->top + static_cast<int>(std::min(std::ceil(height), kMaxExtent));
        return rect->bottom - rect->top;
    }
    const QRect target(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    QRect drawn;
    const COLORREF textColor = GetTextColor();
    const COLORREF bkColor = GetBkColor();
    const bool opaque = GetBkMode() == OPAQUE;
    Paint(*this, m_surface->image, [&](QPainter& painter) {
        if (!(format & DT_NOCLIP)) {
            painter.setClipRect(target);
        }
        painter.setFont(font);
        painter.setPen(ToQColor(textColor));
        if (opaque) {
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(ToQColor(bkColor));
        }
        painter.drawText(target, flags, qtext, &drawn);
    });
    return drawn.height();
}

int CClientDC::CalcTextHeight(const std::wstring& text, const RECT& rect, unsigned format) {
    // The width breaks the lines of a word-broken text; a text of one character may come out
    // empty (a byte-order mark).
    if ((format & DT_WORDBREAK) || text.size() < 2) {
        return CDC::CalcTextHeight(text, rect, format);
    }
    const std::optional<qint64> height = platform::StackedTextHeight(
        platform::QFontFromGdi(CurrentFont()), QtTextFlags(format), GdiText(text, format));
    if (!height) {
        return CDC::CalcTextHeight(text, rect, format);
    }
    return static_cast<int>(std::min<qint64>(*height, static_cast<qint64>(kMaxExtent)));
}

TextExcerpt CClientDC::ExcerptText(const std::wstring& text, unsigned format, std::int64_t top,
                                   std::int64_t bottom, int right) {
    TextExcerpt excerpt;
    // Left-aligned, top-aligned, clipped lines only, with or without mnemonics.
    if (format & ~DT_NOPREFIX) {
        return excerpt;
    }
    const std::optional<platform::VisibleLines> lines =
        platform::VisibleLinesOf(platform::QFontFromGdi(CurrentFont()), QtTextFlags(format),
                                 GdiText(text, format), top, bottom, right);
    if (lines) {
        excerpt.partial = true;
        excerpt.text = lines->text.toStdWString();
        excerpt.top = lines->top;
    }
    return excerpt;
}

TextExcerpt CClientDC::ExcerptLastRows(const std::wstring& text, unsigned format, int rows, int right,
                                       int& height) {
    TextExcerpt excerpt;
    if (format & ~DT_NOPREFIX) {
        return excerpt;
    }
    qint64 textHeight = 0;
    const std::optional<platform::VisibleLines> lines = platform::LastVisibleLines(
        platform::QFontFromGdi(CurrentFont()), QtTextFlags(format), GdiText(text, format), rows, right,
        static_cast<qint64>(kMaxExtent), textHeight);
    if (lines) {
        excerpt.partial = true;
        excerpt.text = lines->text.toStdWString();
        excerpt.top = lines->top;
        height = static_cast<int>(textHeight);
    }
    return excerpt;
}

bool CClientDC::TextOut(int x, int y, const std::wstring& text) {
    const QString qtext = QString::fromStdWString(text);
    if (qtext.isEmpty()) {
        return true;
    }
    const QFont font = platform::QFontFromGdi(CurrentFont());
    const QFontMetrics metrics(font);
    const COLORREF textColor = GetTextColor();
    const COLORREF bkColor = GetBkColor();
    const bool opaque = GetBkMode() == OPAQUE;
    Paint(*this, m_surface->image, [&](QPainter& painter) {
        if (opaque) {
            painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), LineHeight(font)),
                             ToQColor(bkColor));
        }
        painter.setFont(font);
        painter.setPen(ToQColor(textColor));
        painter.drawText(QPoint(x, y + metrics.ascent()), qtext);
    });
    return true;
}

SIZE CClientDC::GetTextExtent(const std::wstring& text) {
    const QFont font = platform::QFontFromGdi(CurrentFont());
    SIZE size;
    size.cx = QFontMetrics(font).horizontalAdvance(QString::fromStdWString(text));
    size.cy = LineHeight(font);
    return size;
}

int CClientDC::GetDeviceCaps(int index) const {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return kScreenDpi;
        case HORZRES:
            return SelectedBitmapPixels() ? SelectedBitmapWidth() : m_surface->image.width();
        case VERTRES:
            return SelectedBitmapPixels() ? SelectedBitmapHeight() : m_surface->image.height();
        default:
            return 0;
    }
}

std::unique_ptr<CDC> CClientDC::CreateCompatibleDC() {
    return std::make_unique<CClientDC>(nullptr);
}

bool CClientDC::UseFontBitmaps(int first, int count, unsigned listBase) {
    return platform::CompileGlyphBitmaps(platform::QFontFromGdi(CurrentFont()), first, count, listBase);
}

bool CClientDC::DrawFontBitmaps(int first, int count) {
    return platform::DrawGlyphBitmaps(platform::QFontFromGdi(CurrentFont()), first, count);
}

std::wstring CClientDC::FontIdentity(const CFont& font) {
    // What the font system makes of the face and size: aliases of one installed family, and
    // every size at or above the cap, have the same glyphs.
    // Asked of the 1-bit font that the glyphs are rasterised in, whose font engine the first
    // text then finds loaded.
    QFont qfont = platform::QFontFromGdi(font);
    qfont.setStyleStrategy(QFont::NoAntialias);
    const QFontInfo info(qfont);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(info.family())
        .arg(info.styleName())
        .arg(info.pixelSize())
        .arg(info.weight())
        .arg(info.italic() ? 1 : 0)
        .toStdWString();
}

CWnd::CWnd(QWidget* widget) : m_widget(widget) {}

CWnd::~CWnd() = default;

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect) {
        return;
    }
    *rect = RECT();
    if (!m_widget) {
        return;
    }
    const qreal ratio = m_widget->devicePixelRatioF();
    rect->right = static_cast<int>(std::lround(m_widget->width() * ratio));
    rect->bottom = static_cast<int>(std::lround(m_widget->height() * ratio));
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect) {
        return;
    }
    *rect = RECT();
    if (!m_widget) {
        return;
    }
    const qreal ratio = m_widget->devicePixelRatioF();
    const QRect outer = m_widget->isWindow() ? m_widget->frameGeometry()
                                             : QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size());
    rect->left = static_cast<int>(std::lround(outer.left() * ratio));
    rect->top = static_cast<int>(std::lround(outer.top() * ratio));
    rect->right = static_cast<int>(std::lround((outer.left() + outer.width()) * ratio));
    rect->bottom = static_cast<int>(std::lround((outer.top() + outer.height()) * ratio));
}

bool CWnd::IsWindowVisible() const {
    return m_widget && m_widget->isVisible();
}

void CWnd::Invalidate() {
    if (m_widget) {
        m_widget->update();
    }
}
