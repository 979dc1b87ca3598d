// The eye projection of the Oculus output: the runtime's field of view, the eye's pose and
// the tracking-space offset combined into one matrix for the projection stack. Matrices here
// are row-major 4 x 4 floats acting on column vectors (m[4 * row + column]).
#pragma once

#include "OculusApi.h"

namespace oculus {

struct Matrix4f {
    float m[16];
};

// Our own form of the runtime library's projection helper, right-handed with OpenGL's clip
// range: the frustum whose sides are at the field of view's tangents times near. A field of
// view whose opposite tangents add up to 0 (no runtime answer) gives the identity.
Matrix4f ovrMatrix4f_Projection(const ovrFovPort& fov, float znear, float zfar);

// Rotation matrix of a unit quaternion (x, y, z, w).
Matrix4f QuatToRotationMatrix(const ovrQuatf& q);

// Determinant of the 3 x 3 matrix given row by row.
float Determinant3x3(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7,
                     float a8);
// Cofactor of element (row, column): the signed determinant of the minor without them.
float Cofactor4(const Matrix4f& a, int row, int column);
// Transposed matrix of cofactors.
Matrix4f Adjugate4(const Matrix4f& a);
// Adjugate over the determinant, the determinant expanded along the first row; a singular
// matrix gives the identity.
Matrix4f Inverse4(const Matrix4f& a);

Matrix4f Multiply(const Matrix4f& a, const Matrix4f& b);

// The whole view-projection of an eye: P * R * Tinv * T(0, 0, -0.5), with P the eye's frustum,
// R the inverse of the eye's rotation, Tinv the inverse of its translation and the last
// factor moving the scene half a unit towards -z in tracking space.
Matrix4f EyeViewProjection(const ovrFovPort& fov, const ovrPosef& eyePose, float znear, float zfar);

}  // namespace oculus
