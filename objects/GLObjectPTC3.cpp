/*
 * Reads glyph particle tracks from either the legacy byte layout or the tagged layout, then trims
 * the mesh glyph and grows the bounding box from every present position. Draw decides for each
 * pass whether the solid glyphs, the wire overlay or both are drawn, sets the shared GL state and
 * calls DrawGlyphs. DrawGlyphs walks ForEachGlyph and places each glyph with GlyphMatrix. Every
 * glyph type except points is replayed from the single display list in m_nList: the first
 * Make…GlyphList to run compiles it and later calls replay it. ReleaseGL deletes that list, so the
 * next draw compiles it again.
 */
#include "GLObjectPTC3.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "ParticleGlyph.h"
#include "ParticleTracks.h"

namespace {

using Vec3 = CGLObjectPTC3::Vec3;

}  // namespace

CGLObjectPTC3::CGLObjectPTC3(IChildView* ownerView) : CGLObject(L"PTC3", ownerView) {}

CGLObjectPTC3::~CGLObjectPTC3() {
    // Frees the display list so its GL name is not left allocated once the object is gone.
    CGLObjectPTC3::ReleaseGL();
}

// For example, with 10 steps and a list of 25 entries, particle 2 starts at 20 and gets 5 entries,
// and particle 3 gets 0.
int CGLObjectPTC3::StepsOf(size_t listSize, int i) const {
    const int64 start = static_cast<int64>(i) * m_nSteps;
    const int64 left = static_cast<int64>(listSize) - start;
    return left <= 0 ? 0 : static_cast<int>(std::min<int64>(left, m_nSteps));
}

void CGLObjectPTC3::ReadData(int64& offset, const FileImage& image, int length) {
    if (IsTaggedLayout()) {
        ReadData2(offset, image, length);
    } else {
        ReadLegacy(offset, image);
    }
    // Runs before anything is drawn, so the mesh normals always match the vertices one for one.
    SettleMesh();
    // Only indices present in both lists are read, and an absent particle (negative state) does
    // not widen the box.
    const size_t records = std::min(m_states.size(), m_positions.size());
    for (size_t k = 0; k < records; ++k) {
        if (m_states[k] >= 0) {
            GrowBBox(m_positions[k].x, m_positions[k].y, m_positions[k].z);
        }
    }
    // The animation cycles over the stored steps.
    anim.count = m_nSteps;
}

void CGLObjectPTC3::ReadLegacy(int64& offset, const FileImage& image) {
    ReadCommon(offset, image);
    offset += 8;  // two words not used
    m_nGlyphType = ReadValue<int32_t>(offset, image);
    offset += 4;  // not used
    m_nTrailStep = ReadValue<int32_t>(offset, image);
    m_fGlyphSize = ReadValue<float>(offset, image);
    m_nSteps = ReadValue<int32_t>(offset, image);
    m_nParticles = ReadValue<int32_t>(offset, image);
    const bool oriented = IsOriented(m_nGlyphType);
    // Bytes per particle and step: colour, state and position, plus the second direction for
    // oriented types. An arrow record is therefore 32 bytes.
    const int64 perRecord = 4 + 4 + 12 + (oriented ? 12 : 0);
    // The counts are checked against the bytes left before any list is resized.
    particletracks::RequireTracks(m_nParticles, m_nSteps, 0, perRecord, image.size - offset,
                                  "glyph particles");
    const int64 steps = m_nSteps;
    const int64 records = static_cast<int64>(m_nParticles) * steps;
    m_colors.resize(static_cast<size_t>(records));
    m_states.resize(static_cast<size_t>(records));
    m_positions.resize(static_cast<size_t>(records));
    if (oriented) {
        m_directions.resize(static_cast<size_t>(records));
    }
    // Without steps there is nothing per particle, however many particles the record names.
    for (int64 i = 0; steps > 0 && i < m_nParticles; ++i) {
        const int64 first = i * steps;
        // Each particle's data is stored in blocks: all of its T colours, then all T states, then
        // positions, then directions.
        ReadArray(m_colors.data() + first, steps, offset, image, "particle list");
        ReadArray(m_states.data() + first, steps, offset, image, "particle list");
        ReadArray(m_positions.data() + first, steps, offset, image, "particle list");
        if (oriented) {
            ReadArray(m_directions.data() + first, steps, offset, image, "particle list");
        }
    }
    // The mesh block exists only for the mesh type and a nonzero leading word. Short-circuiting
    // means that word is not read for any other type.
    if (m_nGlyphType != kMesh || ReadValue<int32_t>(offset, image) == 0) {
        return;
    }
    const bool hasNormals = ReadValue<int32_t>(offset, image) != 0;
    const int32_t triangles = ReadValue<int32_t>(offset, image);
    if (triangles < 0) {
        throw SceneFormatError("mesh glyph of " + std::to_string(triangles) + " triangles");
    }
    const int64 vertices = static_cast<int64>(triangles) * 3;
    // For example, 2 triangles with normals are 6 vertices, which need 6 × 12 × 2 = 144 bytes.
    RequireBytes(image, offset, vertices * 12 * (hasNormals ? 2 : 1), "mesh glyph");
    ReadArray(m_meshVertices, vertices, offset, image, "mesh glyph");
    if (hasNormals) {
        ReadArray(m_meshNormals, vertices, offset, image, "mesh glyph");
    }
}

