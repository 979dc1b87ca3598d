/*
 * Supplies the matrix and camera arithmetic the navigation uses: it builds 4x4 transforms with the
 * translation in elements 12 to 14, applies them to a LookAtCamera in view space and derives
 * preset views. Every camera edit takes the same path. ViewOf gets a finite view matrix, the
 * transform is multiplied onto it, and CameraOf turns the product back into a camera. The caller's
 * camera changes only when that product gives a finite, usable one.
 */
#include "ViewNavigation.h"

#include <cmath>

#include "Matrix4.h"

namespace {

// Any NaN or infinity fails the whole array; an n of zero passes.
bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) {
            return false;
        }
    }
    return true;
}

// The camera's view matrix, when it has a usable one.
bool ViewOf(const LookAtCamera& camera, double view[16]) {
    // Checking eye, centre and up first keeps a non-finite camera from producing a matrix; view is
    // written only when every step succeeds.
    if (!CameraIsFinite(camera)) {
        return false;
    }
    double v[16];
    if (!camera.GetViewMatrix(v) || !AllFinite(v, 16)) {
        return false;
    }
    CopyMatrix4(view, v);
    return true;
}

// The camera of a view matrix, when the matrix gives a usable one.
bool CameraOf(const double view[16], LookAtCamera& camera) {
    if (!AllFinite(view, 16)) {
        return false;
    }
    // Working on a copy leaves the caller's camera untouched whatever step fails; a SetViewMatrix
    // result of zero or below counts as failure.
    LookAtCamera c = camera;
    if (c.SetViewMatrix(view) <= 0.0 || !CameraIsFinite(c)) {
        return false;
    }
    // Reading the matrix back proves that the new camera can give one again, so a later ViewOf on
    // it will not fail.
    double check[16];
    if (!c.GetViewMatrix(check)) {
        return false;  // the matrix collapsed the eye onto the centre
    }
    camera = c;
    return true;
}

void Zero(double m[16]) {
    for (int i = 0; i < 16; ++i) {
        m[i] = 0.0;
    }
}

}  // namespace

bool CameraIsFinite(const LookAtCamera& camera) {
    return AllFinite(camera.eye, 3) && AllFinite(camera.center, 3) && AllFinite(camera.up, 3);
}

// The product puts p on the left of m, so a sequence of calls stacks each new transform outside
// the ones before it.
void MultiplyMatrix4InPlace(const double p[16], double m[16]) {
    MultiplyMatrix4(m, p, m);
}

void TransformPoint(const double m[16], double x, double y, double z, double out[3]) {
    const double in[3] = {x, y, z};
    TransformPoint4(m, in, out);
}

void MakeTranslationMatrix(double x, double y, double z, double out[16]) {
    IdentityMatrix4(out);
    out[12] = x;
    out[13] = y;
    out[14] = z;
}

void MakeXYTranslationMatrix(double x, double y, double out[16]) {
    MakeTranslationMatrix(x, y, 0.0, out);
}

void MakeZTranslationMatrix(double z, double out[16]) {
    MakeTranslationMatrix(0.0, 0.0, z, out);
}

void MakeUniformScaleMatrix(double s, double out[16]) {
    Zero(out);
    out[0] = out[5] = out[10] = s;
    out[15] = 1.0;
}

void MakeRollMatrix(double a, double out[16]) {
    Zero(out);
    out[0] = std::cos(a);
    out[1] = -std::sin(a);
    out[4] = std::sin(a);
    out[5] = std::cos(a);
    out[10] = 1.0;
    out[15] = 1.0;
}

void MakeDragRotationMatrix(double dx, double dy, double out[16]) {
    // Turn the drag direction onto x, tilt about y by the drag length, turn back.
    const double c = std::atan2(dy, dx);
    // A 100-pixel drag gives t = -0.5 radian about the axis across the drag. A zero drag gives
    // atan2(0, 0) = 0 and t = 0, so the result is the identity.
    const double t = -0.005 * std::sqrt(dx * dx + dy * dy);
    double a[16];
    double b[16];
    double back[16];
    Zero(a);
    a[0] = std::cos(c);
    a[1] = std::sin(c);
    a[4] = -std::sin(c);
    a[5] = std::cos(c);
    a[10] = 1.0;
    a[15] = 1.0;
    Zero(b);
    b[0] = std::cos(t);
    b[2] = std::sin(t);
    b[8] = -std::sin(t);
    b[10] = std::cos(t);
    b[5] = 1.0;
    b[15] = 1.0;
    Zero(back);
    back[0] = std::cos(c);
    back[1] = -std::sin(c);
    back[4] = std::sin(c);
    back[5] = std::cos(c);
    back[10] = 1.0;
    back[15] = 1.0;
    MultiplyMatrix4(out, back, b);
    MultiplyMatrix4(out, out, a);
}

