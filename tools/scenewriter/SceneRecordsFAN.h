// "FAN " records: lit polygons moved by one rigid step (rotation, translation) per tick.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct FanPolygon {
    uint32_t color = 0;  // 0x00BBGGRR
    std::vector<std::array<float, 3>> vertices;
};

struct FanRecord {
    std::array<float, 9> stepRotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
    std::array<float, 3> stepTranslation = {0, 0, 0};
    std::vector<FanPolygon> polygons;
    // Hostile fixtures: tagged items left out; tagged sizes or colours written in place of the
    // polygons' own; legacy counts written in place of the real ones.
    std::vector<int32_t> omitItems;
    std::optional<std::vector<int32_t>> taggedSizes;
    std::optional<std::vector<uint32_t>> taggedColors;
    std::optional<int32_t> legacyPolygonCount;
    std::optional<int32_t> legacyVertexCount;

    // The rotation by degrees about the z axis, as the step rotation.
    void RotateAboutZ(double degrees);

    ItemBlock Tagged() const;
    ByteSink Legacy() const;
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
