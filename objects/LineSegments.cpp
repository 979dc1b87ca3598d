/*
 * Helpers for line-segment objects. They decode quantised points and directions, read segment
 * counts and index lists in both layouts, and draw each index pair as a line, moving dash, arrow
 * head or solid arrow. SetStates sets the GL state for a style's mode before SegmentPainter::Draw
 * runs. Draw reseeds the process-wide CRandom, culls pairs by the facing of their summed end
 * directions, and fills its member buffers. It then draws triangles and lines in one call each.
 * Solid arrows are only gathered as matrices in m_arrows; this code does not draw them.
 */
#include "LineSegments.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "CRandom.h"
#include "GLObject.h"
#include "ItemReader.h"

namespace lines {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec3d {
    double x, y, z;
};

inline void Put(std::vector<float>& out, double x, double y, double z) {
    out.push_back(static_cast<float>(x));
    out.push_back(static_cast<float>(y));
    out.push_back(static_cast<float>(z));
}

inline void PutColor(std::vector<float>& out, float r, float g, float b, float a) {
    // Every vertex carries its own colour, so each dash needs one colour per end.
    for (int twice = 0; twice < 2; ++twice) {  // both ends of a dash
        out.push_back(r);
        out.push_back(g);
        out.push_back(b);
        out.push_back(a);
    }
}

// The view's line width must be positive; a record without one (0) draws one pixel wide.
float UsableLineWidth(float width) {
    // NaN and infinite widths also fall back to 1.
    return width > 0.0f && std::isfinite(width) ? width : 1.0f;
}

// The client arrays are disabled again afterwards, so later immediate-mode drawing is not fed from
// them.
void DrawArray(GLenum primitive, const std::vector<float>& vertices, const std::vector<float>* colors) {
    if (vertices.empty()) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    if (colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colors->data());
    }
    glDrawArrays(primitive, 0, static_cast<GLsizei>(vertices.size() / 3));
    if (colors) {
        glDisableClientState(GL_COLOR_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

// q / 65535 maps 0..65535 onto 0..1 of the range. Example: qx = 65535 gives min + range, and qx =
// 0 gives min.
Vec3 DecodePoint(uint16_t qx, uint16_t qy, uint16_t qz, const float min[3], const float range[3]) {
    return Vec3(static_cast<float>(qx / 65535.0 * range[0] + min[0]),
                static_cast<float>(qy / 65535.0 * range[1] + min[1]),
                static_cast<float>(qz / 65535.0 * range[2] + min[2]));
}

// theta spans 0..π from +z, phi spans −π..π. The result is a unit vector; qtheta = 0 gives (0, 0,
// 1).
Vec3 DecodeDirection(uint16_t qtheta, uint16_t qphi) {
    const double theta = qtheta / 65535.0 * kPi;
    const double phi = 2.0 * qphi / 65535.0 * kPi - kPi;
    return Vec3(static_cast<float>(std::cos(phi) * std::sin(theta)),
                static_cast<float>(std::sin(phi) * std::sin(theta)), static_cast<float>(std::cos(theta)));
}

// The output keeps the list's length but zeroes entries past the sum of positive counts. Example:
// counts {2, 3} with a 7-entry list copy 5 entries and set the last 2 to 0.
void FillIndices(const CArray<int>& counts, const CArray<int>& list, CArray<int>& indices) {
    int64 wanted = 0;
    for (int count : counts) {
        wanted += count > 0 ? count : 0;
    }
    const int64 n = list.GetSize();
    indices.SetSize(n);
    const int64 copied = wanted < n ? wanted : n;
    for (int64 i = 0; i < n; ++i) {
        indices[i] = i < copied ? list[i] : 0;
    }
}

// Same order as tagged items 500–505. Min and range exist only in the tagged layout.
void ReadLegacyStyle(LineStyle& style, int64& offset, const FileImage& image) {
    ReadBytes(&style.flags, 4, offset, image);
    ReadBytes(&style.mode, 4, offset, image);
    ReadBytes(&style.headWidth, 4, offset, image);
    ReadBytes(&style.headLength, 4, offset, image);
    ReadBytes(&style.lineWidth, 4, offset, image);
    ReadBytes(style.color, 4, offset, image);
}

void AddStyleItems(ItemReader& items, LineStyle& style, float min[3], float range[3]) {
    items.AddPlain(500, style.flags);
    items.AddPlain(501, style.mode);
    items.AddPlain(502, style.headWidth);
    items.AddPlain(503, style.headLength);
    items.AddPlain(504, style.lineWidth);
    items.AddPlain(505, style.color, 1, 4);
    items.AddPlain(506, min, 4, 3);
    items.AddPlain(507, range, 4, 3);
}

void AddSegmentItems(ItemReader& items, CArray<int>& counts, CArray<int>& indexList) {
    // Counts are stored as bytes. Indices come either as 16-bit (510) or 32-bit (511) values, and
    // both items fill the same array.
    items.AddItem(ImportOrbiscopeClass::CArrayItem<int, unsigned char>(509, counts));
    items.AddItem(ImportOrbiscopeClass::CArrayItem<int, unsigned short>(510, indexList));
    items.AddItem(ImportOrbiscopeClass::CArrayItem<int>(511, indexList));
}

DrawContext MakeDrawContext(const CGLObject& object, bool brightBackground, int transparentPass) {
    DrawContext context;
    context.cameraMatrix = object.cameraMatrix;
    context.cameraInverse = object.cameraInverse;
    context.fixed = object.fixed;
    context.frame = object.anim.frame;
    context.brightBackground = brightBackground;
    context.transparentPass = transparentPass;
    return context;
}

void ReadLegacySegments(int64& offset, const FileImage& image, int pointCount, CArray<int>& counts,
                        CArray<int>& indices) {
    const int segmentCount = ReadValue<int>(offset, image);
    if (segmentCount < 0) {
        throw SceneFormatError("negative segment count " + std::to_string(segmentCount));
    }
    // One unsigned byte per segment, so each count is 0..255 and the total cannot go negative.
    RequireBytes(image, offset, segmentCount, "segment counts");
    counts.SetSize(segmentCount);
    int64 total = 0;
    for (int i = 0; i < segmentCount; ++i) {
        counts[i] = image.data[offset + i];
        total += counts[i];
    }
    offset += segmentCount;
    // The index width follows the point count. Example: 1000 points and counts {2, 2} give 4
    // indices of 2 bytes, 8 bytes in all.
    const int width = pointCount < 65536 ? 2 : 4;
    RequireBytes(image, offset, total * width, "segment indices");
    indices.SetSize(total);
    const unsigned char* in = image.data + offset;
    for (int64 i = 0; i < total; ++i) {
        if (width == 2) {
            uint16_t v;
            std::memcpy(&v, in + 2 * i, 2);
            indices[i] = v;
        } else {
            int32_t v;
            std::memcpy(&v, in + 4 * i, 4);
            indices[i] = v;
        }
    }
    offset += total * width;
}

// Emits a unit arrow along +z from the origin to a tip at z = 1. The shaft has radius
// 0.1·lineWidth up to zh, then a cone of radius r2 runs from zh to the tip. Example: headLength
// 0.5 and headWidth 1 give zh = 0.7 and r2 = 0.1.
void EmitArrowModel(float lineWidth, float headWidth, float headLength) {
    constexpr int kSides = 10;
    float n[kSides][3], ring0[kSides][3], ring1[kSides][3], ring2[kSides][3];
    const float r1 = 0.1f * lineWidth;
    const float zh = 1.0f - 0.6f * headLength;
    const float r2 = 0.2f * headWidth * headLength;
    for (int k = 0; k < kSides; ++k) {
        const double a = static_cast<double>(k) / kSides * 2.0 * kPi;
        const float c = static_cast<float>(std::cos(a));
        const float s = static_cast<float>(std::sin(a));
        n[k][0] = c, n[k][1] = s, n[k][2] = 0.0f;
        ring0[k][0] = r1 * c, ring0[k][1] = r1 * s, ring0[k][2] = 0.0f;
        ring1[k][0] = r1 * c, ring1[k][1] = r1 * s, ring1[k][2] = zh;
        ring2[k][0] = r2 * c, ring2[k][1] = r2 * s, ring2[k][2] = zh;
    }
    const float tip[3] = {0.0f, 0.0f, 1.0f};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    // The 22 faces go out as one run of triangles, each face split into the fan from its first
    // vertex, as a polygon is split when it is rasterised: the same pixels in one draw.
    struct Corner {
        const float* normal;
        const float* vertex;
    };
    auto face = [](std::initializer_list<Corner> corners) {
        const Corner* c = corners.begin();
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
            for (const Corner* v : {&c[0], &c[i], &c[i + 1]}) {
                glNormal3fv(v->normal);
                glVertex3fv(v->vertex);
            }
        }
    };
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < kSides; ++k) {
        const int k1 = (k + 1) % kSides;
        // Ten shaft quads with radial normals.
        face({{n[k], ring0[k]}, {n[k1], ring0[k1]}, {n[k1], ring1[k1]}, {n[k], ring1[k]}});
    }
    for (int k = 0; k < kSides; ++k) {
        const int k1 = (k + 1) % kSides;
        // Ten cone triangles; the tip reuses the first corner's radial normal.
        face({{n[k], ring2[k]}, {n[k1], ring2[k1]}, {n[k], tip}});
    }
    // Both the shaft's base disk and the cone's base are fanned into 8 triangles each, facing −z.
    for (const auto* ring : {ring0, ring2}) {
        for (int k = 1; k + 1 < kSides; ++k) {
            for (const float* v : {ring[0], ring[k], ring[k + 1]}) {
                glNormal3fv(down);
                glVertex3fv(v);
            }
        }
    }
    glEnd();
}

void SegmentPainter::SetStates(const LineStyle& style, bool brightBackground) {
    const float r = style.color[0] / 255.0f;
    const float g = style.color[1] / 255.0f;
    const float b = style.color[2] / 255.0f;
    const int32_t mode = style.EffectiveMode();
    // Solid arrows are lit and opaque; every other mode is unlit and blended, with depth writes
    // off.
    if (mode == kModeSolid) {
        glEnable(GL_LIGHTING);
        const float material[4] = {r, g, b, 0.5f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    } else {
        if (mode == kModeDash) {
            glDisable(GL_LINE_SMOOTH);
            // A bright background blends by the alpha Draw gives each dash; a dark one adds
            // colours, matching the premultiplied dash colours Draw writes there.
            if (brightBackground) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glBlendFunc(GL_ONE, GL_ONE);
            }
        } else if (style.flags & kAdditiveLines) {
            glDisable(GL_LINE_SMOOTH);
            glBlendFunc(GL_ONE, GL_ONE);
        } else {
            glEnable(GL_LINE_SMOOTH);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_LIGHTING);
        // For dashes the colour array Draw passes overrides this colour.
        glColor4f(r, g, b, 1.0f);
    }
    glLineWidth(UsableLineWidth(style.lineWidth));
}

void SegmentPainter::Draw(const LineStyle& style, const Vec3* points, int64 pointCount,
                          const Vec3* directions, const CArray<int>& indices, int64 segmentCount,
                          const DrawContext& context) {
    m_lines.clear();
    m_lineColors.clear();
    m_triangles.clear();
    m_arrows.clear();

    // The eye's z axis in object coordinates: the lift towards the viewer and the axis the
    // arrow heads spread across.
    const double* inv = context.cameraInverse;
    const Vec3d eyeZ{inv[8], inv[9], inv[10]};
    const Vec3d o =
        context.fixed ? Vec3d{0.0, 0.0, 0.001} : Vec3d{0.001 * eyeZ.x, 0.001 * eyeZ.y, 0.001 * eyeZ.z};
    const double eyeZLength = std::sqrt(eyeZ.x * eyeZ.x + eyeZ.y * eyeZ.y + eyeZ.z * eyeZ.z);
    // A degenerate or NaN camera draws nothing; the buffers are already empty.
    if (!(eyeZLength > 0.0)) {  // also a NaN camera
        return;
    }
    const Vec3d v{eyeZ.x / eyeZLength, eyeZ.y / eyeZLength, eyeZ.z / eyeZLength};
    // The head reaches back 0.3·headLength of the segment, and its half-width scales with
    // 0.2·headWidth.
    const double k = 0.3 * style.headLength;
    const double w = 0.2 * style.headWidth;
    const double* m = context.cameraMatrix;
    // Row 2 of the column-major camera matrix: z below is the eye-space depth component of dA +
    // dB.
    const double facingRow[3] = {m[2], m[6], m[10]};

    const int32_t mode = style.EffectiveMode();
    const bool transparent = context.transparentPass != 0;
    // Filled mode draws its lines in the transparent pass and its head triangles in the opaque
    // pass. Strokes, dashes and lines are transparent-pass only; solid arrows are opaque only.
    const bool lines =
        transparent && (mode == -1 || mode == kModeLine || mode == kModeStroke || mode == kModeFilled);
    const bool strokes = transparent && mode == kModeStroke;
    const bool filled = !transparent && mode == kModeFilled;
    const bool solid = !transparent && mode == kModeSolid;
    const bool dashes = transparent && mode == kModeDash;
    const bool anything = lines || filled || solid || dashes;
    const bool drawAway = (style.flags & kDrawAway) != 0;
    const bool drawToward = (style.flags & kDrawToward) != 0;
    const float r = style.color[0] / 255.0f;
    const float g = style.color[1] / 255.0f;
    const float b = style.color[2] / 255.0f;
    const int64 indexCount = indices.GetSize();

    // Reseeding each draw gives every segment the same number on every frame. The number is drawn
    // even for skipped segments, so later segments keep theirs.
    CRandom::Seed(0);
    for (int64 i = 0; i < segmentCount; ++i) {
        const int random = CRandom::Next();  // one per segment, drawn or not
        if (!anything || 2 * i + 1 >= indexCount) {
            continue;
        }
        // Segment i uses the index pair 2i, 2i + 1.
        const int ia = indices[2 * i];
        const int ib = indices[2 * i + 1];
        if (ia < 0 || ib < 0 || ia >= pointCount || ib >= pointCount) {
            continue;
        }
        const Vec3& dA = directions[ia];
        const Vec3& dB = directions[ib];
        const double z = facingRow[0] * (double(dA.x) + dB.x) + facingRow[1] * (double(dA.y) + dB.y) +
                         facingRow[2] * (double(dA.z) + dB.z);
        // An edge-on pair (z exactly 0) is drawn by neither flag.
        if (!((z < 0.0 && drawAway) || (z > 0.0 && drawToward))) {
            continue;
        }
        const Vec3d a{points[ia].x, points[ia].y, points[ia].z};
        const Vec3d bp{points[ib].x, points[ib].y, points[ib].z};
        if (lines) {
            Put(m_lines, a.x + o.x, a.y + o.y, a.z + o.z);
            Put(m_lines, bp.x + o.x, bp.y + o.y, bp.z + o.z);
        }
        if (dashes) {
            // The phase runs 0..11; t = step / 5.5 − 1 spans −1..1, and f = 1 − |t| fades the dash
            // in and out. Example: step 6 gives t ≈ 0.091 and f ≈ 0.909; steps 0 and 11 give f =
            // 0.
            const int64 step = (static_cast<int64>(context.frame) + random) % 12;
            const double t = static_cast<double>(step < 0 ? step + 12 : step) / 5.5 - 1.0;
            const float f = static_cast<float>(t < 0.0 ? t + 1.0 : 1.0 - t);
            if (context.brightBackground) {
                PutColor(m_lineColors, r, g, b, f);
            } else {
                PutColor(m_lineColors, 0.5f * f * r, 0.5f * f * g, 0.5f * f * b, 1.0f);
            }
            const Vec3d ab{bp.x - a.x, bp.y - a.y, bp.z - a.z};
            // The dash covers t ± 0.2 along a→b, so it sweeps from behind a up to b over 12
            // frames.
            Put(m_lines, a.x + (t - 0.2) * ab.x + o.x, a.y + (t - 0.2) * ab.y + o.y,
                a.z + (t - 0.2) * ab.z + o.z);
            Put(m_lines, a.x + (t + 0.2) * ab.x + o.x, a.y + (t + 0.2) * ab.y + o.y,
                a.z + (t + 0.2) * ab.z + o.z);
            continue;
        }
        if (!strokes && !filled && !solid) {
            continue;
        }
        // back points from b towards a; every head sits at b.
        const Vec3d back{a.x - bp.x, a.y - bp.y, a.z - bp.z};
        const double length = std::sqrt(back.x * back.x + back.y * back.y + back.z * back.z);
        if (!(length > 0.0)) {  // no head and no arrow on a segment of zero length
            continue;
        }
        if (solid) {
            // The column-major matrix maps the model's x, y and z axes to length·x, length·y and
            // length·d, with the origin at a. Example: a = (0,0,0) and b = (0,0,2) give x =
            // (1,0,0), y = (0,1,0), and the tip lands on b.
            const Vec3d d{-back.x / length, -back.y / length, -back.z / length};
            const double across = std::sqrt(d.x * d.x + d.y * d.y);
            // Along the z axis the side axis is undefined; any perpendicular serves.
            const Vec3d x = across > 0.0 ? Vec3d{-d.y / across, d.x / across, 0.0} : Vec3d{1.0, 0.0, 0.0};
            const Vec3d y{d.y * x.z - d.z * x.y, d.z * x.x - d.x * x.z, d.x * x.y - d.y * x.x};
            const double matrix[16] = {
                length * x.x, length * x.y, length * x.z, 0.0, length * y.x, length * y.y, length * y.z, 0.0,
                length * d.x, length * d.y, length * d.z, 0.0, a.x,          a.y,          a.z,          1.0};
            m_arrows.insert(m_arrows.end(), matrix, matrix + 16);
            continue;
        }
        const Vec3d u{back.x / length, back.y / length, back.z / length};
        // Not normalised: the head narrows as the segment turns towards the line of sight.
        const Vec3d side{(u.y * v.z - u.z * v.y) * w, (u.z * v.x - u.x * v.z) * w,
                         (u.x * v.y - u.y * v.x) * w};
        // Example: headLength 1, headWidth 1, length 10 and u perpendicular to v give barbs 3
        // units back and ±0.6 sideways.
        const double h = k * length;
        const Vec3d left{bp.x + h * (u.x + side.x), bp.y + h * (u.y + side.y), bp.z + h * (u.z + side.z)};
        const Vec3d right{bp.x + h * (u.x - side.x), bp.y + h * (u.y - side.y), bp.z + h * (u.z - side.z)};
        if (strokes) {
            Put(m_lines, bp.x + o.x, bp.y + o.y, bp.z + o.z);
            Put(m_lines, left.x + o.x, left.y + o.y, left.z + o.z);
            Put(m_lines, bp.x + o.x, bp.y + o.y, bp.z + o.z);
            Put(m_lines, right.x + o.x, right.y + o.y, right.z + o.z);
        } else {
            // Filled heads skip the lift o; they are drawn in the opaque pass, where depth writes
            // stay on.
            Put(m_triangles, bp.x, bp.y, bp.z);
            Put(m_triangles, left.x, left.y, left.z);
            Put(m_triangles, right.x, right.y, right.z);
        }
    }
    DrawArray(GL_TRIANGLES, m_triangles, nullptr);
    // The colour array is passed only for dashes, because only they wrote per-vertex colours.
    DrawArray(GL_LINES, m_lines, dashes ? &m_lineColors : nullptr);
}

}  // namespace lines
