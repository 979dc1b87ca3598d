/*
 * Builds each eye's view-projection from row-major 4 x 4 arithmetic: an off-axis frustum from the
 * field of view's tangents, a rotation from the pose's quaternion, and an inverse by cofactor
 * expansion. EyeViewProjection chains them as frustum, inverse rotation and inverse translation,
 * then folds in a fixed half-unit offset. Degenerate input gives the identity instead of
 * infinities.
 */
#include "OculusMath.h"

#include <cmath>

namespace oculus {

namespace {

Matrix4f Identity() {
    Matrix4f r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

}  // namespace

Matrix4f ovrMatrix4f_Projection(const ovrFovPort& fov, float znear, float zfar) {
    const float width = fov.LeftTan + fov.RightTan;
    const float height = fov.UpTan + fov.DownTan;
    // The negated comparisons also catch NaN, since every comparison with NaN is false. For
    // example, left and right tangents of 1 each give width 2 and m[0] = 1.
    if (!(std::fabs(width) > 0.0f) || !(std::fabs(height) > 0.0f) || !(zfar != znear)) {
        return Identity();
    }
    Matrix4f p{};
    p.m[0] = 2.0f / width;
    p.m[2] = (fov.RightTan - fov.LeftTan) / width;
    p.m[5] = 2.0f / height;
    p.m[6] = (fov.UpTan - fov.DownTan) / height;
    // After the divide by w = -z, these map z = -znear to -1 and z = -zfar to +1. With near 0.01
    // and far 10000, m[10] is about -1.000002 and m[11] about -0.02.
    p.m[10] = -(zfar + znear) / (zfar - znear);
    p.m[11] = -2.0f * zfar * znear / (zfar - znear);
    p.m[14] = -1.0f;
    return p;
}

Matrix4f QuatToRotationMatrix(const ovrQuatf& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4f r = Identity();
    r.m[0] = w * w + x * x - y * y - z * z;
    r.m[1] = 2 * (x * y - w * z);
    r.m[2] = 2 * (x * z + w * y);
    r.m[4] = 2 * (x * y + w * z);
    r.m[5] = w * w - x * x + y * y - z * z;
    r.m[6] = 2 * (y * z - w * x);
    r.m[8] = 2 * (x * z - w * y);
    r.m[9] = 2 * (y * z + w * x);
    r.m[10] = w * w - x * x - y * y + z * z;
    return r;
}

float Determinant3x3(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7,
                     float a8) {
    return a0 * (a4 * a8 - a5 * a7) - a1 * (a3 * a8 - a5 * a6) + a2 * (a3 * a7 - a4 * a6);
}

float Cofactor4(const Matrix4f& a, int row, int column) {
    float minor[9];
    int k = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0; c < 4; ++c) {
            if (c == column)
                continue;
            minor[k++] = a.m[4 * r + c];
        }
    }
    const float det = Determinant3x3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6],
                                     minor[7], minor[8]);
    // Checkerboard sign: (0, 0) keeps the minor's determinant, while (0, 1) negates it.
    return ((row + column) % 2 == 0) ? det : -det;
}

Matrix4f Adjugate4(const Matrix4f& a) {
    Matrix4f adj{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Storing at m[4 * c + r] puts the cofactor of (r, c) at (c, r), which transposes the
            // cofactor matrix.
            adj.m[4 * c + r] = Cofactor4(a, r, c);
        }
    }
    return adj;
}

Matrix4f Inverse4(const Matrix4f& a) {
    float det = 0.0f;
    for (int c = 0; c < 4; ++c) {
        det += a.m[c] * Cofactor4(a, 0, c);
    }
    // An exact zero or a non-finite determinant gives the identity, so a singular pose never
    // divides by zero.
    if (det == 0.0f || !std::isfinite(det)) {
        return Identity();
    }
    Matrix4f inv = Adjugate4(a);
    for (float& v : inv.m) {
        v /= det;
    }
    return inv;
}

Matrix4f Multiply(const Matrix4f& a, const Matrix4f& b) {
    Matrix4f r{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) {
                s += a.m[4 * row + k] * b.m[4 * k + col];
            }
            r.m[4 * row + col] = s;
        }
    }
    return r;
}

Matrix4f EyeViewProjection(const ovrFovPort& fov, const ovrPosef& eyePose, float znear, float zfar) {
    const Matrix4f p = ovrMatrix4f_Projection(fov, znear, zfar);
    const ovrQuatf& o = eyePose.Orientation;
    // For a unit quaternion, negating x, y and z inverts the rotation, which turns the eye's
    // orientation into the view's rotation.
    const Matrix4f r = QuatToRotationMatrix({-o.x, -o.y, -o.z, o.w});
    Matrix4f t = Identity();
    t.m[3] = eyePose.Position.x;
    t.m[7] = eyePose.Position.y;
    t.m[11] = eyePose.Position.z;
    Matrix4f m = Multiply(Multiply(p, r), Inverse4(t));
    // Times the translation by (0, 0, -0.5): the last column gains -0.5 times the third.
    for (int row = 0; row < 4; ++row) {
        m.m[4 * row + 3] -= 0.5f * m.m[4 * row + 2];
    }
    return m;
}

}  // namespace oculus
