#include "GlyphBitmaps.h"

#include <GL/gl.h>

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

// One glyph as glBitmap takes it.
struct Glyph {
    int width = 0;
    int height = 0;
    float xorig = 0;
    float yorig = 0;
    float advance = 0;
    std::vector<GLubyte> bits;  // rows bottom to top, most significant bit first, byte-aligned
};

// Where a font's glyphs are drawn: one glyph at a time on an image of the font's whole cell
// with room around it for glyphs that reach past it (italic overhangs, negative bearings), the
// pen always at the same place. Glyph outlines are placed in floating point, so a pixel on the
// edge of a curve may come out differently at another pen position: the pen stays put, and
// only the part of the image around the glyph is cleared and read.
class GlyphCanvas {
public:
    // pixels: a buffer to draw in, grown to the cell's size when smaller.
    GlyphCanvas(const QFont& font, std::vector<QRgb> pixels)
        : m_font(font), m_mono(OneBit(font)), m_metrics(m_mono), m_pixels(std::move(pixels)) {
        const int pad = std::max(4, m_metrics.height());
        m_penX = pad;
        m_baseline = pad + m_metrics.ascent();
        const int width = m_metrics.maxWidth() + 2 * pad;
        const int height = m_metrics.height() + 2 * pad;
        // Not cleared here: each glyph clears the part it uses.
        if (m_pixels.size() < static_cast<size_t>(width) * height) {
            m_pixels.resize(static_cast<size_t>(width) * height);
        }
        m_image =
            QImage(reinterpret_cast<uchar*>(m_pixels.data()), width, height, width * 4, QImage::Format_RGB32);
    }
    GlyphCanvas(const GlyphCanvas&) = delete;
    GlyphCanvas& operator=(const GlyphCanvas&) = delete;

    bool IsFor(const QFont& font) const { return font == m_font; }
    // The buffer, for the next canvas; this one draws no more.
    std::vector<QRgb> TakePixels() {
        m_image = QImage();
        return std::move(m_pixels);
    }

    Glyph Rasterise(int code) {
        Glyph glyph;
        const char32_t ucs4 = static_cast<char32_t>(code);
        const QString text = QString::fromUcs4(&ucs4, 1);
        if (text.isEmpty() || !text.at(0).isPrint()) {
            return glyph;
        }
        glyph.advance = static_cast<float>(m_metrics.horizontalAdvance(text));
        // The glyph's ink box from its metrics; a glyph without one has no ink (a blank such as
        // the space: it only advances). The margin takes a pixel or two that the 1-bit
        // rendering of an outline may add. Ink that reaches the margin's edge may go on beyond
        // it: then the whole image.
        const QRect box = m_metrics.boundingRect(text.at(0));
        if (box.isEmpty()) {
            return glyph;
        }
        const int margin = 2 + m_metrics.height() / 32;
        const QRect around =
            box.translated(m_penX, m_baseline).adjusted(-margin, -margin, margin, margin) & m_image.rect();
        if (Draw(text, around, glyph) == Ink::AtEdge && around != m_image.rect()) {
            glyph = Glyph();
            glyph.advance = static_cast<float>(m_metrics.horizontalAdvance(text));
            Draw(text, m_image.rect(), glyph);
        }
        return glyph;
    }

private:
    enum class Ink { None, Inside, AtEdge };

    static QFont OneBit(const QFont& font) {
        QFont mono(font);
        mono.setStyleStrategy(QFont::NoAntialias);
        return mono;
    }

