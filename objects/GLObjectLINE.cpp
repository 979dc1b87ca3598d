#include "GLObjectLINE.h"

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kPointBytes = 10;
}  // namespace

CGLObjectLINE::CGLObjectLINE(IChildView* ownerView) : CGLObject(L"LINE", ownerView) {}

CGLObjectLINE::~CGLObjectLINE() {
    CGLObjectLINE::ReleaseGL();
}

void CGLObjectLINE::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    std::vector<linecoordinates> coords;
    float min[3] = {0, 0, 0};
    float range[3] = {0, 0, 0};
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        ReadBytes(&m_style.flags, 4, offset, image);
        ReadBytes(&m_style.mode, 4, offset, image);
        ReadBytes(&m_style.headWidth, 4, offset, image);
        ReadBytes(&m_style.headLength, 4, offset, image);
        ReadBytes(&m_style.lineWidth, 4, offset, image);
        ReadBytes(m_style.color, 4, offset, image);
        const int pointCount = ReadValue<int>(offset, image);
        ReadBytes(min, 12, offset, image);
        ReadBytes(range, 12, offset, image);
        if (pointCount < 0) {
            throw SceneFormatError("negative point count " + std::to_string(pointCount));
        }
        const int64 bytes = static_cast<int64>(pointCount) * kPointBytes;
        RequireBytes(image, offset, bytes, "line points");
        coords.resize(static_cast<size_t>(pointCount));
        if (pointCount > 0) {
            std::memcpy(coords.data(), image.data + offset, static_cast<size_t>(bytes));
        }
        offset += bytes;
        lines::ReadLegacySegments(offset, image, pointCount, m_aCounts, m_aIndices);
    } else {
        offset -= 4;
        CArray<int> indexList;
        ItemReader items;
        items.AddPlain(500, m_style.flags);
        items.AddPlain(501, m_style.mode);
        items.AddPlain(502, m_style.headWidth);
        items.AddPlain(503, m_style.headLength);
        items.AddPlain(504, m_style.lineWidth);
        items.AddPlain(505, m_style.color, 1, 4);
        items.AddPlain(506, min, 4, 3);
        items.AddPlain(507, range, 4, 3);
        items.AddItem(ImportOrbiscopeClass::VectorItem<linecoordinates>(508, coords));
        items.AddItem(ImportOrbiscopeClass::CArrayItem<int, unsigned char>(509, m_aCounts));
        items.AddItem(ImportOrbiscopeClass::CArrayItem<int, unsigned short>(510, indexList));
        items.AddItem(ImportOrbiscopeClass::CArrayItem<int>(511, indexList));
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

void CGLObjectLINE::ReleaseGL() {
    if (m_nList >= 0) {
        glDeleteLists(static_cast<GLuint>(m_nList), 1);
        m_nList = -1;
    }
    m_aPoints.RemoveAll();
    m_aDirections.RemoveAll();
    m_aCounts.RemoveAll();
    m_aIndices.RemoveAll();
}

void CGLObjectLINE::MakeArrowList() {
    if (m_nList < 0) {
        const GLuint list = glGenLists(1);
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
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const bool bright = owner && owner->GetBrightBackground();
    lines::SegmentPainter::SetStates(m_style, bright);
    lines::DrawContext context;
    context.cameraMatrix = cameraMatrix;
    context.cameraInverse = cameraInverse;
    context.fixed = fixed;
    context.frame = anim.frame;
    context.brightBackground = bright;
    context.transparentPass = transparentPass;
    m_painter.Draw(m_style, m_aPoints.GetData(), m_aPoints.GetSize(), m_aDirections.GetData(), m_aIndices,
                   m_aCounts.GetSize(), context);
    const std::vector<double>& arrows = m_painter.ArrowMatrices();
    for (size_t i = 0; i + 16 <= arrows.size(); i += 16) {
        glPushMatrix();
        glMultMatrixd(&arrows[i]);
        MakeArrowList();
        glPopMatrix();
    }
}
