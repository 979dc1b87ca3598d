/*
 * Reads an animated surface in either layout and decodes its quantised vertices into base
 * positions, unmoved normals and displacements. Every draw sends the polygons immediately, moving
 * each vertex along its displacement by the phase of the current animation frame. Draw enables
 * polygon offset when the flags ask for it, then runs Fill and Outline. Each of these selects
 * faces by the flags and the pass, sets GL state through the surface helpers, and draws with
 * DrawImmediate or DrawSilhouette. The texture is looked up through a link that searches the
 * owner's objects again when their list revision changes.
 */
#include "GLObjectPOL2.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OscillationPhase.h"

using surface::FaceSelection;
using surface::Vec3;

CGLObjectPOL2::CGLObjectPOL2(IChildView* ownerView) : CGLObject(L"POL2", ownerView) {}

CGLObjectPOL2::~CGLObjectPOL2() {
    // Qualified, so the call goes to this class's own ReleaseGL.
    CGLObjectPOL2::ReleaseGL();
}

void CGLObjectPOL2::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    std::vector<polygoncoordinates> coords;
    surface::StoredPolygons stored;  // tagged layout: the polygon items, kept after the vertices
    float min[3] = {0, 0, 0};
    float range[3] = {0, 0, 0};
    const bool tagged = IsTaggedLayout();
    if (!tagged) {
        ReadCommon(offset, image);
        ReadBytes(&surfaceFlags, 4, offset, image);
        ReadBytes(color, 4, offset, image);
        const int vertexCount = ReadValue<int>(offset, image);
        // Legacy order: the animation settings with the position minimum and range, then the
        // vertices, then the polygons.
        oscillation::ReadLegacySettings(offset, image, m_bSigned, m_bBounce, m_bSmooth, m_nPeriod, min,
                                        range);
        oscillation::ReadLegacyPoints(offset, image, vertexCount, coords, "animated surface vertex");
        surface::ReadLegacyPolygons(offset, image, vertexCount, polygonSizes, indices);
    } else {
        offset -= 4;
        ItemReader items;
        items.AddPlain(500, surfaceFlags);
        items.AddPlain(501, color, 1, 4);
        items.AddPlain(502, min, 4, 3);
        items.AddPlain(503, range, 4, 3);
        items.AddItem(ImportOrbiscopeClass::VectorItem<polygoncoordinates>(504, coords));
        // Items 505 to 507 only note where the sizes and the 2- or 4-byte indices lie in the
        // image; they are checked and copied once the vertex count is known.
        surface::AddPolygonItems(items, stored);
        items.AddPlain(508, m_bSigned);
        items.AddPlain(509, m_bBounce);
        items.AddPlain(510, m_bSmooth);
        items.AddPlain(511, m_nPeriod);
        items.AddItem(ImportOrbiscopeClass::VectorItem<UVCoordinate>(512, uvs));
        ReadTaggedRecord(offset, image, items);
    }

    // Both layouts end here with the same coordinate array, so the three vertex arrays always have
    // one entry per stored vertex.
    const int64 n = static_cast<int64>(coords.size());
    vertices.SetSize(n);
    normals.SetSize(n);
    displacements.SetSize(n);
    for (int64 k = 0; k < n; ++k) {
        const polygoncoordinates& c = coords[static_cast<size_t>(k)];
        // Each 16-bit coordinate maps linearly onto min to min+range: 0 gives min, 65535 gives
        // min+range.
        vertices[k] = surface::DecodePosition(c.x, c.y, c.z, min, range);
        normals[k] = surface::DecodeNormal(c.theta, c.phi);
        displacements[k] = Vec3(c.dx, c.dy, c.dz);
        // A fixed object keeps an empty box: it does not widen the scene bounds.
        if (!fixed) {
            GrowBBox(vertices[k].x, vertices[k].y, vertices[k].z);
        }
    }
    if (tagged) {
        // Every index is checked against the n vertices, and a polygon that runs past the indices
        // or names a missing vertex throws SceneFormatError; only polygons with 3 or more vertices
        // are kept.
        surface::KeepDrawablePolygons(stored, n, polygonSizes, indices);
    }
}

void CGLObjectPOL2::ReleaseGL() {
    // Drawn immediately: no GL names of its own, and the geometry stays for a context made
    // again.
}

void CGLObjectPOL2::VertexAtPhase(int k, float phase) const {
    const Vec3& p = vertices[k];
    const Vec3& d = displacements[k];
    // Phase 0 sends the base position and 0.5 sends the point halfway along the displacement.
    glVertex3f(p.x + phase * d.x, p.y + phase * d.y, p.z + phase * d.z);
}

float CGLObjectPOL2::Phase(int frame) const {
    return static_cast<float>(
        oscillation::Phase(frame, m_nPeriod, m_bBounce != 0, m_bSmooth != 0, m_bSigned != 0));
}

// Any texture of the same id: animated surfaces have no texture filter.
CGLObjectTEX* CGLObjectPOL2::FindTexture() const {
    // The link searches again when the owner's object list revision changes; a null owner gives
    // null.
    return m_textureLink.Get(owner, id, -1);
}

void CGLObjectPOL2::LinkTexture(const surface::TextureIndex& index, unsigned revision) {
    // Sets the texture from a prebuilt index instead of scanning the owner's objects.
    m_textureLink.Link(index, revision, id, -1);
}

