// What the line and arrow object ("LINE") and the oscillating vector object ("LIN2") share:
// the style fields of their records, decoding of quantised points, the index list, and the
// drawing of segments in every display mode (plain lines, stroked and filled heads, solid 3D
// arrows, travelling dashes). Segments are gathered into vertex arrays per draw and sent in
// one call per pass, so a million segments cost one draw call, not a million.
#pragma once

#include <cstdint>
#include <vector>

#include "CArray.h"
#include "FileImage.h"
#include "Vector3.h"

class CGLObject;
class ItemReader;

namespace lines {

using Vec3 = VGTL::Math::Vector3_T<float>;

// Flag bits of a line record's flag word (other bits are carried but unused).
enum : uint32_t {
    kDrawAway = 0x1,             // segments facing away from the viewer
    kDrawToward = 0x2,           // segments facing the viewer
    kModeActive = 0x10000,       // without it every segment is a plain line
    kAdditiveLines = 0x4000000,  // additive blending, no smoothing
};

// Display modes, effective only with kModeActive.
enum : int32_t { kModeLine = 0, kModeStroke = 1, kModeFilled = 2, kModeSolid = 3, kModeDash = 4 };

// The style fields both kinds read. A record that lacks an item leaves its field at 0.
struct LineStyle {
    uint32_t flags = 0;
    int32_t mode = 0;
    float headWidth = 0.0f;
    float headLength = 0.0f;
    float lineWidth = 0.0f;                 // pixels; also the 3D shaft's thickness factor
    unsigned char color[4] = {0, 0, 0, 0};  // red, green, blue, unused

    // The mode that decides drawing: the record's mode with kModeActive, else -1 (plain).
    int32_t EffectiveMode() const { return (flags & kModeActive) ? mode : -1; }
};

// q / 65535 x range + min per axis, in double precision, stored as float.
Vec3 DecodePoint(uint16_t qx, uint16_t qy, uint16_t qz, const float min[3], const float range[3]);
// theta = q / 65535 x pi, phi = 2q / 65535 x pi - pi: (cos phi sin theta, sin phi sin theta, cos theta).
Vec3 DecodeDirection(uint16_t qtheta, uint16_t qphi);

// The tagged index list: indices gets list's length; its first (sum of the counts) entries
// are copied from list and the rest stay 0. Counts that add up to more than the list holds
// copy only what the list has.
void FillIndices(const CArray<int>& counts, const CArray<int>& list, CArray<int>& indices);

// The legacy tail shared by both kinds: int32 segment count, one uint8 count per segment,
// then as many indices as the counts add up to (uint16 when pointCount is below 65536, else
// int32). Throws SceneFormatError when a count is negative or the data runs past the image.
void ReadLegacySegments(int64& offset, const FileImage& image, int pointCount, CArray<int>& counts,
                        CArray<int>& indices);

// The legacy style words both kinds start with: flags, mode, head width, head length, line
// width and colour (4 bytes each).
void ReadLegacyStyle(LineStyle& style, int64& offset, const FileImage& image);

// Registers the tagged items both kinds share: the style (500 to 505) and the quantisation
// box (506 min, 507 range) with AddStyleItems; the segment counts (509, uint8) and the index
// list (510 uint16, 511 int32, both into indexList) with AddSegmentItems.
void AddStyleItems(ItemReader& items, LineStyle& style, float min[3], float range[3]);
void AddSegmentItems(ItemReader& items, CArray<int>& counts, CArray<int>& indexList);

// Emits the solid unit arrow (z = 0 to the tip at z = 1, ten sides) in immediate mode: each
// face its own polygon with its normals.
void EmitArrowModel(float lineWidth, float headWidth, float headLength);

// The camera-dependent inputs of one draw.
struct DrawContext {
    const double* cameraMatrix = nullptr;   // object to eye, OpenGL element order
    const double* cameraInverse = nullptr;  // eye to object
    bool fixed = false;                     // fixed objects lift along z alone
    int frame = 0;                          // animation frame (dashes)
    bool brightBackground = false;
    int transparentPass = 0;
};

// The draw inputs of object for this pass.
DrawContext MakeDrawContext(const CGLObject& object, bool brightBackground, int transparentPass);

// Builds and sends the segments of one draw. It keeps its arrays between draws, so a steady
// frame allocates nothing.
class SegmentPainter {
public:
    // Sets the GL states of the style's case (blending, smoothing, lighting, colour, width).
    static void SetStates(const LineStyle& style, bool brightBackground);

    // Draws segments i = 0..segmentCount-1 from points[indices[2i]] to points[indices[2i+1]]
    // for this pass. Restarts the process-wide random sequence and draws one value per
    // segment (drawn or not) unless the view direction is zero. A segment whose index pair or
    // point index lies outside the lists is skipped. Mode-3 arrows are not drawn here: their
    // placement matrices (16 doubles each, column-major) are left in ArrowMatrices() for the
    // caller.
    void Draw(const LineStyle& style, const Vec3* points, int64 pointCount, const Vec3* directions,
              const CArray<int>& indices, int64 segmentCount, const DrawContext& context);

    const std::vector<double>& ArrowMatrices() const { return m_arrows; }

private:
    std::vector<float> m_lines;       // GL_LINES vertices, xyz
    std::vector<float> m_lineColors;  // rgba per line vertex (dashes)
    std::vector<float> m_triangles;   // GL_TRIANGLES vertices, xyz (filled heads)
    std::vector<double> m_arrows;     // placement matrices of solid arrows
};

}  // namespace lines