void CGLObjectPTC3::ReadData2(int64& offset, const FileImage& image, int length) {
    using namespace ImportOrbiscopeClass;
    offset -= 4;  // the tagged framing starts at the record's length word
    // Receives items 500, 502 and 504, whose values are not kept.
    int32_t unused = 0;
    ItemReader items;
    items.AddPlain(500, unused);
    items.AddPlain(501, m_nFlags);
    items.AddPlain(502, unused);
    items.AddPlain(503, m_nGlyphType);
    items.AddPlain(504, unused);
    items.AddPlain(505, m_nTrailStep);
    items.AddPlain(506, m_fGlyphSize);
    items.AddPlain(507, m_nSteps);
    items.AddPlain(508, m_nParticles);
    items.AddPlain(509, m_wireColor);
    items.AddItem(VectorItem<uint32_t>(510, m_colors));
    items.AddItem(VectorItem<int>(511, m_states));
    items.AddItem(VectorItem<Vec3>(512, m_positions));
    items.AddItem(VectorItem<Vec3>(513, m_directions));
    items.AddItem(VectorItem<Vec3>(514, m_meshVertices));
    items.AddItem(VectorItem<Vec3>(515, m_meshNormals));
    ReadTaggedRecord(offset, image, items);
    // Short lists are allowed, but counts beyond one record per payload byte can only make
    // the draw loops spin over nothing.
    particletracks::RequireTracks(m_nParticles, m_nSteps, 0, 1, length, "glyph particles");
}

void CGLObjectPTC3::SettleMesh() {
    const size_t given = m_meshVertices.size();
    // For example, 7 vertices keep 6. Normals given for all 7 are cut to 6, and any other count of
    // normals is rebuilt.
    const size_t whole = given / 3 * 3;
    m_meshVertices.resize(whole);
    if (m_meshNormals.size() == given) {
        m_meshNormals.resize(whole);
        return;
    }
    // No normals, or a count that does not pair with the vertices: one flat normal per
    // triangle; a degenerate triangle keeps a zero normal.
    m_meshNormals.assign(whole, Vec3());
    for (size_t t = 0; t < whole; t += 3) {
        const Vec3& p0 = m_meshVertices[t];
        // The right-hand cross product of the two edges from the first corner.
        Vec3 n = (m_meshVertices[t + 1] - p0).Cross(m_meshVertices[t + 2] - p0);
        n.Normalize();
        m_meshNormals[t] = m_meshNormals[t + 1] = m_meshNormals[t + 2] = n;
    }
}

void CGLObjectPTC3::ReleaseGL() {
    if (m_nList >= 0) {
        glDeleteLists(static_cast<GLuint>(m_nList), 1);
        m_nList = -1;
    }
}

