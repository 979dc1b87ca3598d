// Particle tracks drawn as glyphs of a chosen type: the particle glyph (3), a flat arrow (4),
// a plate (5), an OpenGL point (6) or a triangle mesh carried in the record (7). Colours and
// states are per particle and time step; arrows, plates and meshes point along the track and
// turn about it by a stored second direction. Optionally lit, translucent, with a wire-frame
// overlay in a pass of its own, and with a trail of earlier steps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GLObject.h"
#include "ParticleTracks.h"
#include "Vector3.h"

class CGLObjectPTC3 : public CGLObject {
public:
    using Vec3 = VGTL::Math::Vector3_T<float>;

    enum GlyphType : int32_t { kPolyhedron = 3, kArrow = 4, kPlate = 5, kPoint = 6, kMesh = 7 };
    // Bits of m_nFlags.
    static constexpr uint32_t kTranslucentBits = 0x18;
    static constexpr uint32_t kWireBits = 0xC0;
    static constexpr uint32_t kWireTransparentBits = 0x300;
    static constexpr uint32_t kLitBit = 0x800;

    explicit CGLObjectPTC3(IChildView* owner);
    ~CGLObjectPTC3() override;

    // Raises SceneFormatError for negative counts, counts whose records do not fit in the
    // record, or a mesh that runs past it. Short tagged lists are kept; Draw skips what they
    // miss.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void AdvanceFrame() override { StepAnimation(); }
    bool IsAnimated() const override { return true; }
    void ReleaseGL() override;
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;
    // Draws the current step and the trail, solid (wire 0) or as the wire-frame overlay.
    void DrawGlyphs(int wire);

    // Each builds the object's one list for its glyph type on first use and calls it.
    void MakeSphereGlyphList();
    void MakeArrowGlyphList();
    void MakePlateGlyphList();
    void MakeMeshGlyphList();

    // Whether the glyph type turns glyphs along the track (and so needs directions).
    static bool IsOriented(int32_t type) { return type == kArrow || type == kPlate || type == kMesh; }

    int m_nList = -1;
    // Flat particle-major lists: particle i at step j is entry i x T + j. A list may end
    // early; a particle's steps beyond its end are not drawn.
    std::vector<uint32_t> m_colors;  // red in the lowest byte, then green, then blue
    std::vector<int> m_states;       // negative: the particle is absent at that step
    std::vector<Vec3> m_positions;
    std::vector<Vec3> m_directions;  // second direction of oriented glyphs
    uint32_t m_nFlags = 0;
    int32_t m_nGlyphType = 0;
    // Time steps between trail glyphs; 0 or less draws the current step only.
    int32_t m_nTrailStep = 0;
    // Glyph scale 0.02 x size; for points the point size in pixels.
    float m_fGlyphSize = 0.0f;
    int32_t m_nSteps = 0;
    int32_t m_nParticles = 0;
    uint32_t m_wireColor = 0x888888;  // red, green, blue bytes, the fourth ignored
    // Triangle list of mesh glyphs and one normal per vertex.
    std::vector<Vec3> m_meshVertices;
    std::vector<Vec3> m_meshNormals;

    // How many entries of a flat list belong to particle i (0 to T).
    int StepsOf(size_t listSize, int i) const;
    // Calls visit(i, k, b) for every glyph drawn at the current frame, in drawing order:
    // particle i at step b, entry k of the flat lists, which all reach that far (the colours
    // only for solid glyphs, the directions only for oriented types). Nothing for a type
    // outside 3 to 7.
    template <class Visit>
    void ForEachGlyph(bool wire, Visit visit) const;
    // The model matrix of the glyph visited as (i, k, b), column-major.
    void GlyphMatrix(int i, size_t k, int b, double m[16]) const;

private:
    void ReadLegacy(int64& offset, const FileImage& image);
    void ReadData2(int64& offset, const FileImage& image, int length);
    // Drops a trailing partial triangle; replaces normals that do not match the vertices
    // one for one by flat normals.
    void SettleMesh();
    template <class Emit>
    void CallList(Emit emit);
};

template <class Visit>
void CGLObjectPTC3::ForEachGlyph(bool wire, Visit visit) const {
    const int32_t type = m_nGlyphType;
    const int steps = m_nSteps;
    const int frame = anim.frame;
    if (type < kPolyhedron || type > kMesh || steps <= 0 || frame < 0 || frame >= steps) {
        return;
    }
    size_t reach = std::min(m_states.size(), m_positions.size());
    if (!wire) {
        reach = std::min(reach, m_colors.size());
    }
    if (IsOriented(type)) {
        reach = std::min(reach, m_directions.size());
    }
    const int particles = particletracks::ParticlesReached(m_nParticles, steps, static_cast<int64>(reach));
    // The current step, then back by the trail step down to step 0; a trail step of 0 or
    // less shows the current step only.
    for (int b = frame; b >= 0; b = m_nTrailStep > 0 ? b - m_nTrailStep : -1) {
        for (int i = 0; i < particles; ++i) {
            const size_t k = static_cast<size_t>(i) * static_cast<size_t>(steps) + static_cast<size_t>(b);
            if (k < reach && m_states[k] >= 0) {
                visit(i, k, b);
            }
        }
    }
}
