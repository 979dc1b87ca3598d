// The program's logo: a 60 x 60 picture of a planet with an orbit ring and a moon, dark on
// white, drawn by code at first use and kept as the bytes of a complete 24-bit BMP file
// (14-byte file header, 40-byte info header, rows bottom first from byte 54). The logo object
// reads it as it would read a bitmap resource.
#pragma once

#include <vector>

namespace logo {

constexpr int kLogoSize = 60;

// Colour of the picture at (x, y), counted from the top-left corner, as R, G, B.
struct Rgb {
    unsigned char r, g, b;
};
Rgb LogoPixel(int x, int y);

// The BMP file of the logo; made once.
const std::vector<unsigned char>& LogoBitmapFile();

}  // namespace logo
