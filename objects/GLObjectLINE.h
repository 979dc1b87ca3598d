// The line and arrow object ("LINE"): segments between quantised points, each point with a
// unit direction that decides whether its segment faces the viewer. Drawn as plain lines,
// lines with stroked or filled heads, solid lit 3D arrows (one shared display list) or dashes
// that travel along the segments as the animation runs.
#pragma once

#include <cstdint>

#include "CArray.h"
#include "GLObject.h"
#include "LineSegments.h"
#include "Vector3.h"

class CGLObjectLINE : public CGLObject {
public:
    // One stored point: quantised position and direction angles.
    struct linecoordinates {
        uint16_t x, y, z, theta, phi;
    };
    static_assert(sizeof(linecoordinates) == 10, "read straight from scene records");

    explicit CGLObjectLINE(IChildView* owner);
    ~CGLObjectLINE() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Only dashes move: the frame steps in mode 4 while the animation runs.
    void AdvanceFrame() override;
    bool IsAnimated() const override;
    void ReleaseGL() override;
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Builds the solid arrow's display list on first use, then calls it.
    void MakeArrowList();

    int m_nList = -1;
    CArray<VGTL::Math::Vector3_T<float>> m_aPoints;
    CArray<VGTL::Math::Vector3_T<float>> m_aDirections;
    CArray<int> m_aCounts;   // indices per segment in the file (2)
    CArray<int> m_aIndices;  // point indices, read in pairs
    lines::LineStyle m_style;

private:
    lines::SegmentPainter m_painter;
};