void CGLObjectPOL2::Draw(POINT, const ViewportRecord*, int transparentPass) {
    if (surface::UsesPolygonOffset(surfaceFlags)) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    Fill(transparentPass);
    Outline(transparentPass);
    // Disabled unconditionally, so no offset carries over to the next object.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void CGLObjectPOL2::Fill(int transparentPass) {
    // A side draws in pass 1 when its transparent bit is set and in pass 0 when it is clear: a
    // front fill with the front-transparent bit draws only in the transparent pass.
    const FaceSelection selection = surface::FillSelection(surfaceFlags, transparentPass);
    if (!selection.Any()) {
        return;
    }
    surface::SetFillBlending(transparentPass);
    surface::SetCulling(selection);
    // Back faces are lit with their own normals, because both sides can be filled.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // When lit, the colour becomes the ambient and diffuse material with a white specular;
    // otherwise it is a flat colour with the object's alpha.
    surface::SetFillColour((surfaceFlags & surface::kLit) != 0, color, alpha);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!(surfaceFlags & surface::kSilhouette)) {
        DrawImmediate();
        return;
    }
    // Bright backgrounds take alpha blending and dark ones additive blending; depth writes are off
    // either way.
    surface::SetSilhouetteBlending(owner && owner->GetBrightBackground());
    DrawSilhouette();
}

void CGLObjectPOL2::Outline(int transparentPass) {
    const FaceSelection selection = surface::OutlineSelection(surfaceFlags, transparentPass);
    if (!selection.Any()) {
        return;
    }
    // Outlines are dark grey lines, blended additively in the transparent pass.
    surface::SetOutlineState(transparentPass, alpha);
    surface::SetCulling(selection);
    DrawImmediate();
}

void CGLObjectPOL2::DrawImmediate() {
    CGLObjectTEX* tex = textured ? FindTexture() : nullptr;
    if (tex) {
        // The texture is created before the texture name is read, because only then can that name
        // be valid.
        tex->CreateTexture();
    }
    if (owner) {
        owner->SetSkipSlowFrameCheck(1);
    }
    const bool withTexture = tex && tex->textureName != CGLObjectTEX::kNoTexture;
    bool scrolls = false;
    GLint previousMode = GL_MODELVIEW;
    if (withTexture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex->textureName);
        float shift[3];
        // For example, a scroll vector (0.1, 0, 0) at frame 30 gives a shift of 3; with a scroll
        // limit of 2 the distance wraps to 3 - 2 = 1, giving (1, 0, 0).
        scrolls = surface::TextureScroll(tex, anim.frame, shift);
        if (scrolls) {
            // The current matrix mode is saved and the texture matrix pushed; both are restored
            // after the polygons are drawn.
            glGetIntegerv(GL_MATRIX_MODE, &previousMode);
            glMatrixMode(GL_TEXTURE);
            glPushMatrix();
            glLoadIdentity();
            glTranslatef(shift[0], shift[1], shift[2]);
            glMatrixMode(static_cast<GLenum>(previousMode));
        }
    }
    // One phase, computed once, serves every vertex of this draw.
    const float x = Phase(anim.frame);
    int64 start = 0;
    for (int64 j = 0; j < polygonSizes.GetSize(); ++j) {
        const int size = polygonSizes[j];
        glBegin(GL_POLYGON);
        // Polygons are read from indices one after another, each starting where the previous one
        // ended.
        for (int64 i = start; i < start + size; ++i) {
            const int k = indices[i];
            const Vec3& n = normals[k];
            glNormal3f(n.x, n.y, n.z);
            if (withTexture) {
                float u, v;
                surface::TexCoordOf(static_cast<size_t>(k), vertices[k], uvs, *tex, u, v);
                glTexCoord2f(u, v);
            }
            VertexAtPhase(k, x);
        }
        glEnd();
        start += size;
    }
    if (scrolls) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(previousMode));
    }
}

void CGLObjectPOL2::DrawSilhouette() {
    glDisable(GL_LIGHTING);
    const Vec3 w = surface::SilhouetteViewDirection(cameraMatrix);
    // Each channel has a floor of 0.1, so even a black surface shows its silhouette.
    const float cR = std::max(color[0] / 255.0f, 0.1f);
    const float cG = std::max(color[1] / 255.0f, 0.1f);
    const float cB = std::max(color[2] / 255.0f, 0.1f);
    const float x = Phase(anim.frame);
    int64 start = 0;
    for (int64 j = 0; j < polygonSizes.GetSize(); ++j) {
        const int size = polygonSizes[j];
        glBegin(GL_POLYGON);
        for (int64 i = start; i < start + size; ++i) {
            const int k = indices[i];
            const Vec3& n = normals[k];
            // The factor is (1 - d²)²: 0 where the normal faces the view, 1 edge-on, and 0.75² ≈
            // 0.32 at d = 0.5, so outline regions glow the most.
            const float s = surface::SilhouetteFactor(w, n);
            glColor4f(s * cR, s * cG, s * cB, alpha);
            glNormal3f(n.x, n.y, n.z);
            VertexAtPhase(k, x);
        }
        glEnd();
        start += size;
    }
}
