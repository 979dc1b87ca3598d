// "PTCL", "PTC2" and "PTC3" records: particle tracks, particle trails and glyph particles.
// Tracks are particle-major: particle i at step j is entry i x steps + j. The counts are
// written as given, whatever the lists hold, so that hostile records can be made too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

// One particle at one time step: a negative state means absent.
struct TrackPoint {
    int32_t state = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
static_assert(sizeof(TrackPoint) == 16, "written as it stands");

using Float3 = std::array<float, 3>;

// Replaces points with n x t points from a function of (particle, step), particle-major.
template <class F>
void FillTracks(std::vector<TrackPoint>& points, int32_t n, int32_t t, F point) {
    points.clear();
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < t; ++j) {
            points.push_back(point(i, j));
        }
    }
}

// "PTCL": always the legacy layout (common block, then fields), in files of every version.
struct ParticleRecord {
    int32_t particles = 0;
    int32_t steps = 0;
    float glyphSize = 1.0f;
    std::vector<TrackPoint> points;  // written as they stand

    // Lays out particles x steps points from a function of (particle, step).
    template <class F>
    void Fill(int32_t n, int32_t t, F point) {
        particles = n;
        steps = t;
        FillTracks(points, n, t, point);
    }
    ByteSink Payload(const CommonFields& common) const;
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

// "PTC2".
struct ParticleTrailRecord {
    int32_t translucent = 0;
    int32_t particles = 0;
    int32_t steps = 0;
    float glyphSize = 1.0f;
    int32_t trailInterval = 1;
    std::vector<uint32_t> colors;  // per particle, red in the lowest byte
    std::vector<TrackPoint> points;
    // Tagged layout: item ids left out of the record.
    std::vector<int32_t> omitItems;

    template <class F>
    void Fill(int32_t n, int32_t t, F point) {
        particles = n;
        steps = t;
        FillTracks(points, n, t, point);
    }
    ItemBlock Tagged() const;
    // Per particle: its colour, then its steps' points, as far as the lists reach.
    ByteSink Legacy() const;
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

// "PTC3".
struct GlyphParticleRecord {
    uint32_t flags = 0;  // tagged layout only
    int32_t glyphType = 3;
    int32_t trailStep = 999999;
    float glyphSize = 1.0f;
    int32_t steps = 0;
    int32_t particles = 0;
    uint32_t wireColor = 0x888888;  // tagged layout only
    // Flat particle-major lists.
    std::vector<uint32_t> colors;
    std::vector<int32_t> states;
    std::vector<Float3> positions;
    std::vector<Float3> directions;  // arrows, plates and meshes
    // Mesh glyphs: three vertices per triangle; normals one per vertex, or none.
    std::vector<Float3> meshVertices;
    std::vector<Float3> meshNormals;
    // Legacy layout of a mesh glyph: whether the mesh block is there at all.
    bool hasMesh = true;
    std::vector<int32_t> omitItems;

    // Appends one step of one particle (call particle-major).
    void Add(uint32_t color, int32_t state, Float3 position, Float3 direction = {0.0f, 0.0f, 1.0f}) {
        colors.push_back(color);
        states.push_back(state);
        positions.push_back(position);
        directions.push_back(direction);
    }
    ItemBlock Tagged() const;
    // Per particle: its colours, states, positions and (arrows, plates, meshes) directions,
    // as far as the lists reach; then the mesh block of a mesh glyph.
    ByteSink Legacy() const;
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
