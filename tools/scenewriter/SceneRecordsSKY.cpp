/*
 * Writes "SKY " background quadrilaterals: all vertices as tagged item 500, and in the legacy
 * layout a quadrilateral count followed by that many groups of four vertices.
 */
#include "SceneRecordsSKY.h"

namespace scenewriter {

// Vertex is copied to the file byte for byte, so it must have no padding.
static_assert(sizeof(BackgroundRecord::Vertex) == 16, "a background vertex is 16 bytes in the file");

void BackgroundRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    tagged.Array(500, vertices);

    // Integer division: ten vertices give 2 quadrilaterals, so the legacy block holds eight
    // vertices and drops two.
    const size_t quads = vertices.size() / 4;
    ByteSink legacy;
    legacy.I32(static_cast<int32_t>(quads)).Raw(vertices.data(), quads * 4 * sizeof(Vertex));

    writer.Object("SKY ", common, tagged, legacy);
}

}  // namespace scenewriter
