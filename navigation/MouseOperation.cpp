/*
 * Turns pointer, wheel, key and click events into calls of the camera operations, keeping
 * per-press state in m_state between calls. ButtonDown records the press; each Move measures the
 * movement since the previous event in viewport heights, DecideOperation picks an operation code
 * from the binding row and the state, and RunOperation applies it. SetViewportSize must come
 * before movements, since with a height of 0 every delta is 0. The matrix entry points turn the
 * view matrix into a camera, run the camera form, and write the matrix back only when that form
 * succeeds.
 */
#include "MouseOperation.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <new>

#include "Matrix4.h"
#include "OperationTable.h"

using namespace MouseOperationLibrary;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Press-and-hold: a drag that starts moving later than this after the press rotates about the
// press point instead of the centre.
constexpr double kHoldSeconds = 0.5;
// Trackball sphere radius as a share of half the viewport height.
constexpr double kTrackballRadius = 0.9;
// A line through the sphere counts as a hit only with a chord at least this long.
constexpr double kTangentTolerance = 0.000001;

// The millisecond count is cut to 32 bits and so wraps; the unsigned subtraction in
// DecideOperation still gives the right hold time across a wrap.
std::uint32_t SteadyMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Vec3 ToVec(const double v[3]) {
    return Vec3(v[0], v[1], v[2]);
}

// Angle between two vectors in [0, pi]; 0 when either is the zero vector.
double AngleBetween(const Vec3& a, const Vec3& b) {
    const double la = a.Length(), lb = b.Length();
    if (!(la > 0.0) || !(lb > 0.0)) {
        return 0.0;
    }
    // The cosine is clamped because rounding can push it slightly past ±1 for nearly parallel
    // vectors, where acos would give NaN.
    double c = a.Dot(b) / (la * lb);
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    return std::acos(c);
}

struct SphereHit {
    bool hit = false;
    Vec3 nearPoint;
    Vec3 farPoint;
};

// The line through p along the unit vector v against the sphere (c, r); a tangent is a miss.
SphereHit IntersectSphere(const Vec3& p, const Vec3& v, const Vec3& c, double r) {
    // With unit v, points p + t v on the sphere solve t^2 + 2 h t + |p - c|^2 - r^2 = 0, so t = -h
    // ± sqrt(q). A negative or NaN q misses, and the chord t2 - t1 = 2 sqrt(q) must reach the
    // tolerance.
    SphereHit result;
    const Vec3 pc = p - c;
    const double h = v.Dot(pc);
    const double q = h * h - pc.Dot(pc) + r * r;
    if (!(q >= 0.0)) {
        return result;
    }
    const double t1 = -h - std::sqrt(q);
    const double t2 = -h + std::sqrt(q);
    if (!(t2 - t1 >= kTangentTolerance)) {
        return result;
    }
    result.hit = true;
    result.nearPoint = p + v * t1;
    result.farPoint = p + v * t2;
    return result;
}

// Zoom factor 2^exponent: 1 halves the eye distance, -1 doubles it and 0 leaves it unchanged.
double ZoomFactor(double exponent) {
    return std::exp2(exponent);
}

}  // namespace

MouseOperation::MouseOperation() : m_state(new MouseOperationState), m_clock(SteadyMilliseconds) {}

MouseOperation::~MouseOperation() = default;

// Deletes the object itself, so it must have come from new, as CreateMouseOperation makes it.
void MouseOperation::Release() {
    delete this;
}

void MouseOperation::SetClock(Clock clock) {
    // An empty clock restores the steady clock, so m_clock is never left empty.
    m_clock = clock ? std::move(clock) : Clock(SteadyMilliseconds);
}

void MouseOperation::ButtonDown(int x, int y) {
    MouseOperationState& s = *m_state;
    // Resetting the sub-state starts each press with a fresh trackball and hold decision, and the
    // press point becomes the last point, so the first Move measures from the press.
    s.subState = 0;
    s.pressX = s.lastX = x;
    s.pressY = s.lastY = y;
    s.pressTime = m_clock();
}

void MouseOperation::SetRotationCenter(double x, double y, double z) {
    m_state->rotationCenter[0] = x;
    m_state->rotationCenter[1] = y;
    m_state->rotationCenter[2] = z;
}

void MouseOperation::SetViewportSize(int width, int height) {
    m_state->viewportWidth = width;
    m_state->viewportHeight = height;
}

