/*
 * Reads a texture record in either layout and turns it into two things: the planar mapping that
 * TexCoordAt applies to positions, and a GL texture made from the stored image. ReadData fills the
 * fields. In the legacy layout these are fixed-size fields followed by textureSize² × 4 pixel
 * bytes; in the tagged layout they are items 500–523. When mappingMode is 2, ReadData then calls
 * ComputePlaneFrame, which stores the inverse frame in planeInverse; TexCoordAt and GetMappingKey
 * read that matrix. CreateTexture needs a current GL context and makes the name only once.
 * ReleaseGL deletes the name and sets kNoTexture again, so a later CreateTexture builds a fresh
 * texture.
 */
#include "GLObjectTEX.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Bytes of an n x n RGBA image, or -1 when n is below 1 or too large for any scene file.
int64 ImageBytes(int n) {
    // The bound keeps n · n · 4 at most 2^42, well inside int64; for example n = 256 gives 262144
    // bytes.
    if (n < 1 || n > (1 << 20)) {
        return -1;
    }
    // The cast comes before the multiply, so n · n is never formed in int, where it would overflow
    // from n = 46341.
    return static_cast<int64>(n) * n * 4;
}

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Inverse of a row-major 3x3 matrix by cofactors; false when it is singular.
bool Invert3(const double a[9], double out[9]) {
    // c00, c01 and c02 are the cofactors of the first row, and det expands along that row. Each
    // out[i] is the adjugate entry (the transposed cofactor) divided by det.
    const double c00 = a[4] * a[8] - a[5] * a[7];
    const double c01 = a[5] * a[6] - a[3] * a[8];
    const double c02 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    // Only an exact zero is refused; a nearly singular matrix yields huge or infinite entries,
    // which ComputePlaneFrame screens with isfinite.
    if (det == 0.0) {
        return false;
    }
    out[0] = c00 / det;
    out[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    out[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    out[3] = c01 / det;
    out[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    out[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    out[6] = c02 / det;
    out[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    out[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    return true;
}

}  // namespace

CGLObjectTEX::CGLObjectTEX(IChildView* ownerView) : CGLObject(L"TEX ", ownerView) {}

CGLObjectTEX::~CGLObjectTEX() {
    CGLObjectTEX::ReleaseGL();
    pixels.RemoveAll();
}

void CGLObjectTEX::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        ReadLegacyFields(offset, image);
    } else {
        // The tagged reader frames the record from its length word, so the offset steps back over
        // those 4 bytes first.
        offset -= 4;
        ItemReader items;
        items.AddPlain(500, textureSize);
        items.AddPlain(501, mappingMode);
        // The last two arguments read as element size and count: two 4-byte floats here, three for
        // the vectors.
        items.AddPlain(502, uvScale, 4, 2);
        items.AddPlain(503, item503, 4, 3);
        items.AddPlain(504, item504, 4, 3);
        items.AddPlain(505, item505);
        items.AddPlain(506, item506);
        items.AddPlain(507, planeNormal, 4, 3);
        items.AddPlain(508, planeDivisor);
        items.AddPlain(509, item509, 4, 3);
        items.AddPlain(510, item510);
        items.AddPlain(511, item511);
        items.AddPlain(512, rotationDegrees);
        for (int i = 0; i < 5; ++i) {
            items.AddPlain(513 + i, items513to517[i], 4, 2);
        }
        items.AddPlain(518, uvOffset, 4, 2);
        // The pixel array is kept at whatever length the item has; HasWholeImage checks it against
        // textureSize before any upload.
        items.AddItem(ImportOrbiscopeClass::CArrayItem<unsigned char>(519, pixels));
        items.AddPlain(520, scrollMode);
        items.AddPlain(521, scrollLimit);
        items.AddPlain(522, scrollVector, 4, 3);
        items.AddPlain(523, textureKey);
        ReadTaggedRecord(offset, image, items);
    }
    // Only the planar mode needs the frame; with any other mode planeInverse keeps its identity or
    // previous value, and nothing reads it.
    if (mappingMode == 2) {
        ComputePlaneFrame();
    }
}

void CGLObjectTEX::ReadLegacyFields(int64& offset, const FileImage& image) {
    // Same order as tagged items 500–518. The scroll fields and textureKey do not exist in this
    // layout, so they keep their defaults (textureKey −1).
    ReadBytes(&textureSize, 4, offset, image);
    ReadBytes(&mappingMode, 4, offset, image);
    ReadBytes(uvScale, 8, offset, image);
    ReadBytes(item503, 12, offset, image);
    ReadBytes(item504, 12, offset, image);
    ReadBytes(&item505, 4, offset, image);
    ReadBytes(&item506, 4, offset, image);
    ReadBytes(planeNormal, 12, offset, image);
    ReadBytes(&planeDivisor, 4, offset, image);
    ReadBytes(item509, 12, offset, image);
    ReadBytes(&item510, 4, offset, image);
    ReadBytes(&item511, 4, offset, image);
    ReadBytes(&rotationDegrees, 4, offset, image);
    ReadBytes(items513to517, 40, offset, image);
    ReadBytes(uvOffset, 8, offset, image);
    // A size of 0 stores no image; CreateTexture then leaves the texture without one.
    if (textureSize == 0) {
        return;
    }
    const int64 bytes = ImageBytes(textureSize);
    if (bytes < 0) {
        throw SceneFormatError("texture size " + std::to_string(textureSize));
    }
    // The length is checked before SetSize, so a truncated file throws before anything is
    // allocated.
    RequireBytes(image, offset, bytes, "texture pixels");
    pixels.SetSize(bytes);
    ReadBytes(pixels.GetData(), static_cast<int>(bytes), offset, image);
}

void CGLObjectTEX::ComputePlaneFrame() {
    // Example: normal (0,0,1). z × n̂ is zero, so t = x × n̂ = (0,−1,0) and s = n̂ × t = (1,0,0).
    // The frame rows are then s, t, n and the inverse is diag(1,−1,1).
    double n[3] = {planeNormal[0], planeNormal[1], planeNormal[2]};
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) {
        n[2] = 1.0;
    }
    const double nLength = Length(n);
    const double nHat[3] = {n[0] / nLength, n[1] / nLength, n[2] / nLength};
    double t[3];
    const double zAxis[3] = {0, 0, 1};
    Cross(zAxis, nHat, t);
    if (t[0] == 0.0 && t[1] == 0.0 && t[2] == 0.0) {
        const double xAxis[3] = {1, 0, 0};
        Cross(xAxis, nHat, t);
    }
    const double tLength = Length(t);
    const double tHat[3] = {t[0] / tLength, t[1] / tLength, t[2] / tLength};
    double sHat[3];
    Cross(nHat, tHat, sHat);
    // Rows s and t are unit vectors, but the third row is the unnormalised n, so only the third
    // column of the inverse carries a 1/|n|² factor.
    const double frame[9] = {sHat[0], sHat[1], sHat[2], tHat[0], tHat[1], tHat[2], n[0], n[1], n[2]};
    // The rows are orthogonal and non-zero, so the frame always has an inverse; a normal of
    // infinities or NaNs (hostile bytes) leaves the previous inverse.
    double inverse[9];
    if (Invert3(frame, inverse) && std::isfinite(inverse[0])) {
        std::copy(inverse, inverse + 9, planeInverse);
    }
}

void CGLObjectTEX::TexCoordAt(float x, float y, float z, float& u, float& v) const {
    if (mappingMode != 2) {
        return;
    }
    // Example: scale 20 gives k = 0.5; a scale of 0 or below leaves positions unscaled.
    const float k = scale > 0.0f ? 10.0f / scale : 1.0f;
    const double* P = planeInverse;
    // a and b are the position's components along s and t, read from the first two columns of the
    // row-major inverse. With the default normal, a = x and b = −y.
    float a = static_cast<float>(P[0] * x + P[3] * y + P[6] * z);
    float b = static_cast<float>(P[1] * x + P[4] * y + P[7] * z);
    // A divisor of 0 would make every coordinate infinite; it is taken as 1.
    const float divisor = planeDivisor != 0.0f ? planeDivisor : 1.0f;
    a = a * k / divisor;
    b = b * k / divisor;
    // (a, b) is rotated counter-clockwise by the angle, then scaled and offset per axis. At 90°, u
    // ≈ −b·uvScale[0] + uvOffset[0] and v ≈ a·uvScale[1] + uvOffset[1].
    const float theta = rotationDegrees / 180.0f * 3.1415927f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    u = (a * c - b * s) * uvScale[0] + uvOffset[0];
    v = (a * s + b * c) * uvScale[1] + uvOffset[1];
}

CGLObjectTEX::MappingKey CGLObjectTEX::GetMappingKey() const {
    // Starting from zero makes all non-planar keys with the same mode equal, whatever their other
    // fields hold.
    MappingKey key{};
    key[0] = mappingMode;
    if (mappingMode != 2) {
        return key;  // no planar mapping: every coordinate comes out as (0, 0)
    }
    // Layout: [0] mode, [1] scale, [2..10] planeInverse, [11] raw divisor, [12] rotation, [13..14]
    // uvScale, [15..16] uvOffset.
    key[1] = scale;
    std::copy(planeInverse, planeInverse + 9, key.begin() + 2);
    key[11] = planeDivisor;
    key[12] = rotationDegrees;
    key[13] = uvScale[0];
    key[14] = uvScale[1];
    key[15] = uvOffset[0];
    key[16] = uvOffset[1];
    return key;
}

bool CGLObjectTEX::HasWholeImage() const {
    const int64 bytes = ImageBytes(textureSize);
    // A longer array is accepted as well; glTexImage2D reads only the first textureSize² × 4
    // bytes.
    return bytes > 0 && pixels.GetSize() >= bytes;
}

void CGLObjectTEX::CreateTexture() {
    if (textureName != kNoTexture) {
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    textureName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Repeat wrapping tiles coordinates that offset, scale or scrolling push outside 0..1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With a non-mipmap minifying filter, level 0 alone makes the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (HasWholeImage()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureSize, textureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.GetData());
    }
}

void CGLObjectTEX::ReleaseGL() {
    // Resetting to kNoTexture makes a second call (for example from the destructor) a no-op.
    if (textureName != kNoTexture) {
        const GLuint name = textureName;
        glDeleteTextures(1, &name);
        textureName = kNoTexture;
    }
}
