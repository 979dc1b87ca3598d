/*
 * Builds "BTN " button records. Picture fills bottom-up B, G, R rows from a colour function, with
 * RowLength giving each row's byte length, and Write sends the size and rows as tagged items 500
 * and 501 and as a legacy block.
 */
#include "SceneRecordsBTN.h"

namespace scenewriter {

int32_t ButtonRecord::RowLength(int32_t w) {
    // 3 w + (w mod 4) is congruent to 4 w, so it is always a multiple of 4: w = 5 gives 15 + 1 =
    // 16, w = 2 gives 6 + 2 = 8. Zero or negative widths give 0.
    return w <= 0 ? 0 : 3 * w + (w % 4);
}

ButtonRecord ButtonRecord::Picture(int32_t w, int32_t h, const std::function<uint32_t(int, int)>& color) {
    ButtonRecord record;
    record.width = w;
    record.height = h;
    const int32_t stride = RowLength(w);
    // Zero-filled, so each row's padding bytes stay 0; a zero or negative height gives no rows.
    record.rows.assign(static_cast<size_t>(stride) * (h > 0 ? h : 0), 0);
    for (int32_t row = 0; row < h; ++row) {
        const int y = h - 1 - row;  // the first row in the file is the bottom one
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = color(x, y);
            uint8_t* p = record.rows.data() + static_cast<size_t>(row) * stride + 3 * x;
            // Red sits in the lowest byte of the colour word, so byte 2 goes first to give the
            // file's B, G, R order.
            p[0] = static_cast<uint8_t>((c >> 16) & 0xFF);  // blue
            p[1] = static_cast<uint8_t>((c >> 8) & 0xFF);   // green
            p[2] = static_cast<uint8_t>(c & 0xFF);          // red
        }
    }
    return record;
}

void ButtonRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    // writeSize and writeRows thin only the tagged layout; the legacy block always carries width,
    // height and rows.
    if (writeSize) {
        const int32_t size[2] = {width, height};
        tagged.Item(500, size, sizeof(size));
    }
    if (writeRows) {
        tagged.Array(501, rows);
    }
    ByteSink legacy;
    legacy.I32(width).I32(height).Array(rows);
    writer.Object("BTN ", common, tagged, legacy);
}

}  // namespace scenewriter
