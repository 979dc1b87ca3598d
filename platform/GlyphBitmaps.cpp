#include "GlyphBitmaps.h"

#include <GL/gl.h>

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace platform {

bool CompileGlyphBitmaps(const QFont& font, int first, int count, unsigned listBase) {
    if (count <= 0 || !QOpenGLContext::currentContext()) {
        return false;
    }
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

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);

    std::vector<GLubyte> bits;
    for (int i = 0; i < count; ++i) {
        const char32_t code = static_cast<char32_t>(first + i);
        const QString glyph = QString::fromUcs4(&code, 1);
        const bool visible = glyph.size() > 0 && glyph.at(0).isPrint();
        const float advance = visible ? static_cast<float>(metrics.horizontalAdvance(glyph)) : 0.0f;

        int left = width, right = -1, top = height, bottom = -1;
        if (visible) {
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.setFont(mono);
            painter.setPen(Qt::white);
            painter.drawText(pad, baseline, glyph);
            painter.end();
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
        }

        glNewList(listBase + static_cast<unsigned>(i), GL_COMPILE);
        if (right < 0) {
            glBitmap(0, 0, 0.0f, 0.0f, advance, 0.0f, nullptr);
        } else {
            const int w = right - left + 1;
            const int h = bottom - top + 1;
            const int rowBytes = (w + 7) / 8;
            bits.assign(static_cast<size_t>(rowBytes) * h, 0);
            // glBitmap rows run bottom to top, most significant bit first.
            for (int r = 0; r < h; ++r) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(bottom - r));
                GLubyte* out = bits.data() + static_cast<size_t>(r) * rowBytes;
                for (int c = 0; c < w; ++c) {
                    if (qRed(row[left + c]) > 127) {
                        out[c / 8] |= static_cast<GLubyte>(0x80u >> (c % 8));
                    }
                }
            }
            // Image row baseline - 1 is the first row above the baseline: it lands on the pixel
            // row of the raster position, so the bottom row lies bottom + 1 - baseline below it.
            glBitmap(w, h, static_cast<float>(pad - left), static_cast<float>(bottom + 1 - baseline), advance,
                     0.0f, bits.data());
        }
        glEndList();
    }
    glPopClientAttrib();
    return true;
}

}  // namespace platform
