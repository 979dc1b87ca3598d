// "ENV " records: the scene-wide display settings. In the tagged layout every unset value is
// an absent item; the legacy layout always carries its fields (the defaults below when unset)
// and has no gradient fields.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "SceneWriter.h"

namespace scenewriter {

struct EnvironmentRecord {
    int32_t date = 20120727;  // legacy layout only (yyyymmdd)
    std::optional<int32_t> aspectMode = 2;
    std::optional<int32_t> perspective = 1;
    std::optional<float> halfSize = 0.68f;
    std::optional<std::pair<int32_t, int32_t>> windowSize = std::pair<int32_t, int32_t>{715, 507};
    std::optional<int32_t> brightBackground = 0;
    std::optional<int32_t> gradient = 0;          // tagged only
    std::optional<uint32_t> backgroundColor = 0;  // red in the lowest byte
    std::optional<uint32_t> gradientTopColor;     // tagged only
    std::optional<uint32_t> gradientBottomColor;  // tagged only
    std::optional<int32_t> labelDeclutter = 10;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
