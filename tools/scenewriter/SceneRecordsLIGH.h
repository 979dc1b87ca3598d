// "LIGH" records: the eighteen floats of one light.
#pragma once

#include <array>
#include <optional>

#include "SceneWriter.h"

namespace scenewriter {

struct LightRecord {
    float spotCutoff = 180.0f;
    std::array<float, 3> ambient = {0.2f, 0.2f, 0.2f};
    std::array<float, 3> diffuse = {1.0f, 1.0f, 1.0f};
    std::array<float, 3> specular = {1.0f, 1.0f, 1.0f};
    float specularPercent = 20.0f;
    float shininessDivisor = 1.0f;
    // Tagged layout: no item 505 / 506 when unset; the legacy layout writes (0, 0, 0) then.
    std::optional<std::array<float, 3>> position = std::array<float, 3>{0.1f, 0.1f, 3.0f};
    std::optional<std::array<float, 3>> spotDirection = std::array<float, 3>{-0.1f, -0.1f, -3.0f};

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
