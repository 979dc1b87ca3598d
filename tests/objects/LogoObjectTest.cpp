/*
 * Builds LOGO objects from written records and from raw bitmaps, and checks what they hold. A LOGO
 * record of either layout is read to its end and always lands in the foreground layer. The
 * built-in picture is a 60 by 60 bitmap whose planes are stored bottom row first. BuildPlanes
 * turns a 24-bit BMP into an inverted colour plane for dark backgrounds, or a black colour plane
 * with a coverage plane for bright ones, and leaves both planes empty for files it cannot use. The
 * local Bmp helper writes the small test bitmaps these cases need.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CameraObjectsSupport.h"
#include "GLObjectLOGO.h"
#include "LogoPicture.h"
#include "SceneRecordsLOGO.h"

using fieldtest::WrittenScene;
using scenewriter::CommonFields;
using scenewriter::LogoRecord;
using scenewriter::SceneWriter;

namespace {

// A 24-bit BMP file of w x h pixels from a colour function (R, G, B) of (x, y from the top).
std::vector<unsigned char> Bmp(int w, int h, const std::vector<logo::Rgb>& topDown) {
    // Row bytes are rounded up to a multiple of four, e.g. w = 2: (6 + 3) & ~3 = 8, so six pixel
    // bytes and two padding bytes a row.
    const int stride = (3 * w + 3) & ~3;
    // A 54-byte header, then the rows; the buffer starts zeroed, so every header field not written
    // below stays zero.
    std::vector<unsigned char> out(54 + static_cast<size_t>(stride) * h, 0);
    out[0] = 'B';
    out[1] = 'M';
    // Width goes at byte 18 and height at byte 22; a positive height means rows are stored bottom
    // first, which the loop below follows.
    const int32_t words[] = {w, h};
    std::memcpy(out.data() + 18, &words[0], 4);
    std::memcpy(out.data() + 22, &words[1], 4);
    // Byte 28 holds the bit count, which the unusable-bitmap cases overwrite to get a 32-bit file.
    const int16_t planes = 1, bits = 24;
    std::memcpy(out.data() + 26, &planes, 2);
    std::memcpy(out.data() + 28, &bits, 2);
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            // File row 0 is the bottom of the picture, so it takes picture row h - 1; for h = 2,
            // file row 0 reads topDown[2] and topDown[3].
            const logo::Rgb c = topDown[static_cast<size_t>((h - 1 - row) * w + x)];
            unsigned char* p = out.data() + 54 + row * stride + 3 * x;
            // Each pixel is stored blue, green, red.
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    return out;
}

}  // namespace

TEST(LogoObject, AlwaysInTheForegroundWhateverTheRecordSays) {
    // Each of the legacy and tagged layouts, with every layer value the record could carry.
    for (int version : {0, 2}) {
        for (int32_t layer : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(version) + " layer " + std::to_string(layer));
            CommonFields common;
            common.id = 9;
            common.layer = layer;
            SceneWriter writer(version);
            LogoRecord().Write(writer, common);
            FakeChildView view;
            view.header.version = version;
            CGLObjectLOGO logoObject(&view);
            const WrittenScene scene(writer);
            int length = 0;
            // ReadFirst must return the offset just past the LOGO payload, so the whole payload is
            // consumed.
            const int64 payload = scene.FindPayload("LOGO", length);
            EXPECT_EQ(scene.ReadFirst(logoObject, "LOGO"), payload + length);
            EXPECT_EQ(logoObject.id, 9);
            // The record's layer is ignored: 0, 1 and 2 all give the foreground.
            EXPECT_EQ(logoObject.layer, kLayerForeground);
        }
    }
}

TEST(LogoObject, OwnPictureIsA60By60Bitmap) {
    const std::vector<unsigned char>& file = logo::LogoBitmapFile();
    // 60 rows of 180 bytes; 180 is already a multiple of four, so there is no padding.
    ASSERT_EQ(file.size(), 54u + 180u * 60u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    FakeChildView view;
    CGLObjectLOGO logoObject(&view);
    EXPECT_EQ(logoObject.logoWidth, 60);
    EXPECT_EQ(logoObject.logoHeight, 60);
    // The planes hold the picture bottom row first: plane row 0 is picture row 59.
    const logo::Rgb corner = logo::LogoPixel(0, 59);
    // Four bytes per plane pixel; plane pixel 0 is the picture's bottom-left corner, holding its
    // inverted colour.
    EXPECT_EQ(logoObject.colorPlane[0], 255 - corner.r);
    const logo::Rgb moon = logo::LogoPixel(50, 14);
    // Picture row 14 is plane row 59 - 14 = 45, so the moon pixel starts at (45 * 60 + 50) * 4 =
    // 11000.
    const size_t at = (static_cast<size_t>(59 - 14) * 60 + 50) * 4;
    EXPECT_EQ(logoObject.colorPlane[at + 0], 255 - moon.r);
    EXPECT_EQ(logoObject.colorPlane[at + 1], 255 - moon.g);
    EXPECT_EQ(logoObject.colorPlane[at + 2], 255 - moon.b);
}

TEST(LogoObject, PlanesForDarkAndBrightBackgrounds) {
    // Top row: white, black; bottom row: a colour and mid grey.
    const std::vector<logo::Rgb> pixels = {{255, 255, 255}, {0, 0, 0}, {90, 150, 30}, {128, 128, 128}};
    const std::vector<unsigned char> file = Bmp(2, 2, pixels);
    struct Case {
        int pixel;     // index into pixels
        size_t plane;  // the same pixel in the planes (rows bottom first)
    };
    // In the 2 by 2 file the top row is plane row 1, so pixels 0 and 1 sit at planes 2 and 3 and
    // the bottom pixels at 0 and 1.
    const Case where[] = {{0, 2}, {1, 3}, {2, 0}, {3, 1}};
    // No view is needed when BuildPlanes is called directly.
    CGLObjectLOGO dark(nullptr);
    dark.BuildPlanes(file.data(), file.size(), false);
    CGLObjectLOGO bright(nullptr);
    bright.BuildPlanes(file.data(), file.size(), true);
    for (const Case& c : where) {
        const logo::Rgb p = pixels[static_cast<size_t>(c.pixel)];
        SCOPED_TRACE(c.pixel);
        // Dark: inverted colour added, no darkening. White adds nothing, black adds white.
        EXPECT_EQ(dark.alphaPlane[c.plane], 0);
        EXPECT_EQ(dark.colorPlane[c.plane * 4 + 0], 255 - p.r);
        EXPECT_EQ(dark.colorPlane[c.plane * 4 + 1], 255 - p.g);
        EXPECT_EQ(dark.colorPlane[c.plane * 4 + 2], 255 - p.b);
        // Bright: black colour, coverage 255 - (B + 4 G + 2 R) / 7.
        EXPECT_EQ(bright.alphaPlane[c.plane], 255 - (p.b + 4 * p.g + 2 * p.r) / 7);
        EXPECT_EQ(bright.colorPlane[c.plane * 4 + 0], 0);
    }
    // White: (255 + 1020 + 510) / 7 = 255, leaving coverage 0.
    EXPECT_EQ(bright.alphaPlane[2], 0);    // white: 255 - 1785 / 7
    EXPECT_EQ(bright.alphaPlane[3], 255);  // black
}

TEST(LogoObject, UnusableBitmapsGiveNoPlanes) {
    // Every pixel is the same, so only the spoiled header or length decides each case.
    const std::vector<logo::Rgb> pixels(4, logo::Rgb{1, 2, 3});
    const std::vector<unsigned char> good = Bmp(2, 2, pixels);
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> spoil;
    };
    const Case cases[] = {
        {"shorter than the header", [](std::vector<unsigned char>& f) { f.resize(40); }},
        {"rows one byte short", [](std::vector<unsigned char>& f) { f.pop_back(); }},
        {"zero width", [](std::vector<unsigned char>& f) { std::memset(f.data() + 18, 0, 4); }},
        {"negative height", [](std::vector<unsigned char>& f) { std::memset(f.data() + 22, 0xFF, 4); }},
        {"huge width", [](std::vector<unsigned char>& f) { std::memset(f.data() + 18, 0x7F, 4); }},
        {"32 bits a pixel", [](std::vector<unsigned char>& f) { f[28] = 32; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy of the good file.
        std::vector<unsigned char> file = good;
        c.spoil(file);
        CGLObjectLOGO logoObject(nullptr);
        logoObject.BuildPlanes(file.data(), file.size(), false);
        // A refused file leaves both planes empty and the width at 0, not partly built.
        EXPECT_TRUE(logoObject.alphaPlane.empty()) << c.what;
        EXPECT_TRUE(logoObject.colorPlane.empty()) << c.what;
        EXPECT_EQ(logoObject.logoWidth, 0) << c.what;
    }
}
