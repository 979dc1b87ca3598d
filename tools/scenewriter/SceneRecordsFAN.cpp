/*
 * Writes "FAN " records. RotateAboutZ sets the per-tick rotation. Tagged flattens the polygons
 * into parallel size, colour and vertex arrays as items 500 to 504, and Legacy writes the same
 * data polygon by polygon after two counts. The override members replace the counts or arrays
 * taken from the polygons, and omitItems drops tagged items by id.
 */
#include "SceneRecordsFAN.h"

#include <algorithm>
#include <cmath>

namespace scenewriter {

void FanRecord::RotateAboutZ(double degrees) {
    // Degrees to radians. The matrix is row-major, so 90 degrees gives about {0, -1, 0, 1, 0, 0,
    // 0, 0, 1}, which takes the x axis to y.
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    stepRotation = {c, -s, 0, s, c, 0, 0, 0, 1};
}

ItemBlock FanRecord::Tagged() const {
    auto wanted = [this](int32_t id) {
        return std::find(omitItems.begin(), omitItems.end(), id) == omitItems.end();
    };
    std::vector<int32_t> sizes;
    std::vector<uint32_t> colors;
    std::vector<float> vertices;
    for (const FanPolygon& polygon : polygons) {
        sizes.push_back(static_cast<int32_t>(polygon.vertices.size()));
        colors.push_back(polygon.color);
        for (const auto& v : polygon.vertices) {
            // Three floats per vertex: two triangles give sizes {3, 3} and eighteen floats in item
            // 504.
            vertices.insert(vertices.end(), v.begin(), v.end());
        }
    }
    ItemBlock items;
    if (wanted(500)) {
        items.Item(500, stepRotation.data(), sizeof(float) * 9);
    }
    if (wanted(501)) {
        items.Item(501, stepTranslation.data(), sizeof(float) * 3);
    }
    if (wanted(502)) {
        items.Array(502, taggedSizes.value_or(sizes));
    }
    if (wanted(503)) {
        items.Array(503, taggedColors.value_or(colors));
    }
    if (wanted(504)) {
        items.Array(504, vertices);
    }
    return items;
}

ByteSink FanRecord::Legacy() const {
    ByteSink fields;
    fields.Raw(stepRotation.data(), sizeof(float) * 9).Raw(stepTranslation.data(), sizeof(float) * 3);
    int32_t total = 0;
    for (const FanPolygon& polygon : polygons) {
        total += static_cast<int32_t>(polygon.vertices.size());
    }
    // The total counts vertices over all polygons: for two triangles the legacy header is 2
    // polygons, 6 vertices.
    fields.I32(legacyPolygonCount.value_or(static_cast<int32_t>(polygons.size())));
    fields.I32(legacyVertexCount.value_or(total));
    for (const FanPolygon& polygon : polygons) {
        // For each polygon: its vertex count, its colour, then x, y, z for each vertex.
        fields.I32(static_cast<int32_t>(polygon.vertices.size())).U32(polygon.color);
        for (const auto& v : polygon.vertices) {
            fields.F32(v[0]).F32(v[1]).F32(v[2]);
        }
    }
    return fields;
}

void FanRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    writer.Object("FAN ", common, Tagged(), Legacy());
}

}  // namespace scenewriter
