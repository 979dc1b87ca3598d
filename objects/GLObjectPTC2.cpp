/*
 * Reads a particle-track object in either the legacy or the tagged record layout, grows the
 * bounding box from its track positions and draws each glyph as a scaled sphere display list.
 * ReadData picks the reader, then uses the per-record state and position arrays that both readers
 * fill, indexed by particle and step together. Draw runs only in the pass that matches the
 * translucency flag. It colours each glyph from its particle's colour and places it at its track
 * position. The sphere list name in m_nList is shared by the glyph call and ReleaseGL.
 */
#include "GLObjectPTC2.h"

#include <GL/gl.h>

#include <algorithm>

#include "ParticleGlyph.h"
#include "ParticleTracks.h"

CGLObjectPTC2::CGLObjectPTC2(IChildView* ownerView) : CGLObject(L"PTC2", ownerView) {}

CGLObjectPTC2::~CGLObjectPTC2() {
    // The qualified call deletes this object's display list, if there is one.
    CGLObjectPTC2::ReleaseGL();
}

void CGLObjectPTC2::ReadData(int64& offset, const FileImage& image, int length) {
    if (IsTaggedLayout()) {
        ReadData2(offset, image, length);
    } else {
        ReadLegacy(offset, image);
    }
    // The tagged arrays may differ in length, so only records present in both are walked; a record
    // with negative state adds nothing to the box.
    const int64 records = std::min(m_aState.GetSize(), m_aPositions.GetSize());
    for (int64 k = 0; k < records; ++k) {
        if (m_aState[k] >= 0) {
            const auto& p = m_aPositions[k];
            GrowBBox(p.x, p.y, p.z);
        }
    }
    // One animation frame per stored step.
    anim.count = m_nSteps;
}

void CGLObjectPTC2::ReadLegacy(int64& offset, const FileImage& image) {
    ReadCommon(offset, image);
    offset += 4;  // not used
    m_bTranslucent = ReadValue<int32_t>(offset, image);
    m_nParticles = ReadValue<int32_t>(offset, image);
    m_nSteps = ReadValue<int32_t>(offset, image);
    m_fGlyphSize = ReadValue<float>(offset, image);
    m_nTrailInterval = ReadValue<int32_t>(offset, image);
    // The per-particle colour size, the per-step record size and the bytes left are passed, so the
    // counts are checked before any array is sized from them.
    particletracks::RequireTracks(m_nParticles, m_nSteps, sizeof(uint32_t),
                                  sizeof(particletracks::TrackRecord), image.size - offset,
                                  "particle tracks");
    // The product is taken in int64: for example, 100000 particles × 50000 steps is 5e9, which an
    // int would overflow.
    const int64 records = static_cast<int64>(m_nParticles) * m_nSteps;
    m_aColors.SetSize(m_nParticles);
    m_aState.SetSize(records);
    m_aPositions.SetSize(records);
    // Records are particle-major, so k = i × m_nSteps + j; with 3 steps, particle 1 step 2 is
    // record 5.
    int64 k = 0;
    for (int i = 0; i < m_nParticles; ++i) {
        m_aColors[i] = ReadValue<uint32_t>(offset, image);
        for (int j = 0; j < m_nSteps; ++j, ++k) {
            const auto record = ReadValue<particletracks::TrackRecord>(offset, image);
            m_aState[k] = record.state;
            m_aPositions[k] = {record.x, record.y, record.z};
        }
    }
}

void CGLObjectPTC2::ReadData2(int64& offset, const FileImage& image, int length) {
    using namespace ImportOrbiscopeClass;
    offset -= 4;  // the tagged framing starts at the record's length word
    int32_t unused = 0;
    ItemReader items;
    // Item 500 is read into a throwaway, as the legacy reader skips its 4 bytes.
    items.AddPlain(500, unused);
    items.AddPlain(501, m_bTranslucent);
    items.AddPlain(502, m_nParticles);
    items.AddPlain(503, m_nSteps);
    items.AddPlain(504, m_fGlyphSize);
    items.AddPlain(505, m_nTrailInterval);
    items.AddItem(CArrayItem<uint32_t>(506, m_aColors));
    items.AddItem(CArrayItem<int>(507, m_aState));
    items.AddItem(CArrayItem<VGTL::Math::Vector3_T<float>>(508, m_aPositions));
    ReadTaggedRecord(offset, image, items);
    // The lists may be short, but counts beyond one record per payload byte can only make
    // the draw loops spin over nothing.
    particletracks::RequireTracks(m_nParticles, m_nSteps, 0, 1, length, "particle tracks");
}

void CGLObjectPTC2::ReleaseGL() {
    if (m_nList >= 0) {
        glDeleteLists(static_cast<GLuint>(m_nList), 1);
        m_nList = -1;
    }
}

void CGLObjectPTC2::MakeSphereGlyphList() {
    particleglyph::CallSphereGlyphList(m_nList, owner);
}

void CGLObjectPTC2::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    const bool translucent = m_bTranslucent != 0;
    // Translucent objects draw only in the transparent pass, and opaque ones only in the opaque
    // pass.
    if (translucent != (transparentPass != 0)) {
        return;
    }
    particleglyph::SetPassStates(translucent);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Lighting is one-sided, since back faces are culled.
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, particleglyph::kParticleBlue);

    // The uniform glyph scale is size × 0.02, so a size of 5 gives 0.1. The matrix is
    // column-major, so elements 12 to 14 carry the translation.
    const double s = static_cast<double>(m_fGlyphSize) * 0.02;
    double m[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
    ForEachGlyph([&](int i, int64 k) {
        GLfloat material[4];
        particleglyph::ColourOf(m_aColors[i], material);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
        const auto& p = m_aPositions[k];
        m[12] = p.x;
        m[13] = p.y;
        m[14] = p.z;
        // The push and pop keep each glyph's translation from adding up over the loop.
        glPushMatrix();
        glMultMatrixd(m);
        MakeSphereGlyphList();
        glPopMatrix();
    });
}
