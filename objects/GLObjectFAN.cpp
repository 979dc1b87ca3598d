/*
 * Reads a fan record, either in the fixed legacy layout or as tagged items, and then counts the
 * polygons that can be drawn. At each animation tick, AdvanceFrame first adds R into M and then
 * replaces R by S R. Transform maps a vertex to R v + M p. Draw transforms one polygon at a time
 * into a scratch buffer and emits it as a lit GL polygon with one flat normal. Draw depends on
 * CountDrawable having run after the last read, so that m_nDrawable and the buffer size match the
 * arrays.
 */
#include "GLObjectFAN.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

CGLObjectFAN::CGLObjectFAN(IChildView* ownerView) : CGLObject(L"FAN ", ownerView) {}

CGLObjectFAN::~CGLObjectFAN() = default;

void CGLObjectFAN::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        // Legacy layout: S as nine row-major floats, then p as three.
        ReadBytes(m_stepRotation, 36, offset, image);
        ReadBytes(m_stepTranslation, 12, offset, image);
        const int polygonCount = ReadValue<int>(offset, image);
        ReadValue<int>(offset, image);  // total vertex count: each polygon carries its own
        if (polygonCount < 0) {
            throw SceneFormatError("negative polygon count " + std::to_string(polygonCount));
        }
        // Every polygon takes at least 8 bytes, so the count is bounded before anything grows.
        RequireBytes(image, offset, static_cast<int64>(polygonCount) * 8, "fan polygons");
        // Sizes and colours are sized up front; vertices are appended polygon by polygon into one
        // flat list, so polygon j starts at the sum of the sizes before it.
        m_aPolygonSizes.SetSize(polygonCount);
        m_aPolygonColors.SetSize(polygonCount);
        for (int j = 0; j < polygonCount; ++j) {
            const int n = ReadValue<int>(offset, image);
            if (n < 0) {
                throw SceneFormatError("fan polygon " + std::to_string(j) + " of " + std::to_string(n) +
                                       " vertices");
            }
            m_aPolygonSizes[j] = n;
            m_aPolygonColors[j] = ReadValue<uint32_t>(offset, image);
            // Each polygon's n vertices need 12 bytes apiece, checked before the list grows.
            RequireBytes(image, offset, static_cast<int64>(n) * 12, "fan vertices");
            const int64 start = m_aVertices.GetSize();
            m_aVertices.SetSize(start + n);
            ReadArray(m_aVertices.GetData() + start, n, offset, image, "fan vertices");
        }
    } else {
        offset -= 4;
        ItemReader items;
        items.AddPlain(500, m_stepRotation, 4, 9);
        items.AddPlain(501, m_stepTranslation, 4, 3);
        // Tagged arrays arrive independently and may disagree in length; CountDrawable limits
        // drawing to what they jointly cover.
        items.AddItem(ImportOrbiscopeClass::CArrayItem<int>(502, m_aPolygonSizes));
        items.AddItem(ImportOrbiscopeClass::CArrayItem<uint32_t>(503, m_aPolygonColors));
        items.AddItem(ImportOrbiscopeClass::CArrayItem<Vec3>(504, m_aVertices));
        ReadTaggedRecord(offset, image, items);
    }
    CountDrawable();
}

// Walks the polygons in order and stops at the first one with a negative size or with vertices
// past the list. Example: sizes {3, 4, 5} over 9 vertices gives 2 drawable polygons (5 would need
// 12) and a largest size of 4.
void CGLObjectFAN::CountDrawable() {
    // A polygon needs both a size and a colour.
    const int64 polygons = std::min(m_aPolygonSizes.GetSize(), m_aPolygonColors.GetSize());
    const int64 vertexCount = m_aVertices.GetSize();
    int64 start = 0;
    int largest = 0;
    m_nDrawable = 0;
    for (int64 j = 0; j < polygons; ++j) {
        const int n = m_aPolygonSizes[j];
        if (n < 0 || start + n > vertexCount) {
            break;
        }
        largest = std::max(largest, n);
        start += n;
        m_nDrawable = j + 1;
    }
    // Sized to the largest drawable polygon so that Draw never indexes past it.
    m_transformed.resize(static_cast<size_t>(largest));
}

void CGLObjectFAN::AdvanceFrame() {
    for (int i = 0; i < 9; ++i) {
        m_offsetSum[i] += m_rotation[i];
    }
    float next[9];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // next = S R, both row-major.
            next[3 * row + col] = m_stepRotation[3 * row] * m_rotation[col] +
                                  m_stepRotation[3 * row + 1] * m_rotation[3 + col] +
                                  m_stepRotation[3 * row + 2] * m_rotation[6 + col];
        }
    }
    std::copy(next, next + 9, m_rotation);
    StepAnimation();
}

CGLObjectFAN::Vec3 CGLObjectFAN::Transform(const Vec3& v) const {
    const float* r = m_rotation;
    const float* m = m_offsetSum;
    const float* p = m_stepTranslation;
    // Each row is R v plus that row of M times p.
    return Vec3(r[0] * v.x + r[1] * v.y + r[2] * v.z + m[0] * p[0] + m[1] * p[1] + m[2] * p[2],
                r[3] * v.x + r[4] * v.y + r[5] * v.z + m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
                r[6] * v.x + r[7] * v.y + r[8] * v.z + m[6] * p[0] + m[7] * p[1] + m[8] * p[2]);
}

void CGLObjectFAN::Draw(POINT, const ViewportRecord*, int) {
    // Opaque filled polygons whatever an earlier object left on: a translucent glyph
    // particle or an additive line leaves blending on, a wire mesh leaves line mode.
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    const float specular[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    int64 start = 0;
    for (int64 j = 0; j < m_nDrawable; ++j) {
        const int n = m_aPolygonSizes[j];
        const uint32_t color = m_aPolygonColors[j];
        // Low byte red, then green, then blue. For example, 0x0000FF00 gives pure green.
        const float diffuse[4] = {(color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                                  ((color >> 16) & 0xFF) / 255.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glEnable(GL_LIGHTING);
        for (int i = 0; i < n; ++i) {
            m_transformed[static_cast<size_t>(i)] = Transform(m_aVertices[start + i]);
        }
        // Advanced even for skipped polygons, so that the next polygon's vertices still start in
        // the right place.
        start += n;
        // Fewer than three vertices make no polygon and have no normal.
        if (n < 3) {
            continue;
        }
        const Vec3& w0 = m_transformed[0];
        const Vec3& w1 = m_transformed[1];
        const Vec3& w2 = m_transformed[2];
        // The normal comes from the first three transformed vertices alone.
        Vec3 normal = (w2 - w1).Cross(w0 - w1);
        normal.Normalize();
        glBegin(GL_POLYGON);
        for (int i = 0; i < n; ++i) {
            // The same normal for every vertex gives each polygon flat shading.
            glNormal3f(normal.x, normal.y, normal.z);
            const Vec3& v = m_transformed[static_cast<size_t>(i)];
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
}
