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
    explicit GlyphCanvas(const QFont& font) : m_mono(OneBit(font)), m_metrics(m_mono) {
        const int pad = std::max(4, m_metrics.height());
        m_penX = pad;
        m_baseline = pad + m_metrics.ascent();
        // Not cleared here: each glyph clears the part it uses.
        m_image = QImage(m_metrics.maxWidth() + 2 * pad, m_metrics.height() + 2 * pad, QImage::Format_RGB32);
    }

    Glyph Rasterise(int code) {
        Glyph glyph;
        const char32_t ucs4 = static_cast<char32_t>(code);
        const QString text = QString::fromUcs4(&ucs4, 1);
        if (text.isEmpty() || !text.at(0).isPrint()) {
            return glyph;
        }
        glyph.advance = static_cast<float>(m_metrics.horizontalAdvance(text));
        // The box covers at least the pixels the glyph covers; a glyph without one has no ink
        // (a blank such as the space: it only advances). The margin takes what the 1-bit
        // rendering may add. Ink that reaches the margin's edge may go on beyond it: then the
        // whole image.
        const QRect box = m_metrics.boundingRect(text);
        if (box.isEmpty()) {
            return glyph;
        }
        const int margin = 2 + m_metrics.height() / 8;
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
        int left = area.right() + 1, right = -1, top = area.bottom() + 1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qRed(row[x]) > 127) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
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
                if (qRed(row[left + c]) > 127) {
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

    QFont m_mono;
    QFontMetrics m_metrics;
    int m_penX = 0;
    int m_baseline = 0;
    QImage m_image;
};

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
    GlyphCanvas canvas(font);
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
    GlyphCanvas canvas(font);
    const BitmapUnpacking unpacking;
    for (int i = 0; i < count; ++i) {
        IssueBitmap(canvas.Rasterise(first + i));
    }
    return true;
}

}  // namespace platform
