// The surface the benchmarks draw: a wavy sheet of side x side vertices, two triangles per
// cell (2 x (side - 1)^2 triangles; side 708 gives 999,698), lit, both faces filled.
#pragma once

#include <cmath>
#include <cstdint>

#include "SurfaceRecords.h"

namespace bench {

inline scenewriter::PolyRecord MakeWavySheet(int side) {
    scenewriter::PolyRecord rec;
    rec.surfaceFlags = 0xC06;
    rec.color = scenewriter::SurfaceMesh::Rgb(80, 160, 240);
    rec.min[0] = rec.min[1] = -1;
    rec.min[2] = -0.1f;
    rec.range[0] = rec.range[1] = 2;
    rec.range[2] = 0.2f;
    rec.vertices.reserve(static_cast<size_t>(side) * side);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float x = -1 + 2.0f * i / (side - 1);
            const float y = -1 + 2.0f * j / (side - 1);
            const float z = 0.1f * std::sin(6 * x) * std::cos(6 * y);
            const float nx = -0.6f * std::cos(6 * x) * std::cos(6 * y);
            const float ny = 0.6f * std::sin(6 * x) * std::sin(6 * y);
            rec.AddVertex(x, y, z, nx, ny, 1);
        }
    }
    rec.AddGridTriangles(side);
    return rec;
}

}  // namespace bench
