// Surface scenes whose pieces the walker merges into the first surface, with index lists that
// run on past what their polygons use (the reader checks only the used indices). Used by the
// walker's and the drawing's tests and as fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Two triangles of equal id, colour (0, 200, 0) and flags (both faces filled, opaque pass),
// one left of the centre (x -0.8 to -0.2, y -0.3 to 0.3), one right of it (x 0.2 to 0.8),
// inside the quantisation box -1..1; either, both or neither with an unused index 0x7fffffff
// after its polygon's three. After the merge the first surface holds vertices 0 to 5 and
// the indices 0 to 5.
struct MergingSurfaceScene {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<MergingSurfaceScene> MergingSurfaceScenes();

// The scenes above named "valid-surface-...", appended to seeds.
void AddSurfaceSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds);
