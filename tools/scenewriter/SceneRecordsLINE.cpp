/*
 * Writes "LINE" and "LIN2" records from quantised points, per-segment index counts and point
 * indices. AddPoint and AddSegment fill those vectors, and Tagged and Legacy lay the same data out
 * in two orders. The oscillating flag chooses the tag, the per-point layout and whether the four
 * oscillation words are written. omitItems drops tagged items by id, and the legacy count
 * overrides replace the real counts.
 */
#include "SceneRecordsLINE.h"

#include <algorithm>

namespace scenewriter {

namespace {

// Tagged "LIN2" points carry two bytes of padding after the angles, then the displacement.
void PutTaggedPoint(ByteSink& sink, const LinePoint& p, bool oscillating) {
    // Ten bytes per point, or 24 with the padding word and the displacement.
    sink.U16(p.x).U16(p.y).U16(p.z).U16(p.theta).U16(p.phi);
    if (oscillating) {
        sink.U16(0).F32(p.dx).F32(p.dy).F32(p.dz);
    }
}

// Legacy "LIN2" points put the displacement between the position and the angles.
void PutLegacyPoint(ByteSink& sink, const LinePoint& p, bool oscillating) {
    // Ten bytes per point, or 22 when oscillating, with no padding.
    sink.U16(p.x).U16(p.y).U16(p.z);
    if (oscillating) {
        sink.F32(p.dx).F32(p.dy).F32(p.dz);
    }
    sink.U16(p.theta).U16(p.phi);
}

}  // namespace

int32_t LineRecord::AddPoint(float x, float y, float z, float nx, float ny, float nz, float dx, float dy,
                             float dz) {
    LinePoint p;
    // Each coordinate is quantised against its own axis's min and range at add time, so set min
    // and range before adding points.
    p.x = QuantiseCoordinate(x, min[0], range[0]);
    p.y = QuantiseCoordinate(y, min[1], range[1]);
    p.z = QuantiseCoordinate(z, min[2], range[2]);
    QuantiseNormal(nx, ny, nz, p.theta, p.phi);
    p.dx = dx;
    p.dy = dy;
    p.dz = dz;
    points.push_back(p);
    // The index of the point just appended, for use with AddSegment.
    return static_cast<int32_t>(points.size() - 1);
}

void LineRecord::AddSegment(int32_t a, int32_t b) {
    // Each segment holds two indices; nothing checks that a and b name existing points.
    counts.push_back(2);
    indices.push_back(a);
    indices.push_back(b);
}

ItemBlock LineRecord::Tagged() const {
    ItemBlock all;
    auto wanted = [this](int32_t id) {
        return std::find(omitItems.begin(), omitItems.end(), id) == omitItems.end();
    };
    // Writes a scalar item unless its id is in omitItems.
    auto value = [&](int32_t id, const auto& v) {
        if (wanted(id)) {
            all.Value(id, v);
        }
    };
    value(500, flags);
    value(501, mode);
    value(502, headWidth);
    value(503, headLength);
    value(504, lineWidth);
    value(505, color);
    if (wanted(506)) {
        all.Item(506, min, sizeof(min));
    }
    if (wanted(507)) {
        all.Item(507, range, sizeof(range));
    }
    if (wanted(508)) {
        ByteSink coords;
        for (const LinePoint& p : points) {
            PutTaggedPoint(coords, p, oscillating);
        }
        all.Bytes(508, coords);
    }
    if (wanted(509)) {
        all.Array(509, counts);
    }
    bool wide = indexItem == IndexItem::Int32;
    if (indexItem == IndexItem::Auto) {
        // Auto chooses 32-bit indices only when some index does not fit an unsigned 16-bit value:
        // {0, 70000} gives item 511, and {0, 5} gives item 510.
        wide = std::any_of(indices.begin(), indices.end(), [](int32_t i) { return i < 0 || i > 65535; });
    }
    // When the item for the chosen width is omitted, no index item is written at all.
    if (wide && wanted(511)) {
        all.Array(511, indices);
    } else if (!wide && wanted(510)) {
        // Each index is converted to uint16_t; this path is reached only when every index fits or
        // Narrow-type settings apply.
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        all.Array(510, narrow);
    }
    // The oscillation settings are items only for "LIN2".
    if (oscillating) {
        value(512, isSigned);
        value(513, bounce);
        value(514, smooth);
        value(515, period);
    }
    return all;
}

ByteSink LineRecord::Legacy() const {
    ByteSink fields;
    fields.U32(flags).I32(mode).F32(headWidth).F32(headLength).F32(lineWidth).U32(color);
    fields.I32(legacyPointCount.value_or(static_cast<int32_t>(points.size())));
    if (oscillating) {
        // In the legacy layout the oscillation words come before min and range, not after the
        // points.
        fields.I32(isSigned).I32(bounce).I32(smooth).I32(period);
    }
    fields.Raw(min, sizeof(min)).Raw(range, sizeof(range));
    for (const LinePoint& p : points) {
        PutLegacyPoint(fields, p, oscillating);
    }
    fields.I32(legacySegmentCount.value_or(static_cast<int32_t>(counts.size()))).Array(counts);
    // Legacy index width depends on the point count, not on the index values: with up to 65535
    // points, each index is cast to 16 bits.
    if (points.size() > 65535) {
        fields.Array(indices);
    } else {
        for (int32_t i : indices) {
            fields.U16(static_cast<uint16_t>(i));
        }
    }
    return fields;
}

void LineRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    // Tag() picks "LIN2" or "LINE" from the oscillating flag.
    writer.Object(Tag(), common, Tagged(), Legacy());
}

}  // namespace scenewriter
