/*
 * Mouse and keyboard camera moves. Each builds an operation matrix, composes it with the camera's
 * view matrix (on the left for view-space moves, on the right for world-space ones) and reads eye,
 * centre and up back. Presets instead place the eye from the centre at the current distance. Every
 * operation works on temporaries and writes the camera only when all conversions succeed;
 * otherwise it returns false, 0 or -1 and leaves the camera unchanged.
 */
#include "CameraOperations.h"

#include <cmath>

#include "Matrix4.h"

namespace MouseOperationLibrary {

namespace {

// Roll and RollAboutPoint pass kPi * a, so a counts in units of pi (a = 1 gives pi).
constexpr double kPi = 3.14159265358979323846;

// Replaces the camera's eye, centre and up by those of the view matrix m, when it has them.
bool SetFromMatrix(MouseCamera& camera, const double m[16]) {
    // Temporaries, so the camera is written only after MatrixToLookAt succeeds.
    double eye[3], center[3], up[3];
    if (!MatrixToLookAt(m, eye, center, up)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = eye[i];
        camera.center[i] = center[i];
        camera.up[i] = up[i];
    }
    return true;
}

// New view matrix op x V: an operation in view space.
bool ApplyInViewSpace(MouseCamera& camera, const double op[16]) {
    double view[16];
    if (!LookAtToMatrix(camera, view)) {
        return false;
    }
    // With the operation on the left, it acts on view-space coordinates, after the view transform.
    MultiplyMatrix4(view, op, view);
    return SetFromMatrix(camera, view);
}

// New view matrix V x op: an operation in world space.
bool ApplyInWorldSpace(MouseCamera& camera, const double op[16]) {
    double view[16];
    if (!LookAtToMatrix(camera, view)) {
        return false;
    }
    // With the operation on the right, it acts on world coordinates, before the view transform.
    MultiplyMatrix4(view, view, op);
    return SetFromMatrix(camera, view);
}

bool IsFinite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// T(p) B^-1 op B T(-p): a view-space operation moved to world space about p, where B turns
// world directions into the camera's axes (rows x, up, z).
bool ApplyAboutPoint(MouseCamera& camera, const double op[16], const Vec3& p) {
    if (!IsFinite(p)) {
        return false;
    }
    // up is normalised but not made perpendicular to z, so B need not be orthonormal and is
    // inverted rather than transposed. With up parallel to z, x is zero and the inversion fails.
    Vec3 z(camera.eye[0] - camera.center[0], camera.eye[1] - camera.center[1],
           camera.eye[2] - camera.center[2]);
    Vec3 up(camera.up[0], camera.up[1], camera.up[2]);
    z.Normalize();
    up.Normalize();
    Vec3 x = up.Cross(z);
    x.Normalize();
    double b[16];
    IdentityMatrix4(b);
    const Vec3 rows[3] = {x, up, z};
    for (int r = 0; r < 3; ++r) {
        b[r] = rows[r].x;
        b[4 + r] = rows[r].y;
        b[8 + r] = rows[r].z;
    }
    double bInverse[16];
    if (!InvertMatrix4(b, bInverse)) {
        return false;
    }
    // The product is built left to right, so a point is first moved by -p, turned into camera
    // axes, operated on, turned back and moved by +p; p itself stays fixed.
    double w[16], t[16];
    Translation(p.x, p.y, p.z, w);
    MultiplyMatrix4(w, w, bInverse);
    MultiplyMatrix4(w, w, op);
    MultiplyMatrix4(w, w, b);
    Translation(-p.x, -p.y, -p.z, t);
    MultiplyMatrix4(w, w, t);
    return ApplyInWorldSpace(camera, w);
}

double EyeDistance(const MouseCamera& camera) {
    const Vec3 e(camera.eye[0] - camera.center[0], camera.eye[1] - camera.center[1],
                 camera.eye[2] - camera.center[2]);
    return e.Length();
}

// Sets the eye to centre + offset and up to the given unit vector.
bool SetPreset(MouseCamera& camera, const Vec3& offset, const Vec3& up) {
    const double eye[3] = {camera.center[0] + offset.x, camera.center[1] + offset.y,
                           camera.center[2] + offset.z};
    const double u[3] = {up.x, up.y, up.z};
    double check[16];
    // The matrix only checks that the new eye, centre and up give an invertible view; it is not
    // used afterwards.
    if (!LookAtToMatrix(eye, camera.center, u, check)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = eye[i];
        camera.up[i] = u[i];
    }
    return true;
}

bool AxisPreset(MouseCamera& camera, const Vec3& direction, const Vec3& up) {
    const double d = EyeDistance(camera);
    // !(d > 0) also rejects NaN.
    if (!(d > 0.0) || !std::isfinite(d)) {
        return false;
    }
    // direction is a unit vector, so the eye keeps its current distance from the centre.
    return SetPreset(camera, direction * d, up);
}

}  // namespace

bool Pan(MouseCamera& camera, double a, double b, double panFactor) {
    double t[16];
    Translation(2.0 * panFactor * a, 2.0 * panFactor * b, 0.0, t);
    return ApplyInViewSpace(camera, t);
}

bool DragRotate(MouseCamera& camera, double a, double b) {
    double r[16];
    DragRotation(a, b, r);
    return ApplyInViewSpace(camera, r);
}

bool Roll(MouseCamera& camera, double a) {
    double r[16];
    RotationZ(kPi * a, r);
    return ApplyInViewSpace(camera, r);
}

bool Zoom(MouseCamera& camera, double s) {
    double m[16];
    UniformScale(s, m);
    return ApplyInViewSpace(camera, m);
}

bool RotateAboutPoint(MouseCamera& camera, double a, double b, const Vec3& p) {
    double r[16];
    DragRotation(a, b, r);
    return ApplyAboutPoint(camera, r, p);
}

bool RollAboutPoint(MouseCamera& camera, double a, const Vec3& p) {
    double r[16];
    RotationZ(kPi * a, r);
    return ApplyAboutPoint(camera, r, p);
}

bool ZoomAtPoint(MouseCamera& camera, double s, const Vec3& p) {
    if (!IsFinite(p)) {
        return false;
    }
    double w[16], m[16];
    // T(p) S T(-p) scales about p, so p stays where it is.
    Translation(p.x, p.y, p.z, w);
    UniformScale(s, m);
    MultiplyMatrix4(w, w, m);
    Translation(-p.x, -p.y, -p.z, m);
    MultiplyMatrix4(w, w, m);
    return ApplyInWorldSpace(camera, w);
}

bool RotateAboutAxis(MouseCamera& camera, const Vec3& axis, double angle, const Vec3& p) {
    if (!IsFinite(p)) {
        return false;
    }
    double w[16], m[16];
    Translation(p.x, p.y, p.z, w);
    RotationAboutAxis(axis, angle, m);
    MultiplyMatrix4(w, w, m);
    Translation(-p.x, -p.y, -p.z, m);
    MultiplyMatrix4(w, w, m);
    return ApplyInWorldSpace(camera, w);
}

bool RotateByAngles(MouseCamera& camera, double a, double b) {
    double ry[16], rx[16];
    RotationY(b, ry);
    RotationX(-a, rx);
    // ry x rx is applied in view space: the x turn by -a acts first, then the y turn by b.
    MultiplyMatrix4(ry, ry, rx);
    return ApplyInViewSpace(camera, ry);
}

bool AxisViewX(MouseCamera& camera, bool reversed) {
    return AxisPreset(camera, Vec3(reversed ? -1.0 : 1.0, 0.0, 0.0), Vec3(0.0, 0.0, 1.0));
}

bool AxisViewY(MouseCamera& camera, bool reversed) {
    // Unlike the X and Z views, the unreversed Y view puts the eye on -y.
    return AxisPreset(camera, Vec3(0.0, reversed ? 1.0 : -1.0, 0.0), Vec3(0.0, 0.0, 1.0));
}

bool AxisViewZ(MouseCamera& camera, bool reversed) {
    return AxisPreset(camera, Vec3(0.0, 0.0, reversed ? -1.0 : 1.0), Vec3(0.0, 1.0, 0.0));
}

bool IsometricView(MouseCamera& camera, bool reversed) {
    const double k = (reversed ? -1.0 : 1.0) / std::sqrt(3.0);
    return AxisPreset(camera, Vec3(k, k, k), Vec3(0.0, 0.0, 1.0));
}

int SnapToNearestAxis(MouseCamera& camera, bool reversed) {
    static const Vec3 kAxes[6] = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                  Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
    const double d = EyeDistance(camera);
    if (!(d > 0.0) || !std::isfinite(d)) {
        return -1;
    }
    const Vec3 w = Vec3(camera.eye[0] - camera.center[0], camera.eye[1] - camera.center[1],
                        camera.eye[2] - camera.center[2]) *
                   (1.0 / d);
    Vec3 up(camera.up[0], camera.up[1], camera.up[2]);
    up.Normalize();
    auto distance2 = [](const Vec3& a, const Vec3& b) { return (a - b).Dot(a - b); };
    int view = 0;
    // For unit vectors, squared distance ranks axes the same way as the dot product, and the
    // strict < keeps the lower index on ties. An eye offset of (3,4,0) gives w = (0.6,0.8,0): +x
    // scores 0.8 and +y scores 0.4, so view is 2 (+y).
    for (int i = 1; i < 6; ++i) {
        if (distance2(kAxes[i], w) < distance2(kAxes[view], w)) {
            view = i;
        }
    }
    int upIndex = -1;
    for (int i = 0; i < 6; ++i) {
        // i / 2 pairs the two signs of each axis, so both signs of the view axis are skipped and
        // up is never parallel to the viewing direction.
        if (i / 2 == view / 2) {
            continue;
        }
        if (upIndex < 0 || distance2(kAxes[i], up) < distance2(kAxes[upIndex], up)) {
            upIndex = i;
        }
    }
    // reversed puts the eye on the opposite side, yet the returned index is still that of the
    // nearest axis.
    if (!SetPreset(camera, kAxes[view] * (reversed ? -d : d), kAxes[upIndex])) {
        return -1;
    }
    return view;
}

int PickCenter(MouseCamera& camera, int x, int y, double depth, const double projection[16],
               const int viewport[4]) {
    double view[16], p[3];
    if (!LookAtToMatrix(camera, view) ||
        !UnprojectPoint(x, static_cast<double>(viewport[3]) - y, depth, view, projection, viewport, p)) {
        return 0;
    }
    // The eye keeps its offset from the centre, so the camera slides until the picked point is the
    // centre, without turning or changing distance.
    for (int i = 0; i < 3; ++i) {
        const double offset = camera.eye[i] - camera.center[i];
        camera.center[i] = p[i];
        camera.eye[i] = p[i] + offset;
    }
    return 1;
}

}  // namespace MouseOperationLibrary
