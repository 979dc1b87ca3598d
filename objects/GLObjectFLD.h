// A field: a rectangle of the view window with its own camera. Other objects name their
// field by its id (their fieldId); the view links them to it after each load, draws them with
// the field's current camera in the field's viewport, and stores the projection it used.
#pragma once

#include <cstdint>

#include "GLObject.h"
#include "LookAtCamera.h"

class CGLObjectFLD : public CGLObject {
public:
    explicit CGLObjectFLD(IChildView* owner);
    // Writes the viewpoint file of the view's current scene path while F12 is held.
    ~CGLObjectFLD() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // The axis triad, in the transparent pass only.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    void SetView(const LookAtCamera& camera) { currentCamera = camera; }
    // Back to the camera of the first load (the "R" key).
    void ResetView() { currentCamera = homeCamera; }
    // The viewpoint file of the scene (beside it, else in its "OPT" subfolder) into the home
    // camera and the current camera; a missing or malformed file changes nothing.
    void LoadViewpointFile();
    // Writes the current camera beside the scene, replacing the file. Returns false when the
    // view holds no path or the file cannot be written.
    bool SaveViewpointFile();

    // Where the triad's origin lies in object coordinates for this camera, view size and
    // projection bounds (see Draw).
    void TriadOrigin(double origin[3], double& axisLength) const;

    int item501Value = 0;  // read and kept; nothing uses it
    // 2: triad at the bounding-box centre; 3: at the model origin; otherwise near the
    // lower-left corner of the field.
    int axisPlacement = 0;
    // Non-zero: white triad (black on a bright background); 0: axisColor.
    int axisAutoColor = 0;
    uint8_t axisColor[4] = {0, 0, 0, 0};  // red, green, blue; the fourth byte is not used
    int items505To508[4] = {0, 0, 0, 0};  // read and kept; nothing uses them

    LookAtCamera currentCamera;  // the camera the field is drawn with; the view moves it
    LookAtCamera homeCamera;     // the camera of the first load
    // The field's rectangle as fractions of the client area: lower-left x, y, upper-right x, y.
    float viewportFraction[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The projection the view last set up for this field (column-major, as glGetDoublev gives).
    double projection[16];

private:
    // The record's camera (from, to, ref) on the first load of the scene; on later loads
    // the home camera of the field this one replaces.
    void ApplyRecordCamera(const float camera[9]);
};
