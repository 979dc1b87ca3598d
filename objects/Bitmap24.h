// A small in-memory 24-bit image with an area-averaging resampler. The toggle button brings
// its picture to a power-of-two size with it before the picture becomes a texture.
//
// Pixels are three bytes in the channel order of the source; rows are stored bottom row
// first, each padded to a multiple of 4 bytes (the row length of a 24-bit DIB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Bitmap24 {
public:
    Bitmap24() = default;

    // Row length in bytes of an image w pixels wide: 3 w + (w mod 4), the smallest multiple
    // of 4 not below 3 w. 0 for w of 0 or less.
    static int64_t Stride(int w);

    // Frees the pixels (the image becomes 0 x 0).
    void Free();
    // Copies bytes 0, 1 and 2 of each 4-byte pixel of src (rows of exactly 4 w bytes, h of
    // them) and drops the fourth. Returns 1; 0 with an empty image when w or h is 0 or less,
    // when srcBytes is shorter than the picture or when its size does not fit in memory.
    int FromPixels32(const unsigned char* src, int64_t srcBytes, int w, int h);
    // Resamples to w2 x h2: each target pixel is the area average of the source pixels it
    // covers, weighted slightly towards its centre, then a light sharpening of the interior.
    // A source or target of width or height 0 or less leaves an empty 0 x 0 image.
    void Resample(int w2, int h2);

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return pixels.empty(); }
    // Byte k (0..2) of pixel (column x, row y counted from the bottom).
    unsigned char At(int x, int y, int k) const {
        return pixels[static_cast<size_t>(y * Stride(width) + 3 * x + k)];
    }
    const std::vector<unsigned char>& Pixels() const { return pixels; }

    int state = -1;  // -1 after construction and after every new image
    int mode = 0;

private:
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
};
