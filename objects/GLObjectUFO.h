// A camera path: one stored view per animation frame. Drawing it (opaque pass) copies the
// view of the current frame into the current camera of a field; it draws nothing itself.
#pragma once

#include <cstddef>

#include "CArray.h"
#include "GLObject.h"
#include "LookAtCamera.h"

class CGLObjectFLD;

class CGLObjectUFO : public CGLObject {
public:
    // One stored view: eye, point looked at and up vector, as in the field's record.
    struct ufoview {
        float from[3];
        float to[3];
        float ref[3];
    };
    static_assert(sizeof(ufoview) == 36, "a stored view is nine floats in the file");

    explicit CGLObjectUFO(IChildView* owner);

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Frames run 0, step, 2 step, ... modulo the number of views; nothing without views.
    void AdvanceFrame() override;
    bool IsAnimated() const override { return !views.IsEmpty(); }
    // Sets the GL state the objects after it rely on, then moves the field's camera.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // The field this path moves: its linked field, else the last "FLD " object of the view.
    CGLObjectFLD* TargetField() const;
    // Writes the current frame's view into the target field's current camera. Returns false
    // when there is no view or no field.
    bool MoveFieldCamera();
    // The view at index frame as a camera.
    static LookAtCamera ToCamera(const ufoview& view);

    CArray<ufoview> views;
};
