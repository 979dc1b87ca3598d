// Particle tracks with a colour per particle and a trail of earlier positions behind each
// particle, drawn opaque or additively translucent with the particle glyph. The animation
// wraps at the number of stored time steps.
#pragma once

#include <algorithm>
#include <cstdint>

#include "CArray.h"
#include "GLObject.h"
#include "ParticleTracks.h"
#include "Vector3.h"

class CGLObjectPTC2 : public CGLObject {
public:
    explicit CGLObjectPTC2(IChildView* owner);
    ~CGLObjectPTC2() override;

    // Raises SceneFormatError for negative counts, or counts whose records do not fit in
    // the record. Tagged lists shorter than the counts are kept; Draw skips what they miss.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void AdvanceFrame() override { StepAnimation(); }
    bool IsAnimated() const override { return true; }
    void ReleaseGL() override;
    // The transparent pass when translucent, else the opaque pass.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    void MakeSphereGlyphList();

    // Calls visit(i, k) for every glyph of the current frame in drawing order: particle i
    // (which has a colour) at record k (which has a state of 0 or more and a position).
    template <class Visit>
    void ForEachGlyph(Visit visit) const;

    int m_nList = -1;
    int32_t m_bTranslucent = 0;
    int32_t m_nParticles = 0;
    int32_t m_nSteps = 0;
    float m_fGlyphSize = 0.0f;
    // Time steps between trail glyphs; 0 or less draws the current position only.
    int32_t m_nTrailInterval = 0;
    // Per record, particle-major (particle i at step j is record i x T + j).
    CArray<int> m_aState;
    // Per particle: red in the lowest byte, then green, then blue; the fourth byte is ignored.
    CArray<uint32_t> m_aColors;
    CArray<VGTL::Math::Vector3_T<float>> m_aPositions;

private:
    void ReadLegacy(int64& offset, const FileImage& image);
    void ReadData2(int64& offset, const FileImage& image, int length);
};

template <class Visit>
void CGLObjectPTC2::ForEachGlyph(Visit visit) const {
    const int steps = m_nSteps;
    const int f = anim.frame;
    if (steps <= 0 || f < 0 || f >= steps) {
        return;
    }
    const int64 records = std::min(m_aState.GetSize(), m_aPositions.GetSize());
    const int particles = std::min(particletracks::ParticlesReached(m_nParticles, steps, records),
                                   static_cast<int>(std::min<int64>(m_aColors.GetSize(), m_nParticles)));
    if (particles <= 0) {
        return;
    }
    // An interval of 0 or less has no earlier positions to show: the current one only. Up to
    // T div interval earlier positions otherwise, but never before step 0: the trail does not
    // reach back across the wrap of the cycle. Steps may be INT_MAX, so nothing is reckoned
    // beyond them.
    const int interval = m_nTrailInterval > 0 ? m_nTrailInterval : 1;
    const int trail = m_nTrailInterval > 0 ? std::min(f / interval, steps / interval) : 0;
    for (int i = 0; i < particles; ++i) {
        for (int j = 0; j <= trail; ++j) {
            const int64 k = static_cast<int64>(i) * steps + (f - j * interval);
            if (k < records && m_aState[k] >= 0) {
                visit(i, k);
            }
        }
    }
}
