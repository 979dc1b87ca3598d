/*
 * Writes "PNT " point markers. The tagged layout always writes the scalars, points, point colours
 * and numbers as items 500 to 507. It then writes the labels as lengths, one joined UTF-16 text
 * and positions (508 to 510), plus the font when given. The legacy layout has no labels or font
 * and writes colours and numbers only under flags 0x80 and 0x40.
 */
#include "SceneRecordsPNT.h"

namespace scenewriter {

void PointMarkerRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    tagged.Value(500, flags)
        .Value(501, color)
        .Value(502, edgeColor)
        .Value(503, textColor)
        .Value(504, markerSize);
    tagged.Array(505, points);
    tagged.Array(506, pointColors);
    tagged.Array(507, numbers);
    std::vector<int32_t> lengths;
    std::u16string text;
    std::vector<Point> positions;
    for (const Label& label : labels) {
        // Lengths are in UTF-16 code units: labels "ab" and "c" give {2, 1} and the text "abc".
        lengths.push_back(static_cast<int32_t>(label.text.size()));
        text += label.text;
        positions.push_back(label.pos);
    }
    tagged.Array(508, labelLengths.value_or(lengths));
    // Two bytes per code unit, with nothing between labels.
    tagged.Item(509, text.data(), text.size() * 2);
    tagged.Array(510, labelPositions.value_or(positions));
    if (!fontFace.empty()) {
        tagged.Item(511, fontFace.data(), fontFace.size() * 2);
    }
    if (fontSize) {
        tagged.Value(512, *fontSize);
    }

    ByteSink legacy;
    legacy.I32(flags).U32(color).U32(edgeColor).U32(textColor).I32(markerSize);
    // countWord replaces only the count; the points written are always the real ones.
    legacy.I32(countWord.value_or(static_cast<int32_t>(points.size()))).Array(points);
    if (flags & 0x80) {
        legacy.Array(pointColors);
    }
    if (flags & 0x40) {
        legacy.Array(numbers);
    }
    writer.Object("PNT ", common, tagged, legacy);
}

}  // namespace scenewriter
