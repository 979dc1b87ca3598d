/*
 * Builds look-at view matrices and reads them back, inverts and projects points as gluUnProject
 * and gluProject do, and makes the operation matrices that the camera operations combine with a
 * view. LookAtToMatrix and MatrixToLookAt are inverses through one frame matrix, whose columns are
 * the screen axes scaled by the eye distance, plus the centre. BuildScreenPlane unprojects
 * viewport corners through the current view, and ScreenToPlane then maps pointer pixels onto that
 * plane, so the plane has to be rebuilt whenever the camera changes.
 */
#include "MouseMath.h"

#include <cmath>
#include <utility>

#include "Matrix4.h"

namespace MouseOperationLibrary {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) {
            return false;
        }
    }
    return true;
}

// Window x offset of the screen plane's corners: just outside the viewport edge, as the corner
// points have always been taken.
constexpr double kCornerOffset = -0.000001;

// m x v for a column vector v, matrices in OpenGL element order.
void MultiplyVector4(const double m[16], const double v[4], double out[4]) {
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    }
}

// Copies p to out when all three values are finite; returns whether it did.
int StoreIfFinite(const double p[3], double out[3]) {
    if (!AllFinite(p, 3)) {
        return 0;
    }
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    return 1;
}

}  // namespace

int LookAtToMatrix(const double eye[3], const double center[3], const double up[3], double out[16]) {
    if (!AllFinite(eye, 3) || !AllFinite(center, 3) || !AllFinite(up, 3)) {
        return 0;
    }
    // z is the unit vector from the centre to the eye and d is the eye distance; the NaN-safe test
    // !(d > 0) also rejects an eye equal to the centre.
    Vec3 z(eye[0] - center[0], eye[1] - center[1], eye[2] - center[2]);
    const double d = z.Length();
    if (!(d > 0.0) || !std::isfinite(d)) {
        return 0;
    }
    z = z * (1.0 / d);
    // up x z is zero when up is zero or parallel to the view, which Normalize reports as length 0;
    // y = z x x completes a right-handed orthonormal frame, so up need not be perpendicular to the
    // view on input.
    Vec3 x = Vec3(up[0], up[1], up[2]).Cross(z);
    if (!(x.Normalize() > 0.0)) {
        return 0;
    }
    const Vec3 y = z.Cross(x);
    // frame maps view space to world, sending (0, 0, 1) to centre + d z, the eye; its inverse is
    // the view. Example: eye (0, 0, 5), centre at the origin and up (0, 1, 0) give x (1, 0, 0), y
    // (0, 1, 0) and frame = 5 I, so the view scales by 0.2 and the eye lands on (0, 0, 1).
    const double frame[16] = {x.x * d, x.y * d, x.z * d, 0.0, y.x * d,   y.y * d,   y.z * d,   0.0,
                              z.x * d, z.y * d, z.z * d, 0.0, center[0], center[1], center[2], 1.0};
    double view[16];
    if (!InvertMatrix4(frame, view) || !AllFinite(view, 16)) {
        return 0;
    }
    CopyMatrix4(out, view);
    return 1;
}

int LookAtToMatrix(const MouseCamera& camera, double out[16]) {
    return LookAtToMatrix(camera.eye, camera.center, camera.up, out);
}

int MatrixToLookAt(const double matrix[16], double eye[3], double center[3], double up[3]) {
    double frame[16];
    // Inverting the view recovers the frame matrix: column 1 is up times the eye distance, column
    // 2 the viewing direction times the distance, and column 3 the centre.
    if (!AllFinite(matrix, 16) || !InvertMatrix4(matrix, frame) || !AllFinite(frame, 16)) {
        return 0;
    }
    Vec3 u(frame[4], frame[5], frame[6]);
    // Up is normalized before anything is written, so a failure leaves all three outputs
    // untouched.
    if (!(u.Normalize() > 0.0)) {
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        center[i] = frame[12 + i];
        // Adding the scaled viewing column to the centre restores the eye at its original
        // distance.
        eye[i] = frame[12 + i] + frame[8 + i];
    }
    up[0] = u.x;
    up[1] = u.y;
    up[2] = u.z;
    return 1;
}

