// Surface scenes whose pieces the walker merges into the first surface, with index lists that
// run on past what their polygons use (the reader checks only the used indices). Used by the
// walker's and the drawing's tests and as fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SurfaceRecords.h"

// Two triangles of equal id, colour (0, 200, 0) and flags (both faces filled, opaque pass),
// one left of the centre (x -0.8 to -0.2, y -0.3 to 0.3), one right of it (x 0.2 to 0.8),
// inside the quantisation box -1..1; either, both or neither with an unused index 0x7fffffff
// after its polygon's three. After the merge the first surface holds vertices 0 to 5 and
// the indices 0 to 5.
struct SurfaceScene {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<SurfaceScene> MergingSurfaceScenes();

// A copy of mesh's polygons with polygons of fewer than three vertices put before the first,
// between every two and after the last, their sizes taken in turn from degenerateSizes (each
// 0, 1 or 2) and their vertices in turn from 0 .. vertexCount - 1. All of them draw nothing.
template <class Mesh>
Mesh WithDegeneratePolygons(Mesh mesh, int vertexCount, const std::vector<int>& degenerateSizes);

// Scenes of polygons with fewer than three vertices among valid ones: a surface and an
// animated surface in both layouts and both index widths, and two pieces that merge. Named
// "valid-...", or "hostile-..." for those whose short polygons break the record (an index
// outside the vertices, indices that run out), which the reader refuses as for any polygon.
std::vector<SurfaceScene> DegeneratePolygonScenes();

// The scenes above named "valid-surface-...", and DegeneratePolygonScenes(), appended to seeds.
void AddSurfaceSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds);

template <class Mesh>
Mesh WithDegeneratePolygons(Mesh mesh, int vertexCount, const std::vector<int>& degenerateSizes) {
    const std::vector<uint8_t> sizes = mesh.polygonSizes;
    const std::vector<int32_t> indices = mesh.indices;
    mesh.polygonSizes.clear();
    mesh.indices.clear();
    size_t turn = 0;
    int32_t vertex = 0;
    auto addDegenerate = [&] {
        const int size = degenerateSizes[turn++ % degenerateSizes.size()];
        mesh.polygonSizes.push_back(static_cast<uint8_t>(size));
        for (int i = 0; i < size; ++i) {
            mesh.indices.push_back(vertex);
            vertex = (vertex + 1) % vertexCount;
        }
    };
    size_t at = 0;
    for (uint8_t size : sizes) {
        addDegenerate();
        mesh.polygonSizes.push_back(size);
        mesh.indices.insert(mesh.indices.end(), indices.begin() + static_cast<std::ptrdiff_t>(at),
                            indices.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    addDegenerate();
    // Indices past the polygons' ones stay behind them.
    mesh.indices.insert(mesh.indices.end(), indices.begin() + static_cast<std::ptrdiff_t>(at), indices.end());
    return mesh;
}
