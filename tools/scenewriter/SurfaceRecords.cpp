/*
 * Builds the payloads of the POLY, POL2 and TEX records in both layouts. Vertex positions are
 * quantised to 16 bits inside each record's min/range box, and normals are reduced to two 16-bit
 * angles. So set min and range before calling AddVertex: it quantises against the box as it stands
 * at that moment. SurfaceMesh holds the polygon list shared by both surface kinds and chooses the
 * width of its index item. Each record's Tagged and Legacy results are meant to go to
 * SceneWriter::Object together.
 */
#include "SurfaceRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace scenewriter {

namespace {

constexpr double kPi = 3.14159265358979323846;

// std::round rounds halves away from zero, and the result is then clamped into range. Example:
// 70000 becomes 65535 and -3 becomes 0.
uint16_t ToU16(double scaled) {
    const double q = std::round(scaled);
    return static_cast<uint16_t>(std::clamp(q, 0.0, 65535.0));
}

// The texture items nothing reads (503 to 506, 509 to 511, 513 to 517) are written as zeros.
void PutZeros(ByteSink& sink, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        sink.U8(0);
    }
}

}  // namespace

uint16_t QuantiseCoordinate(float value, float min, float range) {
    // A zero-width axis has nothing to divide by, so every value on it maps to 0.
    if (range == 0.0f) {
        return 0;
    }
    // Example: min -1, range 2, value 0 gives 1 / 2 × 65535 = 32767.5, which rounds to 32768.
    return ToU16((static_cast<double>(value) - min) / range * 65535.0);
}

void QuantiseNormal(float nx, float ny, float nz, uint16_t& theta, uint16_t& phi) {
    const double length = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
    // A zero-length normal counts as +z. The clamp below keeps rounding from pushing z past ±1
    // before acos.
    const double z = length > 0 ? nz / length : 1.0;
    theta = ToU16(std::acos(std::clamp(z, -1.0, 1.0)) / kPi * 65535.0);
    // Example: the normal (0, 0, 1) gives theta 0 and phi from atan2(0, 0) = 0, so pi / 2pi ×
    // 65535 rounds to 32768.
    phi = ToU16((std::atan2(double(ny), double(nx)) + kPi) / (2.0 * kPi) * 65535.0);
}

void SurfaceMesh::AddPolygon(std::initializer_list<int32_t> vertexIndices) {
    // Each polygon's vertex count is stored in one byte.
    polygonSizes.push_back(static_cast<uint8_t>(vertexIndices.size()));
    indices.insert(indices.end(), vertexIndices.begin(), vertexIndices.end());
}

void SurfaceMesh::AddGridTriangles(int side) {
    if (side < 2) {
        return;
    }
    // Indices start from vertex 0, whatever vertices the record already holds. Example: side 3
    // gives 4 cells, 8 triangles and 24 indices; cell (0, 0) has a = 0, b = 1, c = 3, d = 4,
    // giving (0, 1, 4) and (0, 4, 3).
    const size_t cells = static_cast<size_t>(side - 1) * static_cast<size_t>(side - 1);
    polygonSizes.insert(polygonSizes.end(), 2 * cells, 3);
    indices.reserve(indices.size() + 6 * cells);
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int32_t a = j * side + i, b = a + 1, c = a + side, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
}

void SurfaceMesh::PutPolygonItems(ItemBlock& items) const {
    items.Array(505, polygonSizes);
    bool wide = indexItem == IndexItem::Int32;
    if (indexItem == IndexItem::Auto) {
        // Example: under Auto, an index of 70000 or -1 switches to item 507. Under Uint16, wide
        // stays false and the copy below keeps only the low 16 bits.
        wide = std::any_of(indices.begin(), indices.end(), [](int32_t i) { return i < 0 || i > 65535; });
    }
    if (wide) {
        items.Array(507, indices);
    } else {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        items.Array(506, narrow);
    }
}

void SurfaceMesh::PutLegacyPolygons(ByteSink& fields, size_t vertexCount) const {
    fields.I32(static_cast<int32_t>(polygonSizes.size())).Array(polygonSizes);
    // The width here follows the vertex count, not the index values; at 65535 vertices or fewer
    // each index is cut to 16 bits.
    if (vertexCount > 65535) {
        fields.Array(indices);
    } else {
        for (int32_t i : indices) {
            fields.U16(static_cast<uint16_t>(i));
        }
    }
}

int32_t PolyRecord::AddVertex(float x, float y, float z, float nx, float ny, float nz) {
    PolyVertex v;
    v.x = QuantiseCoordinate(x, min[0], range[0]);
    v.y = QuantiseCoordinate(y, min[1], range[1]);
    v.z = QuantiseCoordinate(z, min[2], range[2]);
    QuantiseNormal(nx, ny, nz, v.theta, v.phi);
    vertices.push_back(v);
    // The returned number is the index to pass to AddPolygon.
    return static_cast<int32_t>(vertices.size() - 1);
}

ItemBlock PolyRecord::Tagged() const {
    ItemBlock items;
    items.Value(500, surfaceFlags).Value(501, color);
    items.Item(502, min, sizeof(min)).Item(503, range, sizeof(range));
    ByteSink coords;
    for (const PolyVertex& v : vertices) {
        // Each vertex takes 10 bytes in item 504.
        coords.U16(v.x).U16(v.y).U16(v.z).U16(v.theta).U16(v.phi);
    }
    items.Bytes(504, coords);
    PutPolygonItems(items);
    if (!uvs.empty()) {
        items.Array(508, uvs);
    }
    if (textureFilter) {
        items.Value(509, *textureFilter);
    }
    return items;
}

