/*
 * Reads a scene object's common fields in either file layout and sets up the OpenGL model-view
 * matrix the object draws under. Legacy files go through ReadCommon, a fixed binary block. Tagged
 * files go through ReadTaggedRecord, which checks the record's framing, reads the common items
 * into an ObjectHeader through ReadHeader2, copies them over with ApplyHeader, and hands the
 * remaining bytes to the subclass's item reader. At draw time DrawInPass and PixelAreaInPass skip
 * objects whose layer does not match the phase. LoadPlacement then combines the view scaling with
 * either the camera matrix stored by SetMatrix or, for fixed objects, the object's own matrix.
 */
#include "GLObject.h"

#include <GL/gl.h>

#include "Matrix4.h"

// The two flags are read through bytes because AddPlain refuses bool. The bytes start from
// header's current values, so a record without item 6 or 8 leaves those flags unchanged.
void ReadHeaderItems(ByteCursor& cursor, int hdrLen, ObjectHeader& header) {
    unsigned char fixedByte = header.fixed ? 1 : 0;
    unsigned char texturedByte = header.textured ? 1 : 0;
    ItemReader reader;
    reader.AddPlain(1, header.id);
    reader.AddPlain(2, header.fieldId);
    // Item 3 is sixteen doubles, 128 bytes; a shorter item fills only the leading elements.
    reader.AddPlain(3, header.matrix, sizeof(double), 16);
    reader.AddPlain(4, header.scale);
    reader.AddPlain(5, header.alpha);
    reader.AddPlain(6, fixedByte);
    reader.AddPlain(7, header.layer);
    reader.AddPlain(8, texturedByte);
    reader.ReadItems(cursor, hdrLen);
    header.fixed = fixedByte != 0;
    header.textured = texturedByte != 0;
}

CGLObject::CGLObject(const wchar_t* tagText, IChildView* ownerView)
    : owner(ownerView), generation(ownerView ? ownerView->GetLoadGeneration() : 0), tag(tagText) {
    // With identity matrices, an object whose record sets no matrix, or whose camera matrix is
    // never set, is placed with the identity.
    IdentityMatrix4(objectMatrix);
    IdentityMatrix4(cameraMatrix);
    IdentityMatrix4(cameraInverse);
}

CGLObject::~CGLObject() = default;

bool CGLObject::IsTaggedLayout() const {
    // Without an owner or a file header, the legacy layout is assumed.
    const SceneFileHeader* header = owner ? owner->GetFileHeader() : nullptr;
    return header && header->version >= 2;
}

void CGLObject::ReadCommon(int64& offset, const FileImage& image) {
    int flags = 0;
    // The block is 4 + 128 + 4 + 4 + 4 bytes, the 144 of the legacy block; objectMatrix takes the
    // sixteen doubles.
    ReadBytes(&id, 4, offset, image);
    ReadBytes(objectMatrix, 128, offset, image);
    ReadBytes(&scale, 4, offset, image);
    ReadBytes(&alpha, 4, offset, image);
    ReadBytes(&flags, 4, offset, image);
    fixed = (flags & 1) != 0;
    // Bit 2 wins over bit 4, so flags 6 gives the foreground layer. Bit 4 both selects the
    // background and sets textured, so flags 4 makes a textured background object.
    layer = (flags & 2) ? kLayerForeground : ((flags & 4) ? kLayerBackground : kLayerScene);
    textured = (flags & 4) != 0;
}

int64 CGLObject::ReadHeader2(ByteCursor& cursor) {
    const int leading = cursor.Read<int>("object block");
    if (leading != 0) {
        throw SceneFormatError("object block does not start with 0");
    }
    const int hdrLen = cursor.Read<int>("object block");
    ObjectHeader header;
    ReadHeaderItems(cursor, hdrLen, header);
    ApplyHeader(header);
    return static_cast<int64>(hdrLen) + 8;
}

void CGLObject::ApplyHeader(const ObjectHeader& header) {
    id = header.id;
    fieldId = header.fieldId;
    scale = header.scale;
    alpha = header.alpha;
    textured = header.textured;
    CopyMatrix4(objectMatrix, header.matrix);
    fixed = header.fixed;
    // Any layer number other than 1 or 2 falls back to the scene layer.
    layer = (header.layer == 1) ? kLayerForeground : (header.layer == 2 ? kLayerBackground : kLayerScene);
}

