/*
 * Loads a camera path's views in either layout and sets the animation count to the number of
 * views. On each opaque draw it copies the current frame's view into a field's current camera.
 * TargetField picks the field: the linked one if set, otherwise the last "FLD " object in the
 * owner's object list. AdvanceFrame steps the shared animation state only while views exist and
 * the animation is not paused.
 */
#include "GLObjectUFO.h"

#include <GL/gl.h>

#include "GLObjectFLD.h"

CGLObjectUFO::CGLObjectUFO(IChildView* ownerView) : CGLObject(L"UFO ", ownerView) {}

void CGLObjectUFO::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        const int count = ReadValue<int>(offset, image);
        // Negative counts are refused. The byte total is formed in int64, so a huge count cannot
        // overflow before RequireBytes checks it.
        if (count < 0) {
            throw SceneFormatError("camera path of " + std::to_string(count) + " views");
        }
        const int64 bytes = static_cast<int64>(count) * static_cast<int64>(sizeof(ufoview));
        RequireBytes(image, offset, bytes, "camera path views");
        views.SetSize(count);
        if (count > 0) {
            // The views are copied raw because ufoview is exactly nine floats, as stored. An empty
            // path skips the copy.
            std::memcpy(views.GetData(), image.data + offset, static_cast<size_t>(bytes));
        }
        offset += bytes;
    } else {
        offset -= 4;
        ItemReader items;
        items.AddItem(ImportOrbiscopeClass::CArrayItem<ufoview, ufoview>(500, views));
        ReadTaggedRecord(offset, image, items);
    }
    // This is set after either layout, so frames wrap at the number of views.
    anim.count = static_cast<int>(views.GetSize());
}

void CGLObjectUFO::AdvanceFrame() {
    if (views.IsEmpty() || anim.paused) {
        return;
    }
    StepAnimation();
}

LookAtCamera CGLObjectUFO::ToCamera(const ufoview& view) {
    LookAtCamera camera;
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = view.from[i];
        camera.center[i] = view.to[i];
        camera.up[i] = view.ref[i];
    }
    return camera;
}

CGLObjectFLD* CGLObjectUFO::TargetField() const {
    if (field) {
        return field;
    }
    if (!owner) {
        return nullptr;
    }
    const std::vector<CGLObject*> objects = owner->GetObjects();
    // The search runs backwards, so the last matching object wins. An object must both carry the
    // tag and be a CGLObjectFLD.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (*it && (*it)->tag == L"FLD ") {
            if (auto* fld = dynamic_cast<CGLObjectFLD*>(*it)) {
                return fld;
            }
        }
    }
    return nullptr;
}

bool CGLObjectUFO::MoveFieldCamera() {
    // The frame always names a view after reading; a frame set from outside that does not is
    // ignored rather than read past the views.
    if (anim.frame < 0 || anim.frame >= views.GetSize()) {
        return false;
    }
    CGLObjectFLD* target = TargetField();
    if (!target) {
        return false;
    }
    // The camera is overwritten on every opaque draw, so any change made to it between frames
    // lasts only until this object draws again.
    target->currentCamera = ToCamera(views[anim.frame]);
    return true;
}

void CGLObjectUFO::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (transparentPass != 0) {
        return;
    }
    // These states are set even when there is no view or field to move: opaque, culled, lit
    // drawing with a fixed material of alpha 0.5.
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glEnable(GL_LIGHTING);
    const GLfloat material[4] = {34.0f / 255.0f, 85.0f / 255.0f, 238.0f / 255.0f, 0.5f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
    MoveFieldCamera();
}