ByteSink PolyRecord::Legacy() const {
    ByteSink fields;
    fields.I32(surfaceFlags).U32(color).I32(static_cast<int32_t>(vertices.size()));
    fields.Raw(min, sizeof(min)).Raw(range, sizeof(range));
    for (const PolyVertex& v : vertices) {
        fields.U16(v.x).U16(v.y).U16(v.z).U16(v.theta).U16(v.phi);
    }
    PutLegacyPolygons(fields, vertices.size());
    return fields;
}

PolyRecord MergeableTriangle(float x0, bool unusedIndex) {
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(0, 200, 0);
    for (int axis = 0; axis < 3; ++axis) {
        rec.min[axis] = -1.0f;
        rec.range[axis] = 2.0f;
    }
    const int32_t a = rec.AddVertex(x0, -0.3f, 0, 0, 0, 1);
    const int32_t b = rec.AddVertex(x0 + 0.6f, -0.3f, 0, 0, 0, 1);
    const int32_t c = rec.AddVertex(x0 + 0.3f, 0.3f, 0, 0, 0, 1);
    rec.AddPolygon({a, b, c});
    if (unusedIndex) {
        // This index has no polygon size entry, so no polygon covers it.
        rec.indices.push_back(INT_MAX);
        rec.indexItem = IndexItem::Int32;  // 0x7fffffff does not fit the 16-bit item
    }
    return rec;
}

int32_t Pol2Record::AddVertex(float x, float y, float z, float nx, float ny, float nz, float dx, float dy,
                              float dz) {
    Pol2Vertex v;
    v.x = QuantiseCoordinate(x, min[0], range[0]);
    v.y = QuantiseCoordinate(y, min[1], range[1]);
    v.z = QuantiseCoordinate(z, min[2], range[2]);
    QuantiseNormal(nx, ny, nz, v.theta, v.phi);
    v.dx = dx;
    v.dy = dy;
    v.dz = dz;
    vertices.push_back(v);
    return static_cast<int32_t>(vertices.size() - 1);
}

ItemBlock Pol2Record::Tagged() const {
    ItemBlock items;
    items.Value(500, surfaceFlags).Value(501, color);
    items.Item(502, min, sizeof(min)).Item(503, range, sizeof(range));
    ByteSink coords;
    for (const Pol2Vertex& v : vertices) {
        // Each vertex takes 24 bytes in item 504: five angles and coordinates, two zero bytes,
        // then three floats.
        coords.U16(v.x).U16(v.y).U16(v.z).U16(v.theta).U16(v.phi).U16(0).F32(v.dx).F32(v.dy).F32(v.dz);
    }
    items.Bytes(504, coords);
    PutPolygonItems(items);
    // Items 508 to 511 are always written, even at their default values.
    items.Value(508, isSigned).Value(509, bounce).Value(510, smooth).Value(511, period);
    if (!uvs.empty()) {
        items.Array(512, uvs);
    }
    return items;
}

ByteSink Pol2Record::Legacy() const {
    ByteSink fields;
    fields.I32(surfaceFlags).U32(color).I32(static_cast<int32_t>(vertices.size()));
    fields.I32(isSigned).I32(bounce).I32(smooth).I32(period);
    fields.Raw(min, sizeof(min)).Raw(range, sizeof(range));
    for (const Pol2Vertex& v : vertices) {
        // The legacy vertex order differs from the tagged one: displacement comes before the
        // angles, with no padding, for 22 bytes per vertex.
        fields.U16(v.x).U16(v.y).U16(v.z).F32(v.dx).F32(v.dy).F32(v.dz).U16(v.theta).U16(v.phi);
    }
    PutLegacyPolygons(fields, vertices.size());
    return fields;
}

void TexRecord::SetImage(int32_t n, const std::vector<uint32_t>& rgba) {
    textureSize = n;
    pixels.clear();
    for (uint32_t word : rgba) {
        for (int shift = 0; shift < 32; shift += 8) {
            // Bytes go low byte first, so 0xAABBGGRR comes out as R, G, B, A. n is not checked
            // against the number of words.
            pixels.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
}

ItemBlock TexRecord::Tagged() const {
    ItemBlock items;
    items.Value(500, textureSize).Value(501, mappingMode).Item(502, uvScale, sizeof(uvScale));
    items.Item(507, planeNormal, sizeof(planeNormal)).Value(508, planeDivisor).Value(512, rotationDegrees);
    items.Item(518, uvOffset, sizeof(uvOffset)).Array(519, pixels);
    items.Value(520, scrollMode).Value(521, scrollLimit).Item(522, scrollVector, sizeof(scrollVector));
    if (textureKey) {
        items.Value(523, *textureKey);
    }
    // The key item is written only when a key is set.
    return items;
}

ByteSink TexRecord::Legacy() const {
    ByteSink fields;
    fields.I32(textureSize).I32(mappingMode).Raw(uvScale, sizeof(uvScale));
    // The zero runs hold the fixed offsets of the fields that follow. The scroll fields and the
    // key have no legacy place.
    PutZeros(fields, 12 + 12 + 4 + 4);  // items 503 to 506
    fields.Raw(planeNormal, sizeof(planeNormal)).F32(planeDivisor);
    PutZeros(fields, 12 + 4 + 4);  // items 509 to 511
    fields.F32(rotationDegrees);
    PutZeros(fields, 5 * 8);  // items 513 to 517
    fields.Raw(uvOffset, sizeof(uvOffset)).Array(pixels);
    return fields;
}

}  // namespace scenewriter
