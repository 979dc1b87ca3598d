#include "GLObjectPTCL.h"

#include <GL/gl.h>

#include "ParticleGlyph.h"
#include "ParticleTracks.h"

CGLObjectPTCL::CGLObjectPTCL(IChildView* ownerView) : CGLObject(L"PTCL", ownerView) {
    anim.step = 2;
}

CGLObjectPTCL::~CGLObjectPTCL() {
    CGLObjectPTCL::ReleaseGL();
}

void CGLObjectPTCL::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    // Exporters write this record in the legacy layout into tagged files too.
    ReadCommon(offset, image);
    offset += 4;  // not used
    m_nParticles = ReadValue<int32_t>(offset, image);
    m_nSteps = ReadValue<int32_t>(offset, image);
    m_fGlyphSize = ReadValue<float>(offset, image);
    offset += 4;  // not used
    particletracks::RequireTracks(m_nParticles, m_nSteps, 0, sizeof(particletracks::TrackRecord),
                                  image.size - offset, "particle records");
    const int64 count = static_cast<int64>(m_nParticles) * m_nSteps;
    m_aState.SetSize(count);
    m_aX.SetSize(count);
    m_aY.SetSize(count);
    m_aZ.SetSize(count);
    for (int64 k = 0; k < count; ++k) {
        const auto record = ReadValue<particletracks::TrackRecord>(offset, image);
        m_aState[k] = record.state;
        m_aX[k] = record.x;
        m_aY[k] = record.y;
        m_aZ[k] = record.z;
        if (record.state >= 0) {
            GrowBBox(record.x, record.y, record.z);
        }
    }
}

void CGLObjectPTCL::ReleaseGL() {
    if (m_nList >= 0) {
        glDeleteLists(static_cast<GLuint>(m_nList), 1);
        m_nList = -1;
    }
}

void CGLObjectPTCL::MakeSphereGlyphList() {
    particleglyph::CallSphereGlyphList(m_nList, owner);
}

void CGLObjectPTCL::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (transparentPass != 0) {
        return;
    }
    // Objects leave their states set; a glyph particle's wire overlay leaves line mode.
    particleglyph::SetPassStates(false);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    glEnable(GL_LIGHTING);
    // Every particle of this kind is the same blue.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, particleglyph::kParticleBlue);

    const double s = static_cast<double>(m_fGlyphSize) * 0.02;
    const int f = anim.frame;
    if (f < 0 || f >= m_nSteps) {
        return;  // past the last step (or before the first) nothing is drawn
    }
    double m[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
    for (int64 i = 0; i < m_nParticles; ++i) {
        const int64 k = i * m_nSteps + f;
        if (m_aState[k] < 0) {
            continue;
        }
        m[12] = m_aX[k];
        m[13] = m_aY[k];
        m[14] = m_aZ[k];
        glPushMatrix();
        glMultMatrixd(m);
        MakeSphereGlyphList();
        glPopMatrix();
    }
}