// Builds the rotation from a unit quaternion, so the axis may have any positive length. A zero,
// NaN or infinite axis, or a non-finite angle, leaves the identity. Example: axis (0, 0, 2) and
// angle pi give a half turn about z, with -1 in elements 0 and 5.
void AxisAngleRotationMatrix(double ax, double ay, double az, double angle, double out[16]) {
    const double n = std::sqrt(ax * ax + ay * ay + az * az);
    IdentityMatrix4(out);
    if (!(n > 0.0) || !std::isfinite(n) || !std::isfinite(angle)) {
        return;
    }
    const double s = std::sin(angle / 2.0);
    const double x = ax / n * s;
    const double y = ay / n * s;
    const double z = az / n * s;
    const double w = std::cos(angle / 2.0);
    out[0] = 1.0 - 2.0 * (y * y + z * z);
    out[1] = 2.0 * (x * y + w * z);
    out[2] = 2.0 * (x * z - w * y);
    out[4] = 2.0 * (x * y - w * z);
    out[5] = 1.0 - 2.0 * (x * x + z * z);
    out[6] = 2.0 * (y * z + w * x);
    out[8] = 2.0 * (x * z + w * y);
    out[9] = 2.0 * (y * z - w * x);
    out[10] = 1.0 - 2.0 * (x * x + y * y);
}

// The result is the unit vector (1, 1, 1)/sqrt(3): sin t cos q = sqrt(2/3) * sqrt(1/2) =
// sqrt(1/3), and cos t is sqrt(1/3) as well.
void IsometricDirection(double* x, double* y, double* z) {
    const double t = 0.955393232541696;  // 54.74 degrees from the z axis
    const double q = std::acos(-1.0) / 4.0;
    *x = std::sin(t) * std::cos(q);
    *y = std::sin(t) * std::sin(q);
    *z = std::cos(t);
}

// Axis 0 to 2 picks a coordinate axis and 4 the isometric diagonal; 3 or any other value returns
// false with out untouched. The rotation angle is three times the given one, so 0.1 turns the view
// 0.3 radian.
bool MakeAxisRotationCommand(const LookAtCamera& camera, double angle, int axis, double out[16]) {
    double v[16];
    if (!ViewOf(camera, v)) {
        return false;
    }
    double w[3];
    if (axis >= 0 && axis <= 2) {
        w[0] = axis == 0 ? 1.0 : 0.0;
        w[1] = axis == 1 ? 1.0 : 0.0;
        w[2] = axis == 2 ? 1.0 : 0.0;
    } else if (axis == 4) {
        IsometricDirection(&w[0], &w[1], &w[2]);
    } else {
        return false;
    }
    // The world direction as view space sees it: V's upper 3x3 times w (its columns weighted by
    // w). For a coordinate axis that is V's column of that axis.
    const double a[3] = {v[0] * w[0] + v[4] * w[1] + v[8] * w[2], v[1] * w[0] + v[5] * w[1] + v[9] * w[2],
                         v[2] * w[0] + v[6] * w[1] + v[10] * w[2]};
    AxisAngleRotationMatrix(a[0], a[1], a[2], 3.0 * angle, out);
    return true;
}

// Picks the largest of the six signed components of the unit eye-minus-centre direction. For (0,
// -5, 1) the normalized vector is about (0, -0.98, 0.20), index 3 (-y) wins, and the result is
// axis 1 with negative set. An eye on the centre gives axis 0, positive.
int NearestAxis(const LookAtCamera& camera, bool* negative) {
    double v[3] = {camera.eye[0] - camera.center[0], camera.eye[1] - camera.center[1],
                   camera.eye[2] - camera.center[2]};
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0) {
        for (double& c : v) {
            c /= len;
        }
    }
    const double candidates[6] = {v[0], -v[0], v[1], -v[1], v[2], -v[2]};
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (candidates[i] > candidates[best]) {  // a later equal value does not win
            best = i;
        }
    }
    if (negative) {
        *negative = (best % 2) != 0;
    }
    return best / 2;
}

bool ApplyCameraMatrix(LookAtCamera& camera, const double m[16], const double* pivot) {
    double v[16];
    if (!ViewOf(camera, v) || !AllFinite(m, 16)) {
        return false;
    }
    // With a pivot, the view first moves the pivot to its origin, then applies m, then moves the
    // pivot back, so the pivot keeps its place on screen while m acts about it.
    if (pivot) {
        double p[3];
        TransformPoint(v, pivot[0], pivot[1], pivot[2], p);
        double to[16];
        double from[16];
        MakeTranslationMatrix(p[0], p[1], p[2], to);
        MakeTranslationMatrix(-p[0], -p[1], -p[2], from);
        MultiplyMatrix4InPlace(from, v);
        MultiplyMatrix4InPlace(m, v);
        MultiplyMatrix4InPlace(to, v);
    } else {
        MultiplyMatrix4InPlace(m, v);
    }
    return CameraOf(v, camera);
}

