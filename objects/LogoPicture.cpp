#include "LogoPicture.h"

#include <cstdint>
#include <cstring>

namespace logo {

namespace {

// Shapes, in pixel units with the picture's centre at (29.5, 29.5).
constexpr double kCentre = 29.5;
constexpr double kPlanetRadius = 13.0;
// The ring: an ellipse tilted by its own axes, drawn as a band between two ellipses.
constexpr double kRingA = 26.0;  // half width
constexpr double kRingB = 9.0;   // half height
constexpr double kRingBand = 0.16;
// The moon, on the ring towards the upper right.
constexpr double kMoonX = 50.0;
constexpr double kMoonY = 14.0;
constexpr double kMoonRadius = 4.5;

constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kPlanet{24, 40, 96};
constexpr Rgb kPlanetShade{12, 20, 56};
constexpr Rgb kRing{64, 64, 72};
constexpr Rgb kMoon{120, 32, 24};

void PutI32(std::vector<unsigned char>& out, size_t at, int32_t v) {
    std::memcpy(out.data() + at, &v, 4);
}
void PutI16(std::vector<unsigned char>& out, size_t at, int16_t v) {
    std::memcpy(out.data() + at, &v, 2);
}

}  // namespace

Rgb LogoPixel(int x, int y) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    const double mx = x - kMoonX;
    const double my = y - kMoonY;
    if (mx * mx + my * my <= kMoonRadius * kMoonRadius) {
        return kMoon;
    }
    const double ring = (dx * dx) / (kRingA * kRingA) + (dy * dy) / (kRingB * kRingB);
    const bool onRing = ring >= 1.0 - kRingBand && ring <= 1.0 + kRingBand;
    const bool inPlanet = dx * dx + dy * dy <= kPlanetRadius * kPlanetRadius;
    // The ring passes in front of the planet's lower half and behind its upper half.
    if (onRing && (!inPlanet || dy > 0.0)) {
        return kRing;
    }
    if (inPlanet) {
        // The lower right of the planet lies in shadow.
        return dx + dy > 6.0 ? kPlanetShade : kPlanet;
    }
    return kPaper;
}

const std::vector<unsigned char>& LogoBitmapFile() {
    static const std::vector<unsigned char> file = [] {
        const int w = kLogoSize;
        const int h = kLogoSize;
        const int stride = (3 * w + 3) & ~3;
        const int pixelBytes = stride * h;
        std::vector<unsigned char> out(static_cast<size_t>(54 + pixelBytes), 0);
        out[0] = 'B';
        out[1] = 'M';
        PutI32(out, 2, static_cast<int32_t>(out.size()));
        PutI32(out, 10, 54);
        PutI32(out, 14, 40);
        PutI32(out, 18, w);
        PutI32(out, 22, h);
        PutI16(out, 26, 1);
        PutI16(out, 28, 24);
        PutI32(out, 34, pixelBytes);
        PutI32(out, 38, 3780);  // 96 dots per inch
        PutI32(out, 42, 3780);
        for (int row = 0; row < h; ++row) {
            const int y = h - 1 - row;  // the file starts with the bottom row
            unsigned char* p = out.data() + 54 + static_cast<size_t>(row) * stride;
            for (int x = 0; x < w; ++x) {
                const Rgb c = LogoPixel(x, y);
                p[3 * x + 0] = c.b;
                p[3 * x + 1] = c.g;
                p[3 * x + 2] = c.r;
            }
        }
        return out;
    }();
    return file;
}

}  // namespace logo
