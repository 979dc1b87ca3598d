// A backdrop of quadrilaterals with a colour per vertex, drawn unlit and opaque with back
// faces culled. It adds nothing to the scene's bounding box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CArray.h"
#include "GLObject.h"
#include "Vector3.h"

class CGLObjectSKY : public CGLObject {
public:
    // One vertex as the record stores it, in both layouts.
    struct vertex {
        float x;
        float y;
        float z;
        uint32_t color;  // red in the lowest byte, then green, blue; the fourth byte unused
    };
    static_assert(sizeof(vertex) == 16, "a background vertex is 16 bytes in the file");

    explicit CGLObjectSKY(IChildView* owner);

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Opaque pass only: one polygon per whole group of four vertices (a remainder of one to
    // three vertices is not drawn).
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    CArray<VGTL::Math::Vector3_T<float>> m_aVertices;  // four per quadrilateral
    CArray<uint32_t> m_aVertexColors;                  // one per vertex

private:
    void SetVertices(const CArray<vertex>& records);
};