int MouseOperation::DecideOperation(int scheme, int keys, int buttons, int x, int y) {
    MouseOperationState& s = *m_state;
    const DecisionRow* row = FindDecisionRow(scheme, keys, buttons);
    if (!row) {
        return kOpNone;
    }
    switch (row->rule) {
        case DecisionRule::Fixed:
            return row->code;
        case DecisionRule::PanUnlessAfterTrackball:
            // A sub-state left nonzero by an earlier event of this press turns the pan into a
            // vertical zoom.
            return s.subState == 0 ? kOpPan : kOpZoomUpward6;
        case DecisionRule::Trackball:
            // Sub-state 2 comes from the roll outside the trackball sphere; RunOperation treats
            // both codes alike.
            return s.subState == 2 ? kOpTrackballAfterRoll : kOpTrackball;
        case DecisionRule::EndTrackball:
            s.subState = 0;
            return kOpNone;
        case DecisionRule::DominantAxis: {
            // 64-bit so that extreme pointer values cannot overflow.
            const long long ax = std::llabs(static_cast<long long>(x) - s.lastX);
            const long long ay = std::llabs(static_cast<long long>(y) - s.lastY);
            // Vertical movement zooms and horizontal movement rolls, but an operation that is
            // already running keeps going, and equal movement counts as horizontal. Example: 3
            // pixels across and 5 down zooms, unless the previous Move rolled.
            if (ax < ay) {
                return s.operation == kOpRollAboutPressPoint ? kOpRollAboutPressPoint : kOpZoomAtPressPoint;
            }
            return s.operation == kOpZoomAtPressPoint ? kOpZoomAtPressPoint : kOpRollAboutPressPoint;
        }
        case DecisionRule::PressAndHold:
            s.currentTime = m_clock();
            // Only the first Move after the press measures the hold and stores its choice in
            // subState; later Moves return it. Example: a press at 1000 ms and a first move at
            // 1700 ms give 0.7 s, so the rotation is about the press point.
            if (s.subState == 0) {
                // Unsigned difference: correct across a wrap of the 32-bit clock.
                const std::uint32_t held = s.currentTime - s.pressTime;
                s.subState = held / 1000.0 > kHoldSeconds ? kOpRotateAboutPressPoint : kOpDragRotate;
            }
            s.pressTime = 0;
            s.currentTime = 0;
            return s.subState;
    }
    return kOpNone;
}

bool MouseOperation::PointOnScreen(const MouseCamera& camera, const double projection[16],
                                   const int viewport[4], int x, int y, Vec3& point) const {
    ScreenPlane plane;
    if (!BuildScreenPlane(camera, projection, viewport, m_state->viewportWidth, m_state->viewportHeight,
                          plane)) {
        return false;
    }
    point = ScreenToPlane(plane, x, y);
    return true;
}

bool MouseOperation::RunOperation(int code, int x, int y, double dx, double dy, const double projection[16],
                                  const int viewport[4], MouseCamera& camera) {
    const MouseOperationState& s = *m_state;
    Vec3 p;
    switch (code) {
        case kOpPan:
            return Pan(camera, dx, dy, s.panFactor);
        case kOpDragRotate:
            return DragRotate(camera, dx, dy);
        case kOpTrackball:
        case kOpTrackballAfterRoll:
            return TrackballRotate(x, y, dx, dy, projection, viewport, camera);
        case kOpRotateAboutRotationCenter:
            return RotateAboutPoint(camera, dx, dy, ToVec(s.rotationCenter));
        case kOpRotateAboutPressPoint:
            return PointOnScreen(camera, projection, viewport, s.pressX, s.pressY, p) &&
                   RotateAboutPoint(camera, dx, dy, p);
        case kOpRoll:
            return Roll(camera, dx);
        case kOpRollAboutPressPoint:
            return PointOnScreen(camera, projection, viewport, s.pressX, s.pressY, p) &&
                   RollAboutPoint(camera, -dx, p);
        case kOpZoomRightward:
        case kOpZoomRightwardCtrlAlt:
            // dx and dy are in viewport heights, with dy positive upward. Example: a rightward
            // drag of a quarter height gives 2^1, halving the eye distance; the Downward codes
            // flip the sign.
            return Zoom(camera, ZoomFactor(4.0 * dx));
        case kOpZoomUpward6:
            return Zoom(camera, ZoomFactor(6.0 * dy));
        case kOpZoomUpward4:
            return Zoom(camera, ZoomFactor(4.0 * dy));
        case kOpZoomDownward6:
            return Zoom(camera, ZoomFactor(-6.0 * dy));
        case kOpZoomAtPressPoint:
            return PointOnScreen(camera, projection, viewport, s.pressX, s.pressY, p) &&
                   ZoomAtPoint(camera, ZoomFactor(-4.0 * dy), p);
        case kOpZoomDownward4:
            return Zoom(camera, ZoomFactor(-4.0 * dy));
        default:
            return false;
    }
}

