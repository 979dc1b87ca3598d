/*
 * Reads and draws line segments whose points oscillate along their own displacement vectors.
 * ReadData decodes the stored points into base positions, directions and displacements.
 * AdvanceFrame moves a tick counter, which ComputeLin2Phase turns into a factor. Draw adds each
 * displacement times that factor to its base position, hands the result to the shared segment
 * painter, then emits its solid arrows.
 */
#include "GLObjectLIN2.h"

#include <GL/gl.h>

#include <climits>
#include <cstring>
#include <string>

#include "OscillationPhase.h"

CGLObjectLIN2::CGLObjectLIN2(IChildView* ownerView) : CGLObject(L"LIN2", ownerView) {}

CGLObjectLIN2::~CGLObjectLIN2() = default;

void CGLObjectLIN2::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    std::vector<linecoordinates> coords;
    float min[3] = {0, 0, 0};
    float range[3] = {0, 0, 0};
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        lines::ReadLegacyStyle(m_style, offset, image);
        const int pointCount = ReadValue<int>(offset, image);
        // In legacy records the oscillation settings, together with the quantisation minimum and
        // range, lie between the point count and the points.
        oscillation::ReadLegacySettings(offset, image, m_bSigned, m_bBounce, m_bSmooth, m_nPeriod, min,
                                        range);
        oscillation::ReadLegacyPoints(offset, image, pointCount, coords, "oscillating vector point");
        lines::ReadLegacySegments(offset, image, pointCount, m_aCounts, m_aIndices);
    } else {
        offset -= 4;
        CArray<int> indexList;
        ItemReader items;
        lines::AddStyleItems(items, m_style, min, range);
        items.AddItem(ImportOrbiscopeClass::VectorItem<linecoordinates>(508, coords));
        lines::AddSegmentItems(items, m_aCounts, indexList);
        items.AddPlain(512, m_bSigned);
        items.AddPlain(513, m_bBounce);
        items.AddPlain(514, m_bSmooth);
        items.AddPlain(515, m_nPeriod);
        ReadTaggedRecord(offset, image, items);
        // Segment counts and the flat index list are read as separate items and combined into
        // m_aIndices only once the whole record is in.
        lines::FillIndices(m_aCounts, indexList, m_aIndices);
    }

    const int64 n = static_cast<int64>(coords.size());
    m_aPoints.SetSize(n);
    m_aDirections.SetSize(n);
    m_aDisplacements.SetSize(n);
    for (int64 k = 0; k < n; ++k) {
        const linecoordinates& c = coords[static_cast<size_t>(k)];
        // Positions are dequantised with the record's min and range, directions come from the two
        // angles, and displacements are kept as stored.
        m_aPoints[k] = lines::DecodePoint(c.x, c.y, c.z, min, range);
        m_aDirections[k] = lines::DecodeDirection(c.theta, c.phi);
        m_aDisplacements[k] = VGTL::Math::Vector3_T<float>(c.dx, c.dy, c.dz);
        GrowBBox(m_aPoints[k].x, m_aPoints[k].y, m_aPoints[k].z);
    }
    // Reserving here lets Draw's resize to the same count reuse this storage every frame.
    m_displaced.reserve(static_cast<size_t>(n));
}

void CGLObjectLIN2::AdvanceFrame() {
    StepAnimation();
    // The tick only grows; past INT_MAX it starts over rather than overflow.
    m_nTick = m_nTick == INT_MAX ? 0 : m_nTick + 1;
}

double CGLObjectLIN2::ComputeLin2Phase() const {
    return oscillation::Phase(m_nTick, m_nPeriod, m_bBounce != 0, m_bSmooth != 0, m_bSigned != 0);
}

void CGLObjectLIN2::Draw(POINT, const ViewportRecord*, int transparentPass) {
    const bool bright = owner && owner->GetBrightBackground();
    lines::SegmentPainter::SetStates(m_style, bright);

    const float phase = static_cast<float>(ComputeLin2Phase());
    const int64 n = m_aPoints.GetSize();
    m_displaced.resize(static_cast<size_t>(n));
    for (int64 k = 0; k < n; ++k) {
        // Worked: base (1, 0, 0), displacement (0, 2, 0) and phase 0.5 give (1, 1, 0); a phase of
        // 0 draws the base positions.
        m_displaced[static_cast<size_t>(k)] = m_aPoints[k] + m_aDisplacements[k] * phase;
    }

    const lines::DrawContext context = lines::MakeDrawContext(*this, bright, transparentPass);
    m_painter.Draw(m_style, m_displaced.data(), n, m_aDirections.GetData(), m_aIndices, m_aCounts.GetSize(),
                   context);
    // Solid arrows of moving points are drawn in full every time (no list to keep).
    const std::vector<double>& arrows = m_painter.ArrowMatrices();
    // Each arrow is a matrix of 16 doubles; a trailing group of fewer than 16 is ignored.
    for (size_t i = 0; i + 16 <= arrows.size(); i += 16) {
        glPushMatrix();
        glMultMatrixd(&arrows[i]);
        if (owner) {
            owner->SetSkipSlowFrameCheck(1);
        }
        lines::EmitArrowModel(m_style.lineWidth, m_style.headWidth, m_style.headLength);
        glPopMatrix();
    }
}
