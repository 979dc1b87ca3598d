// "PNT " records: point markers with their colours, numbers and (tagged layout) labels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct PointMarkerRecord {
    using Point = std::array<float, 3>;
    struct Label {
        std::u16string text;
        Point pos = {0.0f, 0.0f, 0.0f};
    };
    int32_t flags = 0;
    uint32_t color = 0;  // red in the lowest byte
    uint32_t edgeColor = 0;
    uint32_t textColor = 0;
    int32_t markerSize = 3;
    std::vector<Point> points;
    std::vector<uint32_t> pointColors;  // legacy layout: written only with flag 0x80
    std::vector<int32_t> numbers;       // legacy layout: written only with flag 0x40
    // Tagged layout only.
    std::vector<Label> labels;
    std::u16string fontFace;  // no item 511 when empty
    std::optional<int32_t> fontSize;
    // Tagged: replace the label lengths (item 508) and positions (item 510) written from
    // labels (hostile fixtures).
    std::optional<std::vector<int32_t>> labelLengths;
    std::optional<std::vector<Point>> labelPositions;
    // Legacy: replaces the point count.
    std::optional<int32_t> countWord;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
