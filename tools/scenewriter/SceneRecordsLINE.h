// "LINE" (lines and arrows) and "LIN2" (oscillating vectors) records: segments between
// quantised points, each point with a unit direction and, for "LIN2", a displacement.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SceneWriter.h"
#include "SurfaceRecords.h"

namespace scenewriter {

struct LinePoint {
    uint16_t x = 0, y = 0, z = 0, theta = 0, phi = 0;
    float dx = 0, dy = 0, dz = 0;  // "LIN2" only
};

struct LineRecord {
    bool oscillating = false;  // "LIN2" layouts instead of "LINE"
    uint32_t flags = 0x3;      // both facings
    int32_t mode = 0;
    float headWidth = 1;
    float headLength = 1;
    float lineWidth = 1;
    uint32_t color = 0;  // 0x00BBGGRR
    float min[3] = {0, 0, 0};
    float range[3] = {1, 1, 1};
    std::vector<LinePoint> points;
    std::vector<uint8_t> counts;   // indices per segment
    std::vector<int32_t> indices;  // point indices
    IndexItem indexItem = IndexItem::Auto;
    // "LIN2" oscillation.
    int32_t isSigned = 0;
    int32_t bounce = 1;
    int32_t smooth = 1;
    int32_t period = 12;
    // Hostile fixtures: tagged class items left out, and legacy counts written in place of the
    // real ones.
    std::vector<int32_t> omitItems;
    std::optional<int32_t> legacyPointCount;
    std::optional<int32_t> legacySegmentCount;

    // Appends a point quantised inside min/range with a unit direction; returns its index.
    int32_t AddPoint(float x, float y, float z, float nx, float ny, float nz, float dx = 0, float dy = 0,
                     float dz = 0);
    // Appends a segment from point a to point b (b is the arrow tip).
    void AddSegment(int32_t a, int32_t b);

    const char* Tag() const { return oscillating ? "LIN2" : "LINE"; }
    ItemBlock Tagged() const;
    ByteSink Legacy() const;
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
