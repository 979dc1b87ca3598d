// "FLD " records: a field camera with its bounding box, triad settings, camera and viewport.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "SceneWriter.h"

namespace scenewriter {

struct FieldRecord {
    float bbox[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};  // xmin, xmax, ymin, ymax, zmin, zmax
    int32_t item501 = 0;
    int32_t axisPlacement = 0;
    int32_t axisAutoColor = 0;
    uint32_t axisColor = 0;  // red in the lowest byte
    int32_t items505To508[4] = {0, 0, 0, 0};
    // from x, y, z; to x, y, z; ref x, y, z. Tagged layout: no item 509 when unset; the
    // legacy layout always carries a camera (the default one when unset).
    std::optional<std::array<float, 9>> camera = std::array<float, 9>{0, 0, 1, 0, 0, 0, 0, 1, 0};
    // x0, y0, x1, y1; tagged layout only, no item 510 when unset.
    std::optional<std::array<float, 4>> viewport;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