template <class Emit>
void CGLObjectPTC3::CallList(Emit emit) {
    if (m_nList < 0) {
        // If no name can be had, the glyph is emitted directly on every call instead of from a
        // list.
        const GLuint name = glGenLists(1);
        if (name == 0) {
            emit();
            return;
        }
        if (owner) {
            owner->SetSkipSlowFrameCheck(1);
        }
        glNewList(name, GL_COMPILE);
        emit();
        glEndList();
        m_nList = static_cast<int>(name);
    }
    glCallList(static_cast<GLuint>(m_nList));
}

void CGLObjectPTC3::MakeSphereGlyphList() {
    // Passes the same m_nList, so the sphere shares the object's one list slot.
    particleglyph::CallSphereGlyphList(m_nList, owner);
}

void CGLObjectPTC3::MakeArrowGlyphList() {
    // A flat arrow along +x, 5 long, 4 wide, with an upright fin of the same length.
    CallList([] {
        glNormal3f(0, 0, 1);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3f(5, 0, 0);
        glVertex3f(0, -2, 0);
        glVertex3f(0, 2, 0);
        glEnd();
        glNormal3f(0, 1, 0);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3f(5, 0, 0);
        glVertex3f(0, 0, 2);
        glVertex3f(0, 0, 0);
        glEnd();
    });
}

void CGLObjectPTC3::MakePlateGlyphList() {
    // A quad from x 0 to 1 and y −1 to 1, facing +z.
    CallList([] {
        glNormal3f(0, 0, 1);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3f(0, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(0, 1, 0);
        glVertex3f(1, 1, 0);
        glEnd();
    });
}

void CGLObjectPTC3::MakeMeshGlyphList() {
    // The mesh's z axis becomes the glyph's x axis, the direction of travel.
    CallList([this] {
        glBegin(GL_TRIANGLES);
        for (size_t k = 0; k < m_meshVertices.size(); ++k) {
            const Vec3& n = m_meshNormals[k];
            const Vec3& v = m_meshVertices[k];
            // Normals get the same mapping as the vertices, so lighting turns with the glyph; mesh
            // point (0, 0, 1) lands at (1, 0, 0).
            glNormal3f(n.z, -n.x, -n.y);
            glVertex3f(v.z, -v.x, -v.y);
        }
        glEnd();
    });
}

void CGLObjectPTC3::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (visible == 0) {
        return;
    }
    const bool transparent = transparentPass != 0;
    const bool translucent = (m_nFlags & kTranslucentBits) != 0;
    // Translucent glyphs are drawn in the transparent pass and opaque ones in the opaque pass.
    const bool solid = translucent == transparent;
    // The overlay has its own pass choice. For example, flags 0x40 turn the wire on with its
    // transparent bits clear, so it is drawn in the opaque pass.
    const bool wire = (m_nFlags & kWireBits) != 0 && ((m_nFlags & kWireTransparentBits) != 0) == transparent;
    if (!solid && !wire) {
        return;
    }
    particleglyph::SetPassStates(transparent);
    // Only the polyhedron and point types get back faces culled. Arrows, plates and meshes, and
    // any wire-only pass, show both faces.
    if (solid && (m_nGlyphType == kPolyhedron || m_nGlyphType == kPoint)) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // The default material, which a lit glyph's own colour then replaces.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, particleglyph::kParticleBlue);
    // Lets the overlay's lines sit on the solid glyphs without depth fighting.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    if (solid) {
        // The solid glyphs come first, so the overlay lines are drawn over the filled glyphs.
        DrawGlyphs(0);
    }
    if (wire) {
        DrawGlyphs(1);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void CGLObjectPTC3::DrawGlyphs(int wire) {
    const int32_t type = m_nGlyphType;
    bool lit = false;
    if (wire) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_LIGHTING);
    } else {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Point glyphs are never lit.
        lit = (m_nFlags & kLitBit) != 0 && type != kPoint;
        // Two-sided lighting is turned off whenever the lit bit is set, including for points.
        if ((m_nFlags & kLitBit) != 0) {
            glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
        }
        if (lit) {
            glEnable(GL_LIGHTING);
        } else {
            glDisable(GL_LIGHTING);
        }
    }
    const GLubyte wireRgb[3] = {static_cast<GLubyte>(m_wireColor & 0xFF),
                                static_cast<GLubyte>((m_wireColor >> 8) & 0xFF),
                                static_cast<GLubyte>((m_wireColor >> 16) & 0xFF)};
    // The overlay uses one colour throughout. Solid glyphs take their entry's colour, as the
    // material when lit and as the current colour otherwise.
    auto setColour = [&](size_t k) {
        if (wire) {
            glColor3ubv(wireRgb);
            return;
        }
        GLfloat rgba[4];
        particleglyph::ColourOf(m_colors[k], rgba);
        if (lit) {
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba);
        } else {
            glColor3fv(rgba);
        }
    };
    if (type == kPoint) {
        if (!(m_fGlyphSize > 0.0f)) {
            return;  // no point is 0 pixels wide (nor is GL asked for one)
        }
        // A point glyph is a translation only: all of them go into one primitive, in the
        // same order and at the same places as one point per particle.
        glPointSize(m_fGlyphSize);
        glBegin(GL_POINTS);
        ForEachGlyph(wire != 0, [&](int, size_t k, int) {
            setColour(k);
            const Vec3& p = m_positions[k];
            glVertex3f(p.x, p.y, p.z);
        });
        glEnd();
        return;
    }
    double m[16];
    ForEachGlyph(wire != 0, [&](int i, size_t k, int b) {
        setColour(k);
        // The push and pop keep each glyph's transform from adding onto the next one.
        GlyphMatrix(i, k, b, m);
        glPushMatrix();
        glMultMatrixd(m);
        switch (type) {
            case kPolyhedron:
                MakeSphereGlyphList();
                break;
            case kArrow:
                MakeArrowGlyphList();
                break;
            case kPlate:
                MakePlateGlyphList();
                break;
            // ForEachGlyph visits nothing outside types 3 to 7, so only the mesh type reaches this
            // branch.
            default:
                MakeMeshGlyphList();
                break;
        }
        glPopMatrix();
    });
}

