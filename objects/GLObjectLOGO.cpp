/*
 * Builds the logo's two planes once, in the constructor, from the program's own 24-bit BMP bytes,
 * and picks which plane carries the picture by the owner's background brightness. On a bright
 * background the alpha plane holds coverage and the colour plane stays zero. On a dark one the
 * colour plane holds inverted colours and the alpha plane stays zero. Draw then blends both planes
 * at the viewport's top-right corner in the transparent pass, so only the filled plane has an
 * effect.
 */
#include "GLObjectLOGO.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>

#include "LogoPicture.h"

namespace {

// The largest logo taken from a bitmap, on a side; the program's own is 60.
constexpr int32_t kMaxLogoSide = 4096;

// Copies the four bytes in host byte order, which works at any alignment of the buffer.
int32_t ReadI32(const unsigned char* at) {
    int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

}  // namespace

CGLObjectLOGO::CGLObjectLOGO(IChildView* ownerView) : CGLObject(L"LOGO", ownerView) {
    const std::vector<unsigned char>& bmp = logo::LogoBitmapFile();
    // Brightness is sampled once here; a null owner counts as dark, and later background changes
    // do not rebuild the planes.
    BuildPlanes(bmp.data(), bmp.size(), ownerView && ownerView->GetBrightBackground() != 0);
}

void CGLObjectLOGO::BuildPlanes(const unsigned char* bmp, size_t bytes, bool bright) {
    // Resetting first means every early return below leaves a size of 0 and empty planes, which
    // Draw treats as nothing to draw.
    logoWidth = 0;
    logoHeight = 0;
    alphaPlane.clear();
    colorPlane.clear();
    // Rows are read from byte 54, just past the 14-byte file header and the 40-byte info header.
    constexpr size_t kRowsStart = 54;
    if (!bmp || bytes < kRowsStart) {
        return;
    }
    const int32_t w = ReadI32(bmp + 18);
    const int32_t h = ReadI32(bmp + 22);
    int16_t bits = 0;
    std::memcpy(&bits, bmp + 28, 2);
    // A negative height, which would mean top-down rows, is rejected along with any depth other
    // than 24 bits.
    if (w <= 0 || h <= 0 || w > kMaxLogoSide || h > kMaxLogoSide || bits != 24) {
        return;
    }
    // Each BMP row is padded to a multiple of 4 bytes: width 60 gives 180 bytes, width 5 gives 15
    // rounded up to 16.
    const size_t stride = (3 * static_cast<size_t>(w) + 3) & ~static_cast<size_t>(3);
    // With both sides capped at 4096 the product stays far below overflow, so this compares the
    // real size of the rows.
    if (stride * static_cast<size_t>(h) > bytes - kRowsStart) {
        return;
    }
    logoWidth = w;
    logoHeight = h;
    alphaPlane.assign(static_cast<size_t>(w) * h, 0);
    colorPlane.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int32_t row = 0; row < h; ++row) {
        const unsigned char* in = bmp + kRowsStart + row * stride;
        for (int32_t col = 0; col < w; ++col) {
            const int B = in[3 * col + 0];
            const int G = in[3 * col + 1];
            const int R = in[3 * col + 2];
            const size_t at = static_cast<size_t>(row) * w + col;
            unsigned char* colour = colorPlane.data() + at * 4;
            if (bright) {
                // Luminance weighted 1:4:2 for blue, green and red, inverted: white (255,255,255)
                // gives alpha 0 and black gives 255, so darker pixels darken the background more.
                alphaPlane[at] = static_cast<unsigned char>(255 - (B + 4 * G + 2 * R) / 7);
            } else {
                // The fourth byte of each colour stays 0, and rows keep the BMP's bottom-first
                // order, which matches glDrawPixels.
                colour[0] = static_cast<unsigned char>(255 - R);
                colour[1] = static_cast<unsigned char>(255 - G);
                colour[2] = static_cast<unsigned char>(255 - B);
            }
        }
    }
}

void CGLObjectLOGO::ReadData(int64& offset, const FileImage& image, int) {
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
    } else {
        offset -= 4;
        ItemReader noClassItems;
        ReadTaggedRecord(offset, image, noClassItems);
    }
    // Whatever layer the record gave, the logo is drawn in the foreground.
    layer = kLayerForeground;
}

void CGLObjectLOGO::Draw(POINT, const ViewportRecord*, int transparentPass) {
    // Dark mode also passes this test, because its alpha plane is allocated, only zero-filled.
    if (!transparentPass || !owner || alphaPlane.empty()) {
        return;
    }
    const ViewportRecord vp = owner->GetViewport();
    const int halfW = (vp.right - vp.left) / 2;
    const int halfH = (vp.top - vp.bottom) / 2;
    if (halfW <= 0 || halfH <= 0) {
        return;  // the corner position divides by the half size
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The raster position is in normalised device coordinates after the identity matrices: a
    // viewport 800 wide gives halfW 400, and a logo 60 wide starts at x = 1 - 60/400 = 0.85, which
    // is 60 pixels from the right edge.
    glRasterPos3f(1.0f - static_cast<float>(logoWidth) / static_cast<float>(halfW),
                  1.0f - static_cast<float>(logoHeight) / static_cast<float>(halfH), 0.0f);
    glEnable(GL_BLEND);
    // Alpha rows are logoWidth bytes with no padding, so unpacking must not assume 4-byte row
    // alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // GL_ALPHA pixels have zero colour, so this step only scales the background by one minus the
    // coverage.
    glDrawPixels(logoWidth, logoHeight, GL_ALPHA, GL_UNSIGNED_BYTE, alphaPlane.data());
    // Additive blending lets the inverted colours brighten a dark background; zero colour bytes
    // add nothing.
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawPixels(logoWidth, logoHeight, GL_RGBA, GL_UNSIGNED_BYTE, colorPlane.data());
    glDisable(GL_BLEND);
    // Only the projection matrix was pushed, so only it is popped; the modelview is left as the
    // identity.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
