// The oscillating vector object ("LIN2"): the segments of the line and arrow object whose
// points swing along a displacement vector each, the phase running through a period of ticks
// as the animated surface's does. The oscillation keeps running while the animation is paused;
// travelling dashes stop.
#pragma once

#include <cstdint>
#include <vector>

#include "CArray.h"
#include "GLObject.h"
#include "LineSegments.h"
#include "Vector3.h"

class CGLObjectLIN2 : public CGLObject {
public:
    // One stored point of the tagged layout: quantised position and direction angles, two
    // bytes of padding, then the displacement as float32.
    struct linecoordinates {
        uint16_t x, y, z, theta, phi;
        uint16_t padding;
        float dx, dy, dz;
    };
    static_assert(sizeof(linecoordinates) == 24, "read straight from scene records");

    explicit CGLObjectLIN2(IChildView* owner);
    ~CGLObjectLIN2() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Steps the frame unless paused, and the oscillation tick always.
    void AdvanceFrame() override;
    bool IsAnimated() const override { return true; }
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // The displacement factor at the current tick: 0 base positions, 1 fully displaced
    // (-1..1 when signed).
    double ComputeLin2Phase() const;

    CArray<VGTL::Math::Vector3_T<float>> m_aPoints;  // base positions
    CArray<VGTL::Math::Vector3_T<float>> m_aDirections;
    CArray<VGTL::Math::Vector3_T<float>> m_aDisplacements;
    CArray<int> m_aCounts;
    CArray<int> m_aIndices;
    lines::LineStyle m_style;
    int m_bSigned = 0;
    int m_bBounce = 1;
    int m_bSmooth = 1;
    int m_nPeriod = 12;  // ticks per period; below 1 counts as 1
    int m_nTick = 0;

private:
    lines::SegmentPainter m_painter;
    std::vector<VGTL::Math::Vector3_T<float>> m_displaced;  // positions of the current draw
};
