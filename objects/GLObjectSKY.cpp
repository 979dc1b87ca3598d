/*
 * Reads background quadrilaterals, as a raw block of 16-byte vertices after the common header or
 * as tagged item 500, and splits them into position and colour arrays. Draw then paints each group
 * of four as an unlit polygon with a colour per vertex.
 */
#include "GLObjectSKY.h"

#include <GL/gl.h>

CGLObjectSKY::CGLObjectSKY(IChildView* ownerView) : CGLObject(L"SKY ", ownerView) {}

void CGLObjectSKY::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    CArray<vertex> records;
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        const int quads = ReadValue<int>(offset, image);
        // A negative count is rejected before it is multiplied into a byte size.
        if (quads < 0) {
            throw SceneFormatError("background of " + std::to_string(quads) + " quadrilaterals");
        }
        // In 64 bits; for example, 3 quadrilaterals are 12 vertices, or 192 bytes.
        const int64 bytes = static_cast<int64>(quads) * 4 * static_cast<int64>(sizeof(vertex));
        RequireBytes(image, offset, bytes, "background vertices");
        records.SetSize(static_cast<int64_t>(quads) * 4);
        // A count of zero copies nothing.
        if (bytes > 0) {
            std::memcpy(records.GetData(), image.data + offset, static_cast<size_t>(bytes));
        }
        offset += bytes;
    } else {
        // The tagged framing starts at the record's length word.
        offset -= 4;
        ItemReader items;
        items.AddItem(ImportOrbiscopeClass::CArrayItem<vertex, vertex>(500, records));
        ReadTaggedRecord(offset, image, items);
    }
    SetVertices(records);
}

void CGLObjectSKY::SetVertices(const CArray<vertex>& records) {
    m_aVertices.SetSize(records.GetSize());
    m_aVertexColors.SetSize(records.GetSize());
    for (int64_t i = 0; i < records.GetSize(); ++i) {
        m_aVertices[i] = {records[i].x, records[i].y, records[i].z};
        m_aVertexColors[i] = records[i].color;
    }
}

void CGLObjectSKY::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (transparentPass != 0) {
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    const int64_t quads = m_aVertices.GetSize() / 4;
    for (int64_t q = 0; q < quads; ++q) {
        glBegin(GL_POLYGON);
        for (int64_t i = q * 4; i < q * 4 + 4; ++i) {
            const uint32_t c = m_aVertexColors[i];
            // The lowest byte is red, so 0x0000FF gives pure red.
            glColor3f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f);
            glVertex3f(m_aVertices[i].x, m_aVertices[i].y, m_aVertices[i].z);
        }
        glEnd();
    }
}
