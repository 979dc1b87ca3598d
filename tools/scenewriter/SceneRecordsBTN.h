// "BTN " records: a toggle button with its picture, 24 bits a pixel in the layout of a
// bottom-up DIB (rows from the bottom, pixels B, G, R, rows padded to a multiple of 4).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct ButtonRecord {
    int32_t width = 0;
    int32_t height = 0;
    // The rows as the file holds them; normally height x RowLength(width) bytes.
    std::vector<uint8_t> rows;
    // Tagged layout: leave the size item or the pixel item out (hostile fixtures).
    bool writeSize = true;
    bool writeRows = true;

    // Row length in the file: 3 w + (w mod 4).
    static int32_t RowLength(int32_t w);
    // A picture from a colour function of (x, y) counted from the top-left corner; the
    // colour is a word with red in the lowest byte.
    static ButtonRecord Picture(int32_t w, int32_t h, const std::function<uint32_t(int x, int y)>& color);

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