    // Clears area, draws text white on black and, when area then holds ink, cuts glyph to it.
    // AtEdge: ink touches area's border.
    Ink Draw(const QString& text, const QRect& area, Glyph& glyph) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            std::fill(row + area.left(), row + area.right() + 1, qRgb(0, 0, 0));
        }
        QPainter painter(&m_image);
        painter.setFont(m_mono);
        painter.setPen(Qt::white);
        painter.drawText(m_penX, m_baseline, text);
        painter.end();
        // Ink is a pixel whose red is above 127 (white drawn on black: above 127 is 255).
        const auto ink = [](QRgb pixel) { return (pixel & 0x00800000u) != 0; };
        int left = area.right() + 1, right = -1, top = area.bottom() + 1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            const QRgb* begin = row + area.left();
            const QRgb* end = row + area.right() + 1;
            const QRgb* first = std::find_if(begin, end, ink);
            if (first == end) {
                continue;
            }
            const QRgb* last = end - 1;
            while (!ink(*last)) {
                --last;
            }
            left = std::min(left, static_cast<int>(first - row));
            right = std::max(right, static_cast<int>(last - row));
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) {
            return Ink::None;
        }
        glyph.width = right - left + 1;
        glyph.height = bottom - top + 1;
        const int rowBytes = (glyph.width + 7) / 8;
        glyph.bits.assign(static_cast<size_t>(rowBytes) * glyph.height, 0);
        for (int r = 0; r < glyph.height; ++r) {
            const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(bottom - r));
            GLubyte* out = glyph.bits.data() + static_cast<size_t>(r) * rowBytes;
            for (int c = 0; c < glyph.width; ++c) {
                if (ink(row[left + c])) {
                    out[c / 8] |= static_cast<GLubyte>(0x80u >> (c % 8));
                }
            }
        }
        // Image row baseline - 1 is the first row above the baseline: it lands on the pixel row
        // of the raster position, so the bottom row lies bottom + 1 - baseline below it.
        glyph.xorig = static_cast<float>(m_penX - left);
        glyph.yorig = static_cast<float>(bottom + 1 - m_baseline);
        const bool atEdge =
            left == area.left() || right == area.right() || top == area.top() || bottom == area.bottom();
        return atEdge ? Ink::AtEdge : Ink::Inside;
    }

    QFont m_font;
    QFont m_mono;
    QFontMetrics m_metrics;
    std::vector<QRgb> m_pixels;
    int m_penX = 0;
    int m_baseline = 0;
    QImage m_image;
};

// The canvas of the font drawn last, kept for the next call: a text's glyphs are compiled a run
// of codes at a time, and each new image of a large font's cell costs a page fault for every
// row a glyph touches. It holds one font and the pixels of the largest cell so far (about 3 MB
// for the largest font, 256 pixels). Never deleted: a font must not outlive the application.
GlyphCanvas& CanvasFor(const QFont& font) {
    static GlyphCanvas* canvas = nullptr;
    if (!canvas || !canvas->IsFor(font)) {
        std::vector<QRgb> pixels = canvas ? canvas->TakePixels() : std::vector<QRgb>();
        delete canvas;
        canvas = new GlyphCanvas(font, std::move(pixels));
    }
    return *canvas;
}

// Sets the unpacking of glBitmap's rows (tightly packed bytes, most significant bit first) and
// puts the caller's back when it goes.
class BitmapUnpacking {
public:
    BitmapUnpacking() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    }
    ~BitmapUnpacking() { glPopClientAttrib(); }
    BitmapUnpacking(const BitmapUnpacking&) = delete;
    BitmapUnpacking& operator=(const BitmapUnpacking&) = delete;
};

void IssueBitmap(const Glyph& glyph) {
    // A blank (the space) has no ink but must still move the pen. Mesa leaves a glBitmap
    // without pixels out of a display list altogether, advance included, so a blank is one
    // pixel with its bit clear: it draws nothing and advances like any other glyph.
    static const GLubyte kNoInk = 0;
    if (glyph.bits.empty()) {
        glBitmap(1, 1, 0.0f, 0.0f, glyph.advance, 0.0f, &kNoInk);
    } else {
        glBitmap(glyph.width, glyph.height, glyph.xorig, glyph.yorig, glyph.advance, 0.0f, glyph.bits.data());
    }
}

}  // namespace

bool CompileGlyphBitmaps(const QFont& font, int first, int count, unsigned listBase) {
    if (count <= 0 || !QOpenGLContext::currentContext()) {
        return false;
    }
    GlyphCanvas& canvas = CanvasFor(font);
    const BitmapUnpacking unpacking;
    for (int i = 0; i < count; ++i) {
        const Glyph glyph = canvas.Rasterise(first + i);
        glNewList(listBase + static_cast<unsigned>(i), GL_COMPILE);
        IssueBitmap(glyph);
        glEndList();
    }
    return true;
}

bool DrawGlyphBitmaps(const QFont& font, int first, int count) {
    if (count <= 0 || !QOpenGLContext::currentContext()) {
        return false;
    }
    GlyphCanvas& canvas = CanvasFor(font);
    const BitmapUnpacking unpacking;
    for (int i = 0; i < count; ++i) {
        IssueBitmap(canvas.Rasterise(first + i));
    }
    return true;
}

}  // namespace platform
