#include <gtest/gtest.h>

#include <vector>

#include "Bitmap24.h"

namespace {

// A w x h image of 4-byte pixels whose channel k is value(x, y, k) (y from the bottom).
template <class F>
std::vector<unsigned char> Pixels32(int w, int h, F value) {
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4, 0xEE);  // fourth byte: noise
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                out[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<unsigned char>(value(x, y, k));
            }
        }
    }
    return out;
}

Bitmap24 Make(int w, int h, const std::vector<unsigned char>& src) {
    Bitmap24 bitmap;
    EXPECT_EQ(bitmap.FromPixels32(src.data(), static_cast<int64_t>(src.size()), w, h), 1);
    return bitmap;
}

}  // namespace

TEST(Bitmap24, StrideIsThreeBytesAPixelPaddedToFour) {
    const struct {
        int w;
        int64_t stride;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {79, 240}, {128, 384}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Bitmap24::Stride(c.w), c.stride) << c.w;
    }
}

TEST(Bitmap24, FromPixels32KeepsChannelOrderAndDropsTheFourthByte) {
    const auto src = Pixels32(3, 2, [](int x, int y, int k) { return 10 * x + 100 * y + k; });
    const Bitmap24 bitmap = Make(3, 2, src);
    EXPECT_EQ(bitmap.Pixels().size(), 2u * 12u + 10u);  // rows of 12 bytes and the spare bytes
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(bitmap.At(x, y, k), 10 * x + 100 * y + k);
            }
        }
    }
}

TEST(Bitmap24, UnusableSourcesGiveNoImage) {
    const std::vector<unsigned char> src(64, 1);
    const struct {
        const char* what;
        int w;
        int h;
        int64_t bytes;
    } cases[] = {
        {"zero width", 0, 4, 64},
        {"negative height", 4, -1, 64},
        {"one byte short", 4, 4, 63},
        {"overflowing size", 0x7fffffff, 0x7fffffff, 64},
        {"larger than memory allows", 1 << 20, 1 << 12, 64},
    };
    for (const auto& c : cases) {
        Bitmap24 bitmap;
        EXPECT_EQ(bitmap.FromPixels32(src.data(), c.bytes, c.w, c.h), 0) << c.what;
        EXPECT_TRUE(bitmap.Empty()) << c.what;
        EXPECT_EQ(bitmap.Width(), 0) << c.what;
    }
}

TEST(Bitmap24, ZeroSizeResampleGivesAnEmptyImage) {
    const auto src = Pixels32(4, 4, [](int, int, int) { return 50; });
    for (const auto& [w2, h2] : std::vector<std::pair<int, int>>{{0, 4}, {4, 0}, {-1, 8}, {0, 0}}) {
        Bitmap24 bitmap = Make(4, 4, src);
        bitmap.Resample(w2, h2);
        EXPECT_TRUE(bitmap.Empty()) << w2 << " x " << h2;
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
    }
    Bitmap24 empty;
    empty.Resample(8, 8);
    EXPECT_TRUE(empty.Empty());
}

// A uniform picture stays uniform whatever the sizes: the weighted average of equal bytes is
// that byte, also where the floating-point sum lands a hair below it.
TEST(Bitmap24, UniformPictureStaysUniform) {
    const struct {
        int w, h, w2, h2;
    } sizes[] = {{79, 56, 128, 64}, {5, 7, 8, 8},     {3, 3, 3, 3},     {10, 10, 4, 4}, {1, 1, 1, 1},
                 {2, 5, 2, 8},      {33, 17, 64, 32}, {100, 3, 128, 4}, {7, 7, 64, 64}};
    for (const auto& s : sizes) {
        for (int value : {1, 77, 128, 200, 254, 255}) {
            const auto src = Pixels32(s.w, s.h, [value](int, int, int) { return value; });
            Bitmap24 bitmap = Make(s.w, s.h, src);
            bitmap.Resample(s.w2, s.h2);
            ASSERT_EQ(bitmap.Width(), s.w2);
            ASSERT_EQ(bitmap.Height(), s.h2);
            int wrong = 0;
            for (int y = 0; y < s.h2; ++y) {
                for (int x = 0; x < s.w2; ++x) {
                    for (int k = 0; k < 3; ++k) {
                        wrong += bitmap.At(x, y, k) != value;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << s.w << "x" << s.h << " -> " << s.w2 << "x" << s.h2 << " value " << value;
        }
    }
}

TEST(Bitmap24, SameSizeKeepsEachPixelThenSharpensTheInterior) {
    // 3 x 3 with the centre at 100: the centre's Laplacian is -400, so it becomes 120; the
    // border is never sharpened.
    const auto spike = Pixels32(3, 3, [](int x, int y, int) { return x == 1 && y == 1 ? 100 : 0; });
    Bitmap24 bitmap = Make(3, 3, spike);
    bitmap.Resample(3, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bitmap.At(x, y, 0), x == 1 && y == 1 ? 120 : 0) << x << "," << y;
        }
    }
    // Two pixels wide: no interior, so the pixels come back as they were.
    const auto pair = Pixels32(2, 4, [](int x, int y, int k) { return 40 * y + 20 * x + k; });
    Bitmap24 narrow = Make(2, 4, pair);
    narrow.Resample(2, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(narrow.At(x, y, 1), 40 * y + 20 * x + 1);
        }
    }
}

TEST(Bitmap24, UpsamplingAveragesNeighboursOnly) {
    // 79 x 56 to 128 x 64: each target pixel lies between at most two source columns and two
    // source rows, so a picture with a step between two halves keeps the step's values and
    // makes no values outside them (before the sharpening, which the border rows show).
    const auto src = Pixels32(79, 56, [](int x, int, int) { return x < 40 ? 60 : 180; });
    Bitmap24 bitmap = Make(79, 56, src);
    bitmap.Resample(128, 64);
    EXPECT_EQ(bitmap.Pixels().size(), 64u * 384u);
    EXPECT_EQ(bitmap.At(0, 0, 0), 60);
    EXPECT_EQ(bitmap.At(127, 0, 0), 180);
    for (int x = 0; x < 128; ++x) {
        const int v = bitmap.At(x, 0, 2);  // bottom row: not sharpened
        EXPECT_GE(v, 60) << x;
        EXPECT_LE(v, 180) << x;
        if (x > 0) {
            EXPECT_GE(v, bitmap.At(x - 1, 0, 2)) << x;  // monotone across the step
        }
    }
}
