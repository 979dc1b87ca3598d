// What the navigation controller does to a camera. Every operation builds the camera's view
// matrix V, combines it with an operation matrix and reads eye, centre and up back from the
// result. Movements (a, b) are in viewport heights, angles in radians.
//
// Every operation returns false and leaves the camera untouched when the camera has no view
// matrix (eye equal to centre, up parallel to the viewing direction) or when the result would
// not be a finite, invertible view (for instance a zoom by 0 or by infinity).
#pragma once

#include "MouseCamera.h"
#include "MouseMath.h"

namespace MouseOperationLibrary {

constexpr double kDefaultPanFactor = 1.5;

// T(2 k a, 2 k b, 0) V: eye and centre move by -2 k d (a x + b y), so the scene follows the
// pointer (d the eye distance, x and y the camera's screen axes).
bool Pan(MouseCamera& camera, double a, double b, double panFactor = kDefaultPanFactor);
// R(a, b) V: rotation about the centre by pi * |(a, b)| about the screen axis perpendicular to
// the movement.
bool DragRotate(MouseCamera& camera, double a, double b);
// Rz(pi a) V: roll about the viewing axis; a > 0 turns the scene counter-clockwise.
bool Roll(MouseCamera& camera, double a);
// S(s) V: centre kept, eye distance divided by s.
bool Zoom(MouseCamera& camera, double s);
// The rotation of DragRotate about the line through p parallel to the same screen axis.
bool RotateAboutPoint(MouseCamera& camera, double a, double b, const Vec3& p);
// The roll of Roll about the line through p parallel to the viewing direction.
bool RollAboutPoint(MouseCamera& camera, double a, const Vec3& p);
// Eye and centre each become p + (old - p) / s.
bool ZoomAtPoint(MouseCamera& camera, double s, const Vec3& p);
// World rotation of the scene by angle about the line through p along axis.
bool RotateAboutAxis(MouseCamera& camera, const Vec3& axis, double angle, const Vec3& p);
// Ry(b) Rx(-a) V: fixed-angle rotation about the centre.
bool RotateByAngles(MouseCamera& camera, double a, double b);

// Axis presets: the eye distance and the centre are kept. reversed looks from the other side.
// They return false for a camera whose eye equals its centre (no distance to keep).
bool AxisViewX(MouseCamera& camera, bool reversed);      // eye on +x (reversed -x), up +z
bool AxisViewY(MouseCamera& camera, bool reversed);      // eye on -y (reversed +y), up +z
bool AxisViewZ(MouseCamera& camera, bool reversed);      // eye on +z (reversed -z), up +y
bool IsometricView(MouseCamera& camera, bool reversed);  // eye along (1, 1, 1), up +z

// Moves the eye onto the nearest of +x, -x, +y, -y, +z, -z (ties to the earlier) and up onto
// the nearest of the remaining four axes. Returns the index of the chosen viewing axis in that
// order, or -1 (camera untouched) when the eye equals the centre.
int SnapToNearestAxis(MouseCamera& camera, bool reversed);

// Look-at point moved onto the world point at window (x, viewport height - y, depth); the
// viewing direction and distance are kept. Returns 1, or 0 (camera untouched) when the point
// cannot be unprojected.
int PickCenter(MouseCamera& camera, int x, int y, double depth, const double projection[16],
               const int viewport[4]);

}  // namespace MouseOperationLibrary
