// Record builders for the surface kinds: "POLY" (polygon surface), "POL2" (animated polygon)
// and "TEX " (texture). Each gives its class items for the tagged layout and its fixed
// fields for the legacy layout; hand both to SceneWriter::Object.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

// q such that min + q / 65535 x range is nearest to value (clamped to 0..65535; 0 when
// range is 0).
uint16_t QuantiseCoordinate(float value, float min, float range);
// The two angles of a unit direction: theta = acos(z) over pi, phi = atan2(y, x) + pi over
// 2 pi, each scaled to 0..65535.
void QuantiseNormal(float nx, float ny, float nz, uint16_t& theta, uint16_t& phi);

struct PolyVertex {
    uint16_t x = 0, y = 0, z = 0, theta = 0, phi = 0;
};

// Index width of a surface record's tagged index item.
enum class IndexItem {
    Auto,    // 506 (uint16) when every index fits, else 507 (int32)
    Uint16,  // 506; indices are truncated to 16 bits (hostile fixtures)
    Int32,   // 507
};

// Shared by both surface kinds: colour, quantisation box and the polygon list.
struct SurfaceMesh {
    int32_t surfaceFlags = 0;
    uint32_t color = 0;  // 0x00BBGGRR
    float min[3] = {0, 0, 0};
    float range[3] = {1, 1, 1};
    std::vector<uint8_t> polygonSizes;
    std::vector<int32_t> indices;
    IndexItem indexItem = IndexItem::Auto;

    // Appends one polygon over the given vertex numbers.
    void AddPolygon(std::initializer_list<int32_t> vertexIndices);
    // Appends two triangles, (a, b, d) and (a, d, c), for each cell of a grid of side x side
    // vertices numbered row by row from 0: a and b on one row, c and d above them.
    void AddGridTriangles(int side);
    // Red, green and blue as a colour word.
    static uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
        return r | (g << 8) | (static_cast<uint32_t>(b) << 16);
    }

protected:
    void PutPolygonItems(ItemBlock& items) const;
    // Legacy tail: polygon count, sizes, indices (int32 above 65535 vertices, else uint16).
    void PutLegacyPolygons(ByteSink& fields, size_t vertexCount) const;
};

struct PolyRecord : SurfaceMesh {
    std::vector<PolyVertex> vertices;
    std::vector<std::array<float, 2>> uvs;  // item 508; no legacy counterpart
    std::optional<int32_t> textureFilter;   // item 509; no legacy counterpart

    // Appends a vertex quantised inside min/range, with a unit normal.
    int32_t AddVertex(float x, float y, float z, float nx, float ny, float nz);

    ItemBlock Tagged() const;
    ByteSink Legacy() const;
};

// A triangle of colour (0, 200, 0) and flags 0x6 (both faces filled, opaque pass) from x0 to
// x0 + 0.6 in x and -0.3 to 0.3 in y, at z 0 facing +z, in the quantisation box -1..1. With
// unusedIndex an index 0x7fffffff that no polygon uses follows its three (int32 index item).
// Two of these under one id are surface pieces the walker merges into the first.
PolyRecord MergeableTriangle(float x0, bool unusedIndex);

struct Pol2Vertex {
    uint16_t x = 0, y = 0, z = 0, theta = 0, phi = 0;
    float dx = 0, dy = 0, dz = 0;
};

struct Pol2Record : SurfaceMesh {
    std::vector<Pol2Vertex> vertices;
    int32_t isSigned = 0;
    int32_t bounce = 1;
    int32_t smooth = 1;
    int32_t period = 12;
    std::vector<std::array<float, 2>> uvs;  // item 512; no legacy counterpart

    int32_t AddVertex(float x, float y, float z, float nx, float ny, float nz, float dx, float dy, float dz);

    ItemBlock Tagged() const;
    ByteSink Legacy() const;
};

struct TexRecord {
    int32_t textureSize = 0;
    int32_t mappingMode = 0;
    float uvScale[2] = {1, 1};
    float planeNormal[3] = {0, 0, 0};
    float planeDivisor = 1;
    float rotationDegrees = 0;
    float uvOffset[2] = {0, 0};
    std::vector<uint8_t> pixels;  // RGBA, rows from the bottom
    // Tagged layout only:
    int32_t scrollMode = 0;
    float scrollLimit = 0;
    float scrollVector[3] = {0, 0, 0};
    std::optional<int32_t> textureKey;

    // textureSize n and n x n pixels of one RGBA colour word each (0xAABBGGRR), bottom row first.
    void SetImage(int32_t n, const std::vector<uint32_t>& rgba);

    ItemBlock Tagged() const;
    ByteSink Legacy() const;
};

}  // namespace scenewriter