double WheelZoomDistance(const LookAtCamera& camera, const float box[6], int wheelDelta, double k) {
    // A box with a minimum above its maximum holds nothing (a field without its box item).
    if (!(box[0] <= box[1]) || !(box[2] <= box[3]) || !(box[4] <= box[5])) {
        return 0.0;
    }
    const double sx = static_cast<double>(box[1]) - box[0];
    const double sy = static_cast<double>(box[3]) - box[2];
    const double sz = static_cast<double>(box[5]) - box[4];
    const double diagonal = std::sqrt(sx * sx + sy * sy + sz * sz);
    double v[16];
    if (!ViewOf(camera, v) || !std::isfinite(diagonal) || diagonal == 0.0) {
        return 0.0;
    }
    const double dx = camera.center[0] - camera.eye[0];
    const double dy = camera.center[1] - camera.eye[1];
    const double dz = camera.center[2] - camera.eye[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The step is wheelDelta * k * diagonal / distance, so it shrinks as the eye nears the box:
    // delta 120, k -0.0005, a diagonal of 10 and a distance of 20 give -0.03. A zero distance
    // makes the step non-finite, which returns 0.
    const double step = wheelDelta * k / (distance / diagonal);
    return std::isfinite(step) ? step : 0.0;
}

bool KeepPointInView(const LookAtCamera& source, LookAtCamera& result, double x, double y, double z) {
    double v1[16];
    double v2[16];
    if (!ViewOf(source, v1) || !ViewOf(result, v2)) {
        return false;
    }
    double p1[3];
    double p2[3];
    TransformPoint(v1, x, y, z, p1);
    TransformPoint(v2, x, y, z, p2);
    // Shift the result's view so that the point lands where the source shows it. (The presets
    // look at the origin, whose view matrix has no translation of its own.)
    for (int i = 0; i < 3; ++i) {
        // Only result's translation changes, so its orientation stays as built; result is replaced
        // only when the shifted matrix gives a usable camera.
        v2[12 + i] += p1[i] - p2[i];
    }
    return CameraOf(v2, result);
}

bool CenterOnPoint(const LookAtCamera& source, LookAtCamera& result, const double c[3]) {
    result = source;
    double v[16];
    if (!ViewOf(source, v)) {
        return false;
    }
    double p[3];
    TransformPoint(v, c[0], c[1], c[2], p);
    // Subtracting the point's view-space position makes c map to the view-space origin; result
    // already holds source, so it stays a copy of source on failure.
    for (int i = 0; i < 3; ++i) {
        v[12 + i] -= p[i];
    }
    return CameraOf(v, result);
}

bool MakeViewPreset(ViewPreset preset, bool reversed, const LookAtCamera& source, const double sceneCentre[3],
                    LookAtCamera& result) {
    result = source;
    double v[16];
    if (!ViewOf(source, v)) {
        return false;
    }
    // The preset keeps the source's eye-to-centre distance d and looks at the origin from the
    // chosen direction; the shift below then keeps the scene centre where the source shows it.
    const double d = std::sqrt((source.eye[0] - source.center[0]) * (source.eye[0] - source.center[0]) +
                               (source.eye[1] - source.center[1]) * (source.eye[1] - source.center[1]) +
                               (source.eye[2] - source.center[2]) * (source.eye[2] - source.center[2]));
    LookAtCamera made;
    for (int i = 0; i < 3; ++i) {
        made.center[i] = 0.0;
        made.eye[i] = 0.0;
        made.up[i] = 0.0;
    }
    const double sign = reversed ? -1.0 : 1.0;
    switch (preset) {
        case ViewPreset::AlongX:
            made.eye[0] = sign * d;
            made.up[2] = 1.0;
            break;
        case ViewPreset::AlongY:
            // Along Y the eye sits on negative y when not reversed, the opposite side from the X
            // and Z presets.
            made.eye[1] = -sign * d;
            made.up[2] = 1.0;
            break;
        case ViewPreset::AlongZ:
            made.eye[2] = sign * d;
            made.up[1] = 1.0;
            break;
        case ViewPreset::Isometric: {
            double ix = 0.0;
            double iy = 0.0;
            double iz = 0.0;
            IsometricDirection(&ix, &iy, &iz);
            made.eye[0] = sign * d * ix;
            made.eye[1] = sign * d * iy;
            // The z height is not flipped by reversed, so reversing turns the view a half turn
            // about z. The up vector has unit length and stays perpendicular to the eye direction
            // in both cases.
            made.eye[2] = d * iz;
            made.up[0] = -sign * std::sqrt(1.0 / 6.0);
            made.up[1] = -sign * std::sqrt(1.0 / 6.0);
            made.up[2] = std::sqrt(2.0 / 3.0);
            break;
        }
        case ViewPreset::NearestAxis: {
            bool negative = false;
            const int axis = NearestAxis(source, &negative);
            made.eye[axis] = negative ? -d : d;
            // Of the two axes across the view, the one the source's up leans on most (the
            // second on a tie) becomes up, with the sign of the source's component.
            const int first = axis == 0 ? 1 : 0;
            const int second = axis == 2 ? 1 : 2;
            const int chosen = std::fabs(source.up[first]) > std::fabs(source.up[second]) ? first : second;
            // A zero component counts as negative and gives -1.
            made.up[chosen] = source.up[chosen] > 0.0 ? 1.0 : -1.0;
            break;
        }
    }
    // On failure, result still holds the source copied at the start.
    if (!KeepPointInView(source, made, sceneCentre[0], sceneCentre[1], sceneCentre[2])) {
        return false;
    }
    result = made;
    return true;
}
