// Matrix and projection maths of the navigation controller, in double precision.
//
// Matrices are 4x4 doubles in OpenGL element order (element 4 * column + row, translation in
// elements 12, 13 and 14). A camera's view matrix V maps its centre to the origin and its eye
// to (0, 0, 1), so view space is measured in eye distances.
#pragma once

#include "MouseCamera.h"
#include "Vector3.h"

namespace MouseOperationLibrary {

using Vec3 = VGTL::Math::Vector3_T<double>;

// View matrix of a look-at camera. Returns 0 and leaves out untouched when the camera has no
// view matrix: eye equal to centre, up parallel to the viewing direction or zero, or values
// that are not finite.
int LookAtToMatrix(const double eye[3], const double center[3], const double up[3], double out[16]);
int LookAtToMatrix(const MouseCamera& camera, double out[16]);

// Eye, centre and unit up read back from a view matrix. Returns 0 and writes nothing when the
// matrix cannot be inverted or gives values that are not finite.
int MatrixToLookAt(const double matrix[16], double eye[3], double center[3], double up[3]);

// Inverse by Gaussian elimination with partial pivoting. Returns 0 (out untouched) on a zero
// pivot. src and out may be the same array.
int InvertMatrixGauss(const double src[16], double out[16]);

// Window coordinates (x, y in pixels from the lower-left corner of the window, z in [0, 1])
// to a world point through modelview, projection and viewport {x, y, width, height}: the
// computation of gluUnProject. Returns 0 (out untouched) when projection x modelview is
// singular, the homogeneous w comes out 0, the viewport is empty or the result is not finite.
int UnprojectPoint(double winX, double winY, double winZ, const double modelview[16],
                   const double projection[16], const int viewport[4], double out[3]);

// World point to window coordinates, the computation of gluProject. Returns 0 (out untouched)
// when the clip-space w is 0, the viewport is empty or the result is not finite.
int ProjectPoint(double objX, double objY, double objZ, const double modelview[16],
                 const double projection[16], const int viewport[4], double out[3]);

// A world-space picture of the viewport at window depth 0.5, built for one event.
struct ScreenPlane {
    Vec3 origin;  // world point at the window's lower-left corner
    Vec3 xAxis;   // unit vector towards the lower-right corner
    Vec3 yAxis;   // unit vector towards the upper-left corner
    double worldWidth = 0.0;
    double worldHeight = 0.0;
    int pixelWidth = 0;  // the controller's viewport size in pixels
    int pixelHeight = 0;
};

// Corner points are unprojected with the camera's view matrix (offsets not added). Returns
// false, leaving plane untouched, when the camera has no view matrix or an unprojection fails.
bool BuildScreenPlane(const MouseCamera& camera, const double projection[16], const int viewport[4],
                      int pixelWidth, int pixelHeight, ScreenPlane& plane);

// World point under pixel (px, py), py counted downward from the top. With a pixel size of 0
// the pixel coordinate is used undivided.
Vec3 ScreenToPlane(const ScreenPlane& plane, double px, double py);

// Operation matrices. Angles in radians; right-handed.
void RotationX(double angle, double m[16]);
void RotationY(double angle, double m[16]);
void RotationZ(double angle, double m[16]);
void Translation(double x, double y, double z, double m[16]);
void UniformScale(double s, double m[16]);
// Rotation by angle about the unit vector of axis (Rodrigues); a zero axis gives the identity.
void RotationAboutAxis(const Vec3& axis, double angle, double m[16]);
// The drag rotation of a pointer movement (a, b) in viewport heights: by pi * |(a, b)| about the
// view-space axis perpendicular to the movement, Rz(phi) Ry(theta) Rz(-phi).
void DragRotation(double a, double b, double m[16]);

}  // namespace MouseOperationLibrary