void CGLObject::ReadTaggedRecord(int64& offset, const FileImage& image, ItemReader& classItems) {
    int64 pos = offset;
    const int blockLength = ReadValue<int>(pos, image);
    // Fewer than 8 bytes cannot hold the leading 0 and the hdrLen that ReadHeader2 reads first.
    if (blockLength < 8) {
        throw SceneFormatError("object record of " + std::to_string(blockLength) + " bytes");
    }
    RequireBytes(image, pos, blockLength, "object record");
    // The cursor's image ends at the record's end, so no item read can spill into the next record.
    ByteCursor cursor(image.Until(pos + blockLength), pos);
    const int64 headerBytes = ReadHeader2(cursor);
    const int64 classBytes = blockLength - headerBytes;
    if (classBytes < 0) {
        throw SceneFormatError("common items run past their record");
    }
    classItems.ReadItems(cursor, static_cast<int>(classBytes));
    // Example: blockLength 100 and hdrLen 60 give 68 header bytes and 32 bytes of class items.
    // Offset then moves 104, the extra 4 being the length word itself.
    offset += static_cast<int64>(blockLength) + 4;
}

int CGLObject::SetMatrix(const double m[16]) {
    CopyMatrix4(cameraMatrix, m);
    return InvertMatrix4(cameraMatrix, cameraInverse);
}

bool CGLObject::LayerInPhase(int objectLayer, int phase) {
    if (objectLayer == kLayerForeground) {
        return phase == 2;
    }
    if (objectLayer == kLayerBackground) {
        return phase == 0;
    }
    // Any other layer value is drawn with the scene in phase 1.
    return phase == 1;
}

void CGLObject::PlacementMatrix(double out[16]) const {
    if (!fixed) {
        CopyMatrix4(out, cameraMatrix);
        return;
    }
    CopyMatrix4(out, objectMatrix);
    // Dividing the upper three rows, translation included, by 5 cancels the glScaled(5) in
    // LoadPlacement. The bottom row is then reset to 0 0 0 1, with elements 3, 7 and 11 forming
    // that row in the column-major order glMultMatrixd reads.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) {
        out[i] /= 5.0;
    }
    out[3] = out[7] = out[11] = 0.0;
    out[15] = 1.0;
}

void CGLObject::LoadPlacement() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -5.0);
    glScaled(5.0, 5.0, 5.0);
    // Example: a view size of 1.0, also used when there is no owner, scales by about 3.33; halving
    // the view size halves this scale.
    const double viewScale = (owner ? owner->GetViewSize() : 1.0) / 0.3;
    glScaled(viewScale, viewScale, viewScale);
    double placement[16];
    PlacementMatrix(placement);
    glMultMatrixd(placement);
}

void CGLObject::DrawInPass(POINT cursor, const ViewportRecord* viewport, int transparentPass, int phase) {
    if (!LayerInPhase(layer, phase)) {
        return;
    }
    LoadPlacement();
    // Every Draw starts with texturing off and depth writes on, whatever the previous object left.
    if (glIsEnabled(GL_TEXTURE_2D)) {
        glDisable(GL_TEXTURE_2D);
    }
    glDepthMask(GL_TRUE);
    Draw(cursor, viewport, transparentPass);
}

int64 CGLObject::PixelAreaInPass(int phase) {
    if (!LayerInPhase(layer, phase)) {
        return 0;
    }
    LoadPlacement();
    return DrawPixelArea();
}

// Example: frame 9, step 2 and count 10 give frame 1.
void CGLObject::StepAnimation() {
    if (anim.paused) {
        return;
    }
    // 64-bit so that a frame near INT_MAX cannot overflow before the modulo.
    anim.frame =
        anim.count != 0 ? static_cast<int>((static_cast<int64>(anim.frame) + anim.step) % anim.count) : 0;
}

void CGLObject::GrowBBox(float x, float y, float z) {
    // bbox starts with FLT_MAX minima and -FLT_MAX maxima, so the first point sets both bounds of
    // each axis.
    bbox[0] = x < bbox[0] ? x : bbox[0];
    bbox[1] = x > bbox[1] ? x : bbox[1];
    bbox[2] = y < bbox[2] ? y : bbox[2];
    bbox[3] = y > bbox[3] ? y : bbox[3];
    bbox[4] = z < bbox[4] ? z : bbox[4];
    bbox[5] = z > bbox[5] ? z : bbox[5];
}