bool MouseOperation::TrackballRotate(int x, int y, double dx, double dy, const double projection[16],
                                     const int viewport[4], MouseCamera& camera) {
    MouseOperationState& s = *m_state;
    ScreenPlane plane;
    if (!BuildScreenPlane(camera, projection, viewport, s.viewportWidth, s.viewportHeight, plane)) {
        return false;
    }
    // The trackball sphere sits at the centre and is sized from the screen plane's world height.
    // The last and current pointer points are cast onto it along the viewing direction v.
    const double r = kTrackballRadius * 0.5 * plane.worldHeight;
    const Vec3 c = ToVec(camera.center);
    const Vec3 eye = ToVec(camera.eye);
    const Vec3 lastOnPlane = ScreenToPlane(plane, s.lastX, s.lastY);
    const Vec3 currentOnPlane = ScreenToPlane(plane, x, y);
    Vec3 v = c - eye;
    v.Normalize();

    const SphereHit last = IntersectSphere(lastOnPlane, v, c, r);
    const SphereHit current = IntersectSphere(currentOnPlane, v, c, r);
    if (last.hit || current.hit) {
        Vec3 a, b;
        // If both lines hit, the turn runs from one near point to the other. If only one hits,
        // because the pointer crossed the rim, the turn runs between that line's two sphere
        // points: near to far when leaving, far to near when entering.
        if (last.hit && current.hit) {
            a = last.nearPoint - c;
            b = current.nearPoint - c;
        } else if (last.hit) {
            a = last.nearPoint - c;
            b = last.farPoint - c;
        } else {
            a = current.farPoint - c;
            b = current.nearPoint - c;
        }
        // Sub-state 1 records that this press reached the sphere, so later moves outside it
        // drag-rotate instead of rolling.
        s.subState = 1;
        Vec3 axis = a.Cross(b);
        if (!(axis.Normalize() > 0.0)) {
            return true;  // the pointer did not move on the sphere: no axis, nothing to turn
        }
        return RotateAboutAxis(camera, axis, AngleBetween(a, b), c);
    }
    if (s.subState == 1) {
        return DragRotate(camera, dx, dy);
    }
    // Outside the sphere: roll with the pointer's angle about the centre.
    const Vec3 a = lastOnPlane - c;
    const Vec3 b = currentOnPlane - c;
    const double rho = AngleBetween(a, b);
    Vec3 k = a.Cross(b);
    k.Normalize();
    // k points away from the viewer when its angle to the eye direction is over pi / 2. A
    // counter-clockwise sweep seen from the viewer gives a positive roll, and Roll takes its angle
    // in units of pi.
    const bool awayFromViewer = std::fabs(AngleBetween(k, eye - c) - kPi) < kPi / 2.0;
    s.subState = 2;
    return Roll(camera, (awayFromViewer ? -rho : rho) / kPi);
}

bool MouseOperation::Move(int scheme, int keys, int buttons, int x, int y, const double projection[16],
                          const int viewport[4], MouseCamera& camera) {
    MouseOperationState& s = *m_state;
    // Example: height 600, last point (100, 300) and pointer (160, 240) give dx = 0.1 and dy =
    // 0.1.
    const double f = s.viewportHeight != 0 ? 1.0 / s.viewportHeight : 0.0;
    const double dx = (static_cast<double>(x) - s.lastX) * f;
    const double dy = -(static_cast<double>(y) - s.lastY) * f;
    // DecideOperation reads lastX, lastY and operation before the update below, so this order
    // matters.
    const int code = DecideOperation(scheme, keys, buttons, x, y);
    const bool done = code != kOpNone && RunOperation(code, x, y, dx, dy, projection, viewport, camera);
    // Code and point are stored even when the operation failed, so the next delta is measured from
    // this event.
    s.operation = code;
    s.lastX = x;
    s.lastY = y;
    return done;
}

