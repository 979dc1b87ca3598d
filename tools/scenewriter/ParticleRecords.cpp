/*
 * Serializes the three particle record kinds. "PTCL" goes out only as a legacy payload, while
 * "PTC2" and "PTC3" pass both a tagged item block and a legacy byte body to SceneWriter::Object.
 * Tagged blocks drop any item id listed in omitItems. Legacy bodies walk the flat lists particle
 * by particle and stop where the data runs out, so the declared counts can exceed what the lists
 * hold.
 */
#include "ParticleRecords.h"

#include <algorithm>

namespace scenewriter {

namespace {

bool Omitted(const std::vector<int32_t>& omit, int32_t id) {
    return std::find(omit.begin(), omit.end(), id) != omit.end();
}

// Entries [first, first + n) of a list, as far as it reaches.
template <class T>
void PutRange(ByteSink& sink, const std::vector<T>& list, int64_t first, int64_t n) {
    // Stops at first + n or at the list's end, whichever comes first: with a 10-entry list, first
    // 8 and n 5, only entries 8 and 9 are written, and a first past the end writes nothing.
    for (int64_t k = first; k < first + n && k < static_cast<int64_t>(list.size()); ++k) {
        sink.Put(list[static_cast<size_t>(k)]);
    }
}

}  // namespace

ByteSink ParticleRecord::Payload(const CommonFields& common) const {
    ByteSink fields;
    // The zero words are constants; only particles, steps, glyphSize and the points come from the
    // record.
    fields.I32(0).I32(particles).I32(steps).F32(glyphSize).I32(0).Array(points);
    return SceneWriter::LegacyPayload(common, fields);
}

void ParticleRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    writer.Record("PTCL", Payload(common));
}

ItemBlock ParticleTrailRecord::Tagged() const {
    ItemBlock items;
    auto value = [&](int32_t id, auto v) {
        if (!Omitted(omitItems, id)) {
            items.Value(id, v);
        }
    };
    value(500, int32_t{0});
    value(501, translucent);
    value(502, particles);
    value(503, steps);
    value(504, glyphSize);
    value(505, trailInterval);
    std::vector<int32_t> states;
    std::vector<Float3> positions;
    // Each TrackPoint is split into a state array (item 507) and a position array (item 508),
    // built even when both items are omitted.
    for (const TrackPoint& p : points) {
        states.push_back(p.state);
        positions.push_back({p.x, p.y, p.z});
    }
    if (!Omitted(omitItems, 506)) {
        items.Array(506, colors);
    }
    if (!Omitted(omitItems, 507)) {
        items.Array(507, states);
    }
    if (!Omitted(omitItems, 508)) {
        items.Array(508, positions);
    }
    return items;
}

ByteSink ParticleTrailRecord::Legacy() const {
    ByteSink sink;
    // The counts go out as they stand, even when the loop below writes fewer entries.
    sink.I32(0).I32(translucent).I32(particles).I32(steps).F32(glyphSize).I32(trailInterval);
    // Only as far as the lists reach: hostile counts may be far larger.
    for (int32_t i = 0;
         i < particles && (static_cast<size_t>(i) < colors.size() ||
                           static_cast<int64_t>(i) * steps < static_cast<int64_t>(points.size()));
         ++i) {
        // Each particle writes one colour, then its steps points starting at i × steps. With 3
        // particles, 4 steps, 3 colours and 8 points, particle 2 still writes its colour but no
        // points. The 64-bit product keeps large counts from overflowing.
        PutRange(sink, colors, i, 1);
        PutRange(sink, points, static_cast<int64_t>(i) * steps, steps);
    }
    return sink;
}

void ParticleTrailRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    writer.Object("PTC2", common, Tagged(), Legacy());
}

ItemBlock GlyphParticleRecord::Tagged() const {
    ItemBlock items;
    auto value = [&](int32_t id, auto v) {
        if (!Omitted(omitItems, id)) {
            items.Value(id, v);
        }
    };
    auto array = [&](int32_t id, const auto& list) {
        if (!Omitted(omitItems, id)) {
            items.Array(id, list);
        }
    };
    value(500, int32_t{0});
    value(501, flags);
    value(502, int32_t{0});
    value(503, glyphType);
    value(504, 0.0f);
    value(505, trailStep);
    value(506, glyphSize);
    value(507, steps);
    value(508, particles);
    value(509, wireColor);
    array(510, colors);
    array(511, states);
    array(512, positions);
    array(513, directions);
    // Unlike the other arrays, the mesh arrays are left out entirely when they are empty.
    if (!meshVertices.empty()) {
        array(514, meshVertices);
    }
    if (!meshNormals.empty()) {
        array(515, meshNormals);
    }
    return items;
}

ByteSink GlyphParticleRecord::Legacy() const {
    ByteSink sink;
    sink.I32(0).I32(0).I32(glyphType).F32(0.0f).I32(trailStep).F32(glyphSize).I32(steps).I32(particles);
    const bool oriented = glyphType == 4 || glyphType == 5 || glyphType == 7;
    const int64_t longest = static_cast<int64_t>(
        std::max({colors.size(), states.size(), positions.size(), oriented ? directions.size() : size_t{0}}));
    // Without the steps > 0 check, zero steps would give every particle a start of 0 below
    // longest, and the loop would run up to particles times writing nothing.
    for (int32_t i = 0; steps > 0 && i < particles && static_cast<int64_t>(i) * steps < longest; ++i) {
        const int64_t first = static_cast<int64_t>(i) * steps;
        PutRange(sink, colors, first, steps);
        PutRange(sink, states, first, steps);
        PutRange(sink, positions, first, steps);
        if (oriented) {
            PutRange(sink, directions, first, steps);
        }
    }
    // Only type 7 has a mesh block. With hasMesh false, that block is just a single 0 word.
    if (glyphType == 7) {
        sink.I32(hasMesh ? 1 : 0);
        if (hasMesh) {
            const bool normals = !meshNormals.empty();
            // The count written is meshVertices.size() / 3, so 12 vertices write 4.
            sink.I32(normals ? 1 : 0).I32(static_cast<int32_t>(meshVertices.size() / 3));
            sink.Array(meshVertices);
            if (normals) {
                sink.Array(meshNormals);
            }
        }
    }
    return sink;
}

void GlyphParticleRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    writer.Object("PTC3", common, Tagged(), Legacy());
}

}  // namespace scenewriter
