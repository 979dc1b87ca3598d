// The texture object ("TEX "): one square RGBA image, the planar mapping that gives surfaces
// without stored texture coordinates theirs, and the scroll parameters the surfaces apply in
// their texture matrix. It draws nothing itself.
#pragma once

#include <array>
#include <climits>

#include "CArray.h"
#include "GLObject.h"

class CGLObjectTEX : public CGLObject {
public:
    // textureName before the texture exists.
    static constexpr unsigned int kNoTexture = UINT_MAX;

    explicit CGLObjectTEX(IChildView* owner);
    ~CGLObjectTEX() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void ReleaseGL() override;
    void Draw(POINT, const ViewportRecord*, int) override {}

    // Creates the GL texture once (needs a current context). An image shorter than
    // textureSize^2 x 4 bytes, or a size of 0 or less, gets a texture name without an image:
    // OpenGL then treats the texture as incomplete and surfaces draw untextured.
    void CreateTexture();
    // The planar texture coordinate of (x, y, z) in object units. Writes u and v only when
    // mappingMode is 2.
    void TexCoordAt(float x, float y, float z, float& u, float& v) const;
    // Whether the stored image holds all textureSize^2 x 4 bytes.
    bool HasWholeImage() const;
    // Everything TexCoordAt reads, as numbers: equal keys (compared bit for bit, so that a
    // NaN equals itself) map every position alike.
    using MappingKey = std::array<double, 17>;
    MappingKey GetMappingKey() const;

    double planeInverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major 3x3
    int textureSize = 0;                                   // width and height in pixels
    int mappingMode = 0;                                   // 2: planar projection
    float uvScale[2] = {0, 0};
    float item503[3] = {0, 0, 0};
    float item504[3] = {0, 0, 0};
    int item505 = 0;
    int item506 = 0;
    float planeNormal[3] = {0, 0, 0};  // (0, 0, 0) stands for (0, 0, 1)
    float planeDivisor = 0;            // the plane's unit length; 0 is taken as 1
    float item509[3] = {0, 0, 0};
    int item510 = 0;
    int item511 = 0;
    float rotationDegrees = 0;
    float items513to517[5][2] = {};
    float uvOffset[2] = {0, 0};
    int scrollMode = 0;                 // 1: surfaces scroll the texture with their animation frame
    float scrollLimit = 0;              // distance after which the scroll wraps; 0 or below: never wraps
    float scrollVector[3] = {0, 0, 0};  // direction; its length is the distance per frame
    CArray<unsigned char> pixels;       // RGBA rows from the bottom
    unsigned int textureName = kNoTexture;
    // Matched against a surface's texture filter. Records without it (every legacy record)
    // get -1, which only a filter of -1 ("any texture") accepts.
    int textureKey = -1;

private:
    void ReadLegacyFields(int64& offset, const FileImage& image);
    void ComputePlaneFrame();
};
