/*
 * Turns each frame's controller reports into scene motion and applies it to a field camera.
 * Accumulate binds each device to one of two slots the first time it appears and keeps that slot,
 * so ControllerMemory must live across frames along with each slot's last pose. MoveCamera then
 * applies the resulting FrameControls to a LookAtCamera.
 */
#include "VRControllerStep.h"

#include <cmath>
#include <cstring>

#include "Matrix4.h"

namespace vrcontrol {

namespace {

// Bits 1, 2 and 32 of each report's pressed mask.
constexpr uint64_t kApplicationMenu = 1ull << 1;
constexpr uint64_t kGrip = 1ull << 2;
constexpr uint64_t kTouchpad = 1ull << 32;

void Translation(double m[16], double x, double y, double z) {
    IdentityMatrix4(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

bool Normalize(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

FrameControls::FrameControls() {
    IdentityMatrix4(pose[0]);
    IdentityMatrix4(pose[1]);
    IdentityMatrix4(R);
}

ControllerMemory::ControllerMemory(int* slotStorage) : slotDevices(slotStorage) {
    IdentityMatrix4(previous[0]);
    IdentityMatrix4(previous[1]);
}

FrameControls Accumulate(const ControllerReport* reports, int count, ControllerMemory& memory) {
    FrameControls f;
    for (int i = 0; i < count; ++i) {
        const ControllerReport& c = reports[i];
        const int device = static_cast<int>(c.deviceIndex);
        // The slot the device already holds is used first, else the first free one; with slots
        // {-1, -1}, devices 3 and 5 take slots 0 and 1, and device 7 is then skipped, since slots
        // are never freed here.
        int k = memory.slotDevices[0] == device ? 0 : memory.slotDevices[1] == device ? 1 : -1;
        if (k < 0) {
            k = memory.slotDevices[0] == -1 ? 0 : memory.slotDevices[1] == -1 ? 1 : -1;
            if (k < 0) {
                continue;
            }
            memory.slotDevices[k] = device;
        }
        CopyMatrix4(f.pose[k], c.pose);
        if (c.axisX[1] > 0.01f) {
            // For example, axisX[1] = 0.5 in slot 0 moves t by 0.015 along the pose's z column;
            // slot 1 flips the sign.
            const double v = 0.03 * c.axisX[1] * (k == 1 ? -1.0 : 1.0);
            for (int j = 0; j < 3; ++j) f.t[j] += v * c.pose[8 + j];
            f.changed = true;
        }
        if (c.pressed & kTouchpad) {
            // axisY[0] = 1 scales by 1.1 and -1 by about 0.909; the last pressing controller sets
            // the pivot p.
            f.s *= std::pow(1.1, static_cast<double>(c.axisY[0]));
            for (int j = 0; j < 3; ++j) f.p[j] = c.pose[12 + j];
            f.changed = true;
        }
        if (c.pressed & kGrip) {
            double inverse[16];
            if (InvertMatrix4(memory.previous[k], inverse)) {
                // Motion since the slot's previous pose; on the first frame previous is the
                // identity, so R equals the pose, and with two grips the later report wins.
                MultiplyMatrix4(f.R, c.pose, inverse);
            } else {
                IdentityMatrix4(f.R);
            }
            f.changed = true;
        }
        if (c.pressed & kApplicationMenu) {
            f.clip[k] = true;
        }
        // Updated on every report, whether or not grip is held.
        CopyMatrix4(memory.previous[k], c.pose);
    }
    return f;
}

bool MoveCamera(LookAtCamera& camera, const FrameControls& c, double viewSize) {
    double f[3];
    for (int i = 0; i < 3; ++i) f[i] = camera.eye[i] - camera.center[i];
    const double d = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!Normalize(f)) {
        return false;
    }
    double r[3], v[3];
    Cross(camera.up, f, r);
    if (!Normalize(r)) {
        return false;
    }
    Cross(f, r, v);
    double F[16];
    IdentityMatrix4(F);
    for (int i = 0; i < 3; ++i) {
        // Axes scaled by the eye distance d keep that distance, times the scale, in Z's z column.
        F[i] = d * r[i];
        F[4 + i] = d * v[i];
        F[8 + i] = d * f[i];
        F[12 + i] = camera.center[i];
    }
    // The drawing scale: x -> g x + (0, 0, -5).
    const double g = 5.0 * viewSize / 0.3;
    double S[16];
    IdentityMatrix4(S);
    S[0] = S[5] = S[10] = g;
    S[14] = -5.0;

    // M = translate(t) x translate(p) x scale(s) x R x translate(-p).
    double M[16], step[16];
    Translation(M, c.t[0] + c.p[0], c.t[1] + c.p[1], c.t[2] + c.p[2]);
    IdentityMatrix4(step);
    step[0] = step[5] = step[10] = c.s;
    MultiplyMatrix4Right(M, step);
    MultiplyMatrix4Right(M, c.R);
    Translation(step, -c.p[0], -c.p[1], -c.p[2]);
    MultiplyMatrix4Right(M, step);

    // Z = F x inverse(S) x inverse(M) x S.
    double Sinv[16], Minv[16];
    // M fails to invert, for example, when s is 0.
    if (!InvertMatrix4(S, Sinv) || !InvertMatrix4(M, Minv)) {
        return false;
    }
    double Z[16];
    MultiplyMatrix4(Z, F, Sinv);
    MultiplyMatrix4Right(Z, Minv);
    MultiplyMatrix4Right(Z, S);
    double up[3] = {Z[4], Z[5], Z[6]};
    if (!Normalize(up)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        camera.center[i] = Z[12 + i];
        camera.eye[i] = Z[12 + i] + Z[8 + i];
        camera.up[i] = up[i];
    }
    return true;
}

}  // namespace vrcontrol
