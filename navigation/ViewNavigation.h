// Maths of the view's own navigation (the default mouse scheme, the arrow keys, the touch
// gestures and the view-preset keys): command matrices that act on a field camera's view
// matrix, and the view presets. No window code, so every piece is tested on its own.
//
// Matrices are 4x4 doubles in OpenGL element order (element 4 * column + row, translation in
// elements 12, 13 and 14). A camera's view matrix V maps its centre to the origin and its eye
// to (0, 0, 1): a command matrix M applied as V := M * V therefore works in eye distances, a
// rotation about the origin orbits the centre and a uniform scale by s divides the eye
// distance by s. Angles are in radians.
#pragma once

#include "LookAtCamera.h"

// m := p * m.
void MultiplyMatrix4InPlace(const double p[16], double m[16]);
// m * (x, y, z, 1), first three components.
void TransformPoint(const double m[16], double x, double y, double z, double out[3]);

// Identity with the translation (x, y, z).
void MakeTranslationMatrix(double x, double y, double z, double out[16]);
// Identity with the translation (x, y, 0): a pan in eye distances.
void MakeXYTranslationMatrix(double x, double y, double out[16]);
// Identity with the translation (0, 0, z): eye and centre move together along the view.
void MakeZTranslationMatrix(double z, double out[16]);
// diag(s, s, s, 1).
void MakeUniformScaleMatrix(double s, double out[16]);
// Rotation by a about the viewing axis.
void MakeRollMatrix(double a, double out[16]);
// Rotation by 0.005 radians per pixel of the drag (dx, dy) about the in-screen axis
// perpendicular to it. A drag of length 0 gives the identity.
void MakeDragRotationMatrix(double dx, double dy, double out[16]);
// Right-handed rotation by angle about the axis (ax, ay, az). A zero or non-finite axis
// gives the identity.
void AxisAngleRotationMatrix(double ax, double ay, double az, double angle, double out[16]);

// The isometric viewing direction (1, 1, 1) / sqrt(3) as an elevation of 54.74 degrees and
// an azimuth of 45 degrees.
void IsometricDirection(double* x, double* y, double* z);

// The rotation by 3 * angle about a world axis, expressed in the camera's view space:
// axis 0, 1, 2 for x, y, z, 4 for the isometric direction. Returns false (out untouched)
// when the camera has no view matrix (eye equal to centre, up along the view) or the axis
// is not one of those.
bool MakeAxisRotationCommand(const LookAtCamera& camera, double angle, int axis, double out[16]);

// The world axis nearest to the direction from the centre to the eye: 0, 1 or 2 (x, y, z);
// negative (may be null) receives whether the eye lies on the axis's negative side. The first
// of +x, -x, +y, -y, +z, -z with the largest component wins; eye equal to centre gives +x.
int NearestAxis(const LookAtCamera& camera, bool* negative);

// Applies one command matrix to a camera: V := M * V, or, with a pivot (a world point),
// V := T(p) * M * T(-p) * V where p is the pivot in view space, so a rotation turns about the
// pivot instead of the look-at point. Returns false and leaves the camera as it was when the
// camera has no view matrix or the result is singular or not finite.
bool ApplyCameraMatrix(LookAtCamera& camera, const double m[16], const double* pivot);

// The wheel zoom of a field: the distance in eye distances that eye and centre move along the
// view for a wheel delta (120 a notch, positive towards the centre) and the view's scale
// factor k (0.6 / client width): delta * k * (box diagonal / eye distance). 0 for a box that
// is empty or has no size, for a camera without a view, and whenever the result would not be
// finite. box: xmin, xmax, ymin, ymax, zmin, zmax.
double WheelZoomDistance(const LookAtCamera& camera, const float box[6], int wheelDelta, double k);

// The view presets. Each builds a camera looking at the origin from the source's eye distance
// in the preset direction, then moves it so that sceneCentre keeps its place on the screen.
enum class ViewPreset {
    AlongX,       // eye on +x (reversed: -x), up +z
    AlongY,       // eye on -y (reversed: +y), up +z
    AlongZ,       // eye on +z (reversed: -z), up +y
    Isometric,    // eye along the isometric direction (reversed: x and y negated)
    NearestAxis,  // eye along the axis nearest to the source's eye; reversed is not read
};
// Returns false and sets result to source when the source or the preset camera has no view
// matrix (a source whose eye equals its centre).
bool MakeViewPreset(ViewPreset preset, bool reversed, const LookAtCamera& source, const double sceneCentre[3],
                    LookAtCamera& result);

// Moves result sideways and along its view so that the world point (x, y, z) appears where
// the source shows it. Returns false (result unchanged) when either camera has no view.
bool KeepPointInView(const LookAtCamera& source, LookAtCamera& result, double x, double y, double z);
// result := source moved so that the world point c becomes its look-at point, direction and
// eye distance kept. Returns false (result = source) when the source has no view.
bool CenterOnPoint(const LookAtCamera& source, LookAtCamera& result, const double c[3]);

// Whether all nine values are finite.
bool CameraIsFinite(const LookAtCamera& camera);
