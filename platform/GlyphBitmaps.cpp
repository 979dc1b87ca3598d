#include "GlyphBitmaps.h"

#include <GL/gl.h>

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <algorithm>
#include <deque>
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

std::vector<Glyph> RasteriseGlyphs(const QFont& font, int first, int count) {
    QFont mono(font);
    mono.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(mono);
    // Room around the pen position for glyphs that reach past their cell (italic overhangs,
    // negative bearings).
    const int pad = std::max(4, metrics.height());
    const int width = metrics.maxWidth() + 2 * pad;
    const int height = metrics.height() + 2 * pad;
    const int baseline = pad + metrics.ascent();
    QImage image(width, height, QImage::Format_RGB32);

    std::vector<Glyph> glyphs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Glyph& glyph = glyphs[static_cast<size_t>(i)];
        const char32_t code = static_cast<char32_t>(first + i);
        const QString text = QString::fromUcs4(&code, 1);
        if (text.isEmpty() || !text.at(0).isPrint()) {
            continue;
        }
        glyph.advance = static_cast<float>(metrics.horizontalAdvance(text));
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(mono);
        painter.setPen(Qt::white);
        painter.drawText(pad, baseline, text);
        painter.end();
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qRed(row[x]) > 127) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {
            continue;  // a blank such as the space: it only advances
        }
        glyph.width = right - left + 1;
        glyph.height = bottom - top + 1;
        const int rowBytes = (glyph.width + 7) / 8;
        glyph.bits.assign(static_cast<size_t>(rowBytes) * glyph.height, 0);
        for (int r = 0; r < glyph.height; ++r) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(bottom - r));
            GLubyte* out = glyph.bits.data() + static_cast<size_t>(r) * rowBytes;
            for (int c = 0; c < glyph.width; ++c) {
                if (qRed(row[left + c]) > 127) {
                    out[c / 8] |= static_cast<GLubyte>(0x80u >> (c % 8));
                }
            }
        }
        // Image row baseline - 1 is the first row above the baseline: it lands on the pixel row
        // of the raster position, so the bottom row lies bottom + 1 - baseline below it.
        glyph.xorig = static_cast<float>(pad - left);
        glyph.yorig = static_cast<float>(bottom + 1 - baseline);
    }
    return glyphs;
}

// Adding a font rebuilds the lists of every font, so the same glyphs are compiled again and
// again; rasterising them once per font keeps that to the cost of the GL calls. A few dozen
// fonts at most are kept (a scene could ask for any number of sizes).
const std::vector<Glyph>& CachedGlyphs(const QFont& font, int first, int count) {
    struct Entry {
        QString key;
        std::vector<Glyph> glyphs;
    };
    constexpr size_t kMaxFonts = 32;
    static std::deque<Entry> cache;
    const QString key = font.key() + QStringLiteral("|%1|%2").arg(first).arg(count);
    for (const Entry& entry : cache) {
        if (entry.key == key) {
            return entry.glyphs;
        }
    }
    if (cache.size() >= kMaxFonts) {
        cache.pop_front();
    }
    cache.push_back({key, RasteriseGlyphs(font, first, count)});
    return cache.back().glyphs;
}

}  // namespace

bool CompileGlyphBitmaps(const QFont& font, int first, int count, unsigned listBase) {
    if (count <= 0 || !QOpenGLContext::currentContext()) {
        return false;
    }
    const std::vector<Glyph>& glyphs = CachedGlyphs(font, first, count);

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    // A blank (the space) has no ink but must still move the pen. Mesa leaves a glBitmap
    // without pixels out of a display list altogether, advance included, so a blank is one
    // pixel with its bit clear: it draws nothing and advances like any other glyph.
    static const GLubyte kNoInk = 0;
    for (int i = 0; i < count; ++i) {
        const Glyph& glyph = glyphs[static_cast<size_t>(i)];
        glNewList(listBase + static_cast<unsigned>(i), GL_COMPILE);
        if (glyph.bits.empty()) {
            glBitmap(1, 1, 0.0f, 0.0f, glyph.advance, 0.0f, &kNoInk);
        } else {
            glBitmap(glyph.width, glyph.height, glyph.xorig, glyph.yorig, glyph.advance, 0.0f,
                     glyph.bits.data());
        }
        glEndList();
    }
    glPopClientAttrib();
    return true;
}

}  // namespace platform
