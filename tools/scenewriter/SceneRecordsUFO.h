// "UFO " records: a camera path, one view (from, to, ref) per animation frame.
#pragma once

#include <array>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct CameraPathRecord {
    // Nine floats per view: from x, y, z; to x, y, z; ref x, y, z.
    std::vector<std::array<float, 9>> views;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