int InvertMatrixGauss(const double src[16], double out[16]) {
    // a[r][c] = element (row r, column c), augmented with the identity.
    double a[4][8];
    // The work happens in row-major rows so that a pivot swap moves whole rows. Since src is only
    // read here, out may be the same array.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = src[4 * c + r];
            a[r][4 + c] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Partial pivoting picks the largest magnitude in column i. Only an exact zero counts as
        // singular, so a nearly singular matrix still inverts, with large entries.
        int pivot = i;
        for (int r = i + 1; r < 4; ++r) {
            if (std::fabs(a[r][i]) > std::fabs(a[pivot][i])) {
                pivot = r;
            }
        }
        if (a[pivot][i] == 0.0) {
            return 0;
        }
        if (pivot != i) {
            std::swap(a[pivot], a[i]);
        }
        const double p = a[i][i];
        // The pivot row is scaled to a leading 1 and column i is cleared from every other row,
        // above and below, so no back substitution is needed.
        for (double& v : a[i]) {
            v /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == i) {
                continue;
            }
            const double f = a[r][i];
            if (f != 0.0) {
                for (int c = 0; c < 8; ++c) {
                    a[r][c] -= f * a[i][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[4 * c + r] = a[r][4 + c];
        }
    }
    return 1;
}

int UnprojectPoint(double winX, double winY, double winZ, const double modelview[16],
                   const double projection[16], const int viewport[4], double out[3]) {
    if (viewport[2] == 0 || viewport[3] == 0) {
        return 0;
    }
    double a[16];
    MultiplyMatrix4(a, projection, modelview);
    double inv[16];
    if (!InvertMatrixGauss(a, inv)) {
        return 0;
    }
    // Window to normalized device coordinates in [-1, 1]. Example: with viewport {0, 0, 800, 600},
    // winX 400 gives 0, winY 600 gives 1 and winZ 0.5 gives 0.
    const double in[4] = {(winX - viewport[0]) / viewport[2] * 2.0 - 1.0,
                          (winY - viewport[1]) / viewport[3] * 2.0 - 1.0, 2.0 * winZ - 1.0, 1.0};
    double v[4];
    MultiplyVector4(inv, in, v);
    if (v[3] == 0.0) {
        return 0;
    }
    const double p[3] = {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
    return StoreIfFinite(p, out);
}

int ProjectPoint(double objX, double objY, double objZ, const double modelview[16],
                 const double projection[16], const int viewport[4], double out[3]) {
    if (viewport[2] == 0 || viewport[3] == 0) {
        return 0;
    }
    double a[16];
    MultiplyMatrix4(a, projection, modelview);
    const double object[4] = {objX, objY, objZ, 1.0};
    double v[4];
    MultiplyVector4(a, object, v);
    if (v[3] == 0.0) {
        return 0;
    }
    const double p[3] = {viewport[0] + (1.0 + v[0] / v[3]) * viewport[2] / 2.0,
                         viewport[1] + (1.0 + v[1] / v[3]) * viewport[3] / 2.0, (1.0 + v[2] / v[3]) / 2.0};
    return StoreIfFinite(p, out);
}

bool BuildScreenPlane(const MouseCamera& camera, const double projection[16], const int viewport[4],
                      int pixelWidth, int pixelHeight, ScreenPlane& plane) {
    double view[16];
    if (!LookAtToMatrix(camera, view)) {
        return false;
    }
    // The corners are taken at window coordinates from the window origin, so the plane lines up
    // with the pointer only for a viewport at (0, 0) or, vertically, one as tall as the window.
    double o[3], xEnd[3], yEnd[3];
    // Three corners at mid depth give the plane's origin and the far ends of its edges;
    // subtracting the origin and normalizing leaves unit axes, with the edge lengths kept as
    // worldWidth and worldHeight.
    if (!UnprojectPoint(kCornerOffset, kCornerOffset, 0.5, view, projection, viewport, o) ||
        !UnprojectPoint(viewport[2], kCornerOffset, 0.5, view, projection, viewport, xEnd) ||
        !UnprojectPoint(kCornerOffset, viewport[3], 0.5, view, projection, viewport, yEnd)) {
        return false;
    }
    ScreenPlane p;
    p.origin = Vec3(o[0], o[1], o[2]);
    p.xAxis = Vec3(xEnd[0], xEnd[1], xEnd[2]) - p.origin;
    p.yAxis = Vec3(yEnd[0], yEnd[1], yEnd[2]) - p.origin;
    p.worldWidth = p.xAxis.Normalize();
    p.worldHeight = p.yAxis.Normalize();
    p.pixelWidth = pixelWidth;
    p.pixelHeight = pixelHeight;
    plane = p;
    return true;
}

Vec3 ScreenToPlane(const ScreenPlane& plane, double px, double py) {
    // u runs from 0 to 1 left to right and v from 0 to 1 bottom to top, flipping the downward
    // pixel y. Example: pixelHeight 600 and py 150 give v = 0.75.
    const double u = plane.pixelWidth != 0 ? px / plane.pixelWidth : px;
    const double v =
        plane.pixelHeight != 0 ? (plane.pixelHeight - py) / plane.pixelHeight : (plane.pixelHeight - py);
    return plane.origin + plane.xAxis * (u * plane.worldWidth) + plane.yAxis * (v * plane.worldHeight);
}

// Column-major, so y' = c y - s z and z' = s y + c z: a counter-clockwise turn seen from +x.
void RotationX(double angle, double m[16]) {
    IdentityMatrix4(m);
    const double c = std::cos(angle), s = std::sin(angle);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void RotationY(double angle, double m[16]) {
    IdentityMatrix4(m);
    const double c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

void RotationZ(double angle, double m[16]) {
    IdentityMatrix4(m);
    const double c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void Translation(double x, double y, double z, double m[16]) {
    IdentityMatrix4(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void UniformScale(double s, double m[16]) {
    IdentityMatrix4(m);
    m[0] = m[5] = m[10] = s;
}

void RotationAboutAxis(const Vec3& axis, double angle, double m[16]) {
    IdentityMatrix4(m);
    Vec3 n = axis;
    if (!(n.Normalize() > 0.0)) {
        return;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double v[3] = {n.x, n.y, n.z};
    // R = c I + s [n]x + (1 - c) n n^T, element (row r, column k) at 4k + r.
    const double cross[3][3] = {{0.0, -n.z, n.y}, {n.z, 0.0, -n.x}, {-n.y, n.x, 0.0}};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            m[4 * k + r] = (r == k ? c : 0.0) + s * cross[r][k] + t * v[r] * v[k];
        }
    }
}

void DragRotation(double a, double b, double m[16]) {
    // phi is the direction of the movement and theta its angle; the product turns about Rz(phi)
    // applied to y, (-sin phi, cos phi, 0). Example: a = 0.5, b = 0 give phi 0 and theta pi / 2;
    // no movement gives atan2(0, 0) = 0, so the identity.
    const double phi = std::atan2(b, a);
    const double theta = kPi * std::sqrt(a * a + b * b);
    double rz[16], ry[16], back[16];
    RotationZ(phi, rz);
    RotationY(theta, ry);
    RotationZ(-phi, back);
    MultiplyMatrix4(m, rz, ry);
    MultiplyMatrix4(m, m, back);
}

}  // namespace MouseOperationLibrary