bool MouseOperation::Wheel(int scheme, int keys, int x, int y, double delta, const double projection[16],
                           const int viewport[4], MouseCamera& camera) {
    const WheelRow* row = FindWheelRow(scheme);
    if (!row) {
        return false;
    }
    // The exponent is 4 k delta, so one notch of 120 zooms by 2^(480 k); the sign of delta picks
    // the direction.
    const double factor = ZoomFactor(4.0 * row->k * delta);
    // For this target, a forward turn zooms about the centre and a backward turn zooms at the
    // point under the pointer.
    if (row->target == WheelTarget::CenterForwardPointBack && delta > 0) {
        return Zoom(camera, factor);
    }
    if (row->target == WheelTarget::PointWithCtrlOnly && keys != kKeyCtrl) {
        return true;  // the wheel is bound only with CTRL here; the caller merely redraws
    }
    Vec3 p;
    return PointOnScreen(camera, projection, viewport, x, y, p) && ZoomAtPoint(camera, factor, p);
}

bool MouseOperation::ButtonUp(int scheme, int keys, int buttons, int x, int y, MouseCamera& camera) {
    const MouseOperationState& s = *m_state;
    // Only two bindings act on release: a middle click in scheme 9 that ends where it was pressed,
    // and a CTRL + SHIFT right release in scheme 11.
    const bool middleClick = scheme == 9 && buttons == kButtonMiddle && x == s.pressX && y == s.pressY;
    const bool rightClick = scheme == 11 && keys == kKeyCtrl + kKeyShift && buttons == kButtonRight;
    if (!middleClick && !rightClick) {
        return false;
    }
    // The pan a drag from the clicked point to the viewport centre would make.
    const double f = s.viewportHeight != 0 ? 1.0 / s.viewportHeight : 0.0;
    // Example: an 800 x 600 viewport and a click at (500, 200) give a = b = -1/6, the pan of a
    // drag from the click to (400, 300). A click at the centre gives 0, 0 and no change.
    const double a = (static_cast<double>(s.viewportWidth / 2) - x) * f;
    const double b = -(static_cast<double>(s.viewportHeight / 2) - y) * f;
    if (a == 0.0 && b == 0.0) {
        return false;
    }
    return Pan(camera, a, b, s.panFactor);
}

bool MouseOperation::KeyDown(int scheme, int keys, int direction, MouseCamera& camera) {
    // Arrows act only in scheme 10. CTRL alone pans a tenth of a viewport height; any other key
    // state rotates, by pi / 2 with SHIFT alone and by pi / 12 otherwise.
    if (scheme != 10 || direction < 1 || direction > 4) {
        return false;
    }
    // Directions are named by their pans: 1 left, 2 up, 3 right, 4 down.
    static const double kPan[4][2] = {{-0.1, 0.0}, {0.0, 0.1}, {0.1, 0.0}, {0.0, -0.1}};
    static const double kTurn[4][2] = {{0.0, 1.0}, {1.0, 0.0}, {0.0, -1.0}, {-1.0, 0.0}};
    const int i = direction - 1;
    if (keys == kKeyCtrl) {
        return Pan(camera, kPan[i][0], kPan[i][1], m_state->panFactor);
    }
    const double angle = keys == kKeyShift ? kPi / 2.0 : kPi / 12.0;
    return RotateByAngles(kTurn[i][0] * angle, kTurn[i][1] * angle, camera);
}

bool MouseOperation::CharKey(int keys, char character, MouseCamera& camera) {
    // Only uppercase letters are bound; SHIFT must be the only key held to reverse the view.
    const bool reversed = keys == kKeyShift;
    switch (character) {
        case 'A':
            return SnapToNearestAxis(camera, reversed) >= 0;
        case 'I':
            return IsometricView(camera, reversed);
        case 'X':
            return AxisViewX(camera, reversed);
        case 'Y':
            return AxisViewY(camera, reversed);
        case 'Z':
            return AxisViewZ(camera, reversed);
        default:
            return false;
    }
}

int MouseOperation::Pick(int x, int y, double depth, const double projection[16], const int viewport[4],
                         MouseCamera& camera) {
    return PickCenter(camera, x, y, depth, projection, viewport);
}

bool MouseOperation::RotateByAngles(double a, double b, MouseCamera& camera) {
    return MouseOperationLibrary::RotateByAngles(camera, a, b);
}

