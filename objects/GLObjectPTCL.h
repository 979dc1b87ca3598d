// Particles moving along stored tracks, one position per particle and time step, each drawn
// as the lit blue particle glyph at its position for the current frame. The record always has
// the legacy layout (a 144-byte common block, then the fields), whatever the file's version.
#pragma once

#include <cstdint>

#include "CArray.h"
#include "GLObject.h"

class CGLObjectPTCL : public CGLObject {
public:
    explicit CGLObjectPTCL(IChildView* owner);
    ~CGLObjectPTCL() override;

    // Raises SceneFormatError for negative counts or N x T records that do not fit in the
    // record.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Two time steps per animation step; the frame is bounded only by the base count, so
    // the particles vanish once it passes the last step.
    void AdvanceFrame() override { StepAnimation(); }
    bool IsAnimated() const override { return true; }
    void ReleaseGL() override;
    // Opaque pass only.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Builds the glyph list on first use and calls it.
    void MakeSphereGlyphList();

    int m_nList = -1;
    // Per record (particle i at step j is record i x T + j): a negative state means the
    // particle does not exist at that step.
    CArray<int> m_aState;
    CArray<float> m_aX, m_aY, m_aZ;
    int32_t m_nParticles = 0;
    int32_t m_nSteps = 0;
    float m_fGlyphSize = 0.0f;
};
