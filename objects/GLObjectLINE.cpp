/*
 * Reads and draws static line segments between quantised points. ReadData decodes points and
 * directions from either layout. Draw passes them to the shared segment painter and places one
 * solid arrow per matrix it returns, each drawn from a display list that is built on first use and
 * freed by ReleaseGL. Only dash mode animates.
 */
#include "GLObjectLINE.h"

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

CGLObjectLINE::CGLObjectLINE(IChildView* ownerView) : CGLObject(L"LINE", ownerView) {}

CGLObjectLINE::~CGLObjectLINE() {
    // The qualified call runs this class's own ReleaseGL, deleting the arrow list if one was made.
    CGLObjectLINE::ReleaseGL();
}

void CGLObjectLINE::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    std::vector<linecoordinates> coords;
    float min[3] = {0, 0, 0};
    float range[3] = {0, 0, 0};
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        lines::ReadLegacyStyle(m_style, offset, image);
        const int pointCount = ReadValue<int>(offset, image);
        // Twelve bytes each: three floats of quantisation minimum and range, used to decode the
        // points below.
        ReadBytes(min, 12, offset, image);
        ReadBytes(range, 12, offset, image);
        ReadArray(coords, pointCount, offset, image, "line points");
        lines::ReadLegacySegments(offset, image, pointCount, m_aCounts, m_aIndices);
    } else {
        offset -= 4;
        CArray<int> indexList;
        ItemReader items;
        lines::AddStyleItems(items, m_style, min, range);
        items.AddItem(ImportOrbiscopeClass::VectorItem<linecoordinates>(508, coords));
        lines::AddSegmentItems(items, m_aCounts, indexList);
        ReadTaggedRecord(offset, image, items);
        lines::FillIndices(m_aCounts, indexList, m_aIndices);
    }

    const int64 n = static_cast<int64>(coords.size());
    m_aPoints.SetSize(n);
    m_aDirections.SetSize(n);
    for (int64 k = 0; k < n; ++k) {
        const linecoordinates& c = coords[static_cast<size_t>(k)];
        m_aPoints[k] = lines::DecodePoint(c.x, c.y, c.z, min, range);
        m_aDirections[k] = lines::DecodeDirection(c.theta, c.phi);
        GrowBBox(m_aPoints[k].x, m_aPoints[k].y, m_aPoints[k].z);
    }
}

void CGLObjectLINE::AdvanceFrame() {
    if (m_style.mode == lines::kModeDash) {
        StepAnimation();
    }
}

bool CGLObjectLINE::IsAnimated() const {
    return m_style.mode == lines::kModeDash;
}

void CGLObjectLINE::ReleaseGL() {
    if (m_nList >= 0) {
        glDeleteLists(static_cast<GLuint>(m_nList), 1);
        // Resetting to -1 makes the next MakeArrowList compile a fresh list.
        m_nList = -1;
    }
}

void CGLObjectLINE::MakeArrowList() {
    if (m_nList < 0) {
        // The list bakes in the current line width, head width and head length; a later style
        // change shows only after ReleaseGL.
        const GLuint list = glGenLists(1);
        // With m_nList still -1, the next call tries again.
        if (list == 0) {
            return;  // no list names left: draw nothing rather than compile into list 0
        }
        m_nList = static_cast<int>(list);
        glNewList(list, GL_COMPILE);
        if (owner) {
            owner->SetSkipSlowFrameCheck(1);
        }
        lines::EmitArrowModel(m_style.lineWidth, m_style.headWidth, m_style.headLength);
        glEndList();
    }
    glCallList(static_cast<GLuint>(m_nList));
}

void CGLObjectLINE::Draw(POINT, const ViewportRecord*, int transparentPass) {
    // Filled polygons, so the solid arrows are drawn solid whatever mode was left set.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const bool bright = owner && owner->GetBrightBackground();
    lines::SegmentPainter::SetStates(m_style, bright);
    const lines::DrawContext context = lines::MakeDrawContext(*this, bright, transparentPass);
    m_painter.Draw(m_style, m_aPoints.GetData(), m_aPoints.GetSize(), m_aDirections.GetData(), m_aIndices,
                   m_aCounts.GetSize(), context);
    const std::vector<double>& arrows = m_painter.ArrowMatrices();
    // Every 16 doubles are one arrow's matrix, multiplied onto the current one for that arrow
    // only.
    for (size_t i = 0; i + 16 <= arrows.size(); i += 16) {
        glPushMatrix();
        glMultMatrixd(&arrows[i]);
        MakeArrowList();
        glPopMatrix();
    }
}