void CGLObjectPTC3::GlyphMatrix(int i, size_t k, int b, double m[16]) const {
    // For example, a size of 50 gives a scale of 1.
    const double c = static_cast<double>(m_fGlyphSize) * 0.02;
    const Vec3& p = m_positions[k];
    // Column-major: uniform scale on the diagonal and the position in elements 12 to 14.
    const double placed[16] = {c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, p.x, p.y, p.z, 1};
    std::copy(std::begin(placed), std::end(placed), m);
    if (!IsOriented(m_nGlyphType)) {
        if (m_nGlyphType == kPoint) {
            // For the point type the matrix is a pure translation.
            m[0] = m[5] = m[10] = 1.0;
        }
        return;
    }
    // Along the track (from the step before to the step after, clamped to the particle's
    // own steps), turned about it by the stored direction.
    const size_t first = static_cast<size_t>(i) * static_cast<size_t>(m_nSteps);
    const int count = StepsOf(m_positions.size(), i);
    // With 10 steps, step 0 uses steps 0→1, step 9 uses 8→9 and step 4 uses 3→5.
    Vec3 d = m_positions[first + static_cast<size_t>(std::min(b + 1, count - 1))] -
             m_positions[first + static_cast<size_t>(std::max(b - 1, 0))];
    Vec3 w = m_directions[k];
    d.Normalize();
    w.Normalize();
    // The glyph's x axis follows the track, y follows the stored direction and z is their cross
    // product.
    const Vec3 columns[3] = {d, w, d.Cross(w)};
    // Each axis is scaled by c, and the translation from placed is kept.
    for (int col = 0; col < 3; ++col) {
        m[4 * col] = c * columns[col].x;
        m[4 * col + 1] = c * columns[col].y;
        m[4 * col + 2] = c * columns[col].z;
    }
}
