// "SKY " records: background quadrilaterals, four vertices each with a colour.
#pragma once

#include <cstdint>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct BackgroundRecord {
    struct Vertex {
        float x, y, z;
        uint32_t color;  // red in the lowest byte
    };
    // Four per quadrilateral. The legacy layout stores a quadrilateral count, so a remainder
    // of one to three vertices is written only in the tagged layout.
    std::vector<Vertex> vertices;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