bool MouseOperation::CameraToMatrix(const MouseCamera& camera, double viewMatrix[16]) {
    double m[16];
    // The offsets shift view-space x and y after the view is built; viewMatrix is written only on
    // success.
    if (!LookAtToMatrix(camera, m)) {
        return false;
    }
    m[12] += camera.offsetX;
    m[13] += camera.offsetY;
    CopyMatrix4(viewMatrix, m);
    return true;
}

bool MouseOperation::MatrixToCamera(const double viewMatrix[16], MouseCamera& camera) {
    // The reset zeroes the offsets, and on failure the camera keeps its default values.
    camera = MouseCamera();
    return MatrixToLookAt(viewMatrix, camera.eye, camera.center, camera.up) != 0;
}

template <class CameraForm>
bool MouseOperation::ThroughMatrix(double viewMatrix[16], CameraForm&& form) {
    MouseCamera camera;
    if (!MatrixToCamera(viewMatrix, camera)) {
        // No camera for this matrix: give the camera form one without a view, so that its
        // bookkeeping still runs while every camera operation declines.
        for (int i = 0; i < 3; ++i) {
            camera.eye[i] = camera.center[i];
        }
    }
    if (!form(camera)) {
        return false;
    }
    return CameraToMatrix(camera, viewMatrix);
}

bool MouseOperation::MoveMatrix(int scheme, int keys, int buttons, int x, int y, const double projection[16],
                                const int viewport[4], double viewMatrix[16]) {
    return ThroughMatrix(viewMatrix, [&](MouseCamera& c) {
        return Move(scheme, keys, buttons, x, y, projection, viewport, c);
    });
}

bool MouseOperation::KeyDownMatrix(int scheme, int keys, int direction, double viewMatrix[16]) {
    return ThroughMatrix(viewMatrix, [&](MouseCamera& c) { return KeyDown(scheme, keys, direction, c); });
}

bool MouseOperation::CharKeyMatrix(int keys, char character, double viewMatrix[16]) {
    return ThroughMatrix(viewMatrix, [&](MouseCamera& c) { return CharKey(keys, character, c); });
}

bool MouseOperation::WheelMatrix(int scheme, int keys, int x, int y, double delta,
                                 const double projection[16], const int viewport[4], double viewMatrix[16]) {
    return ThroughMatrix(viewMatrix, [&](MouseCamera& c) {
        return Wheel(scheme, keys, x, y, delta, projection, viewport, c);
    });
}

bool MouseOperation::ButtonUpMatrix(int scheme, int keys, int buttons, int x, int y, double viewMatrix[16]) {
    return ThroughMatrix(viewMatrix,
                         [&](MouseCamera& c) { return ButtonUp(scheme, keys, buttons, x, y, c); });
}

void MouseOperation::PickMatrix(int x, int y, double depth, const double projection[16],
                                const int viewport[4], double viewMatrix[16]) {
    // The pick result is dropped; on failure the matrix stays as it was.
    ThroughMatrix(viewMatrix,
                  [&](MouseCamera& c) { return Pick(x, y, depth, projection, viewport, c) == 1; });
}

namespace {

// Exact match of two NUL-terminated wide strings; a null string matches nothing.
bool SameText(const wchar_t* text, const wchar_t* expected) {
    return text != nullptr && std::wcscmp(text, expected) == 0;
}

}  // namespace

int CreateMouseOperation(const wchar_t* name, IMouseOperation** out, const wchar_t* version) {
    // The checks run in order: a given version that differs gives 2, a missing or different name
    // gives 3, a null out or a failed allocation gives 1, and success gives 0. A null version
    // skips the version check.
    if (version != nullptr && !SameText(version, kMouseOperationVersion)) {
        return 2;
    }
    if (!SameText(name, kMouseOperationClassName)) {
        return 3;
    }
    if (out == nullptr) {
        return 1;
    }
    try {
        *out = new MouseOperation;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int CreateMouseOperation(const wchar_t* name, MouseOperation** out, const wchar_t* version) {
    IMouseOperation* created = nullptr;
    // A null out is passed on as null so that the general overload reports 1; the downcast holds
    // because that overload creates only MouseOperation.
    const int result = CreateMouseOperation(name, out != nullptr ? &created : nullptr, version);
    if (result == 0) {
        *out = static_cast<MouseOperation*>(created);
    }
    return result;
}
