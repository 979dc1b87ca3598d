// The animated polygon object ("POL2"): a polygon surface whose vertices oscillate along a
// displacement vector each, the phase running through a period of animation ticks. The
// geometry changes every frame, so it is drawn immediately, in stored polygon order.
#pragma once

#include <cstdint>
#include <vector>

#include "CArray.h"
#include "GLObject.h"
#include "GLObjectPOLY.h"
#include "Vector3.h"

class CGLObjectPOL2 : public CGLObject {
public:
    struct UVCoordinate {
        float u;
        float v;
    };
    // One stored vertex of item 504: quantised position and normal angles, two bytes of
    // padding, then the displacement as float32.
    struct polygoncoordinates {
        uint16_t x, y, z, theta, phi;
        uint16_t padding;
        float dx, dy, dz;
    };
    static_assert(sizeof(UVCoordinate) == 8, "read straight from scene records");
    static_assert(sizeof(polygoncoordinates) == 24, "read straight from scene records");

    explicit CGLObjectPOL2(IChildView* owner);
    ~CGLObjectPOL2() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void AdvanceFrame() override { StepAnimation(); }
    bool IsAnimated() const override { return true; }
    void ReleaseGL() override;
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // The displacement factor at an animation frame: 0 draws the base mesh, 1 the fully
    // displaced one (-1..1 when signed).
    float Phase(int frame) const;
    // The first "TEX " object of this id (no key filter); null when there is none.
    CGLObjectTEX* FindTexture() const;
    // Takes the texture from index, an index of the owner's object list at revision.
    void LinkTexture(const surface::TextureIndex& index, unsigned revision);
    // Sends vertex k moved along its displacement by phase.
    void VertexAtPhase(int k, float phase) const;

    CArray<VGTL::Math::Vector3_T<float>> vertices;  // base positions
    CArray<VGTL::Math::Vector3_T<float>> normals;   // not displaced
    CArray<VGTL::Math::Vector3_T<float>> displacements;
    // The polygons that draw: the reader keeps those of three vertices or more.
    CArray<int> polygonSizes;
    CArray<int> indices;
    std::vector<UVCoordinate> uvs;
    int m_bSigned = 0;   // phase -1..1 instead of 0..1
    int m_bBounce = 1;   // every second period runs backwards
    int m_bSmooth = 1;   // cosine easing
    int m_nPeriod = 12;  // animation ticks per period; below 1 counts as 1
    int surfaceFlags = 0;
    unsigned char color[4] = {0, 0, 0, 0};

private:
    void Fill(int transparentPass);
    void Outline(int transparentPass);
    void DrawImmediate();
    void DrawSilhouette();

    mutable surface::TextureLink m_textureLink;
};
