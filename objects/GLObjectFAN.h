// The rotating fan object ("FAN "): lit, coloured polygons that move by one rigid step
// (rotation S, translation p) at every animation tick, without wrapping. After n ticks a vertex
// v stands at R v + M p, with R = S^n and M = I + S + ... + S^(n-1). The motion continues while
// the animation is paused. Drawn immediately: the object holds no OpenGL names.
#pragma once

#include <cstdint>
#include <vector>

#include "CArray.h"
#include "GLObject.h"
#include "Vector3.h"

class CGLObjectFAN : public CGLObject {
public:
    using Vec3 = VGTL::Math::Vector3_T<float>;

    explicit CGLObjectFAN(IChildView* owner);
    ~CGLObjectFAN() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // One rigid step (paused or not), then the frame unless paused.
    void AdvanceFrame() override;
    bool IsAnimated() const override { return true; }
    // Draws in whatever pass it is called for.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Where vertex v stands now: R v + M p.
    Vec3 Transform(const Vec3& v) const;
    // Polygons that are drawn: those with a colour whose vertices lie inside the vertex list,
    // up to the first that does not.
    int64 DrawablePolygons() const { return m_nDrawable; }

    CArray<Vec3> m_aVertices;
    CArray<int> m_aPolygonSizes;
    CArray<uint32_t> m_aPolygonColors;                      // 0x00BBGGRR
    float m_stepRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // S, row-major
    float m_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};      // R = S^n
    float m_offsetSum[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};     // M = I + S + ... + S^(n-1)
    float m_stepTranslation[3] = {0, 0, 0};                 // p

private:
    void CountDrawable();

    int64 m_nDrawable = 0;
    std::vector<Vec3> m_transformed;  // one polygon's vertices, sized for the largest
};
