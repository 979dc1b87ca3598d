#include "ProxyGeometry.h"

#include <algorithm>
#include <cmath>

#include "Matrix4.h"

namespace {

// Corner i of the box as (x, y, z) indices into the bounds.
constexpr int kCorner[8][3] = {{0, 2, 4}, {1, 2, 4}, {1, 3, 4}, {0, 3, 4},
                               {0, 2, 5}, {1, 2, 5}, {1, 3, 5}, {0, 3, 5}};
// Counter-clockwise seen from inside the box.
constexpr int kFace[6][4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3},
                             {3, 7, 4, 0}, {0, 1, 2, 3}, {7, 6, 5, 4}};
constexpr double kFaceNormal[6][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr int kCap = 6;
// How far in from the viewport's corners the plane's orientation is sampled, in pixels.
constexpr double kCornerInset = 30.0;

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Normalised depth (z / w) of p under mvp; the division is skipped when w is 0.
double NormalizedDepth(const float mvp[16], const double p[3]) {
    const double z = mvp[2] * p[0] + mvp[6] * p[1] + mvp[10] * p[2] + mvp[14];
    const double w = mvp[3] * p[0] + mvp[7] * p[1] + mvp[11] * p[2] + mvp[15];
    return w != 0.0 ? z / w : z;
}

// The plane n . p + d = 0 at window depth, n pointing away from the viewer. False when it
// cannot be placed.
bool NearPlane(const ProxyView& view, double depth, double n[3], double& d) {
    const int* vp = view.viewport;
    const double x0 = vp[0];
    const double y0 = vp[1];
    const double w = vp[2];
    const double h = vp[3];
    if (!(w > 0.0 && h > 0.0) || !std::isfinite(depth)) {
        return false;
    }
    // The orientation comes from three points inset from the corners. In a viewport of 60
    // pixels or less an inset of 30 would meet or cross the far side and flip or collapse the
    // normal; the corners themselves serve there.
    const double inset = (w > 2 * kCornerInset && h > 2 * kCornerInset) ? kCornerInset : 0.0;
    double p0[3];
    double q0[3];
    double q1[3];
    double q2[3];
    if (!UnProjectWindowPoint(x0 + 0.5 * w, y0 + 0.5 * h, depth, view.modelview, view.projection, vp, p0) ||
        !UnProjectWindowPoint(x0 + inset, y0 + inset, depth, view.modelview, view.projection, vp, q0) ||
        !UnProjectWindowPoint(x0 + w - inset, y0 + inset, depth, view.modelview, view.projection, vp, q1) ||
        !UnProjectWindowPoint(x0 + w - inset, y0 + h - inset, depth, view.modelview, view.projection, vp,
                              q2)) {
        return false;
    }
    const double e1[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const double e2[3] = {q2[0] - q0[0], q2[1] - q0[1], q2[2] - q0[2]};
    double N[3];
    Cross(e1, e2, N);
    const double len = Length(N);
    if (!(len > 0.0) || !std::isfinite(len)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        n[i] = -N[i] / len;
    }
    d = -(n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]);
    return std::isfinite(d);
}

void SetVertex(ProxyPolygons& out, int polygon, int i, double x, double y, double z) {
    out.x[polygon][i] = x;
    out.y[polygon][i] = y;
    out.z[polygon][i] = z;
}

}  // namespace

bool UnProjectWindowPoint(double winX, double winY, double winZ, const double modelview[16],
                          const double projection[16], const int viewport[4], double out[3]) {
    if (viewport[2] == 0 || viewport[3] == 0) {
        return false;
    }
    double m[16];
    MultiplyMatrix4(m, projection, modelview);
    if (!InvertMatrix4(m, m)) {
        return false;
    }
    const double in[4] = {(winX - viewport[0]) / viewport[2] * 2.0 - 1.0,
                          (winY - viewport[1]) / viewport[3] * 2.0 - 1.0, winZ * 2.0 - 1.0, 1.0};
    double r[4];
    for (int row = 0; row < 4; ++row) {
        r[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
    }
    if (r[3] == 0.0) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = r[i] / r[3];
    }
    return true;
}

void BuildProxyPolygons(const float bounds[6], const float mvp[16], const PlaneClipCallback& clip,
                        double clipDepth, const ProxyView& view, ProxyPolygons& out) {
    const PlaneClipCallback callback = clip;  // released when the build ends
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < 4; ++i) {
            const int* c = kCorner[kFace[f][i]];
            SetVertex(out, f, i, bounds[c[0]], bounds[c[1]], bounds[c[2]]);
        }
        out.counts[f] = 4;
    }
    out.counts[kCap] = 0;
    double n[3];
    double d = 0.0;
    if (!callback || !NearPlane(view, clipDepth, n, d)) {
        return;
    }

    bool kept[6];
    bool anyKept = false;
    for (int f = 0; f < 6; ++f) {
        callback(n[0], n[1], n[2], d, out.counts[f], out.x[f], out.y[f], out.z[f]);
        kept[f] = out.counts[f] > 2;
        anyKept = anyKept || kept[f];
    }

    // The cap spans the box in the two axes other than the normal's dominant one.
    const double xmin = bounds[0], xmax = bounds[1], ymin = bounds[2], ymax = bounds[3];
    const double zmin = bounds[4], zmax = bounds[5];
    const double ax = std::fabs(n[0]);
    const double ay = std::fabs(n[1]);
    const double az = std::fabs(n[2]);
    auto solveX = [&](double y, double z) { return -(n[1] * y + n[2] * z + d) / n[0]; };
    auto solveY = [&](double x, double z) { return -(n[0] * x + n[2] * z + d) / n[1]; };
    auto solveZ = [&](double x, double y) { return -(n[0] * x + n[1] * y + d) / n[2]; };
    if (ax > ay && ax > az) {
        SetVertex(out, kCap, 0, solveX(ymin, zmin), ymin, zmin);
        SetVertex(out, kCap, 1, solveX(ymax, zmin), ymax, zmin);
        SetVertex(out, kCap, 2, solveX(ymax, zmax), ymax, zmax);
        SetVertex(out, kCap, 3, solveX(ymin, zmax), ymin, zmax);
    } else if (ax < ay && ay > az) {
        SetVertex(out, kCap, 0, xmin, solveY(xmin, zmin), zmin);
        SetVertex(out, kCap, 1, xmin, solveY(xmin, zmax), zmax);
        SetVertex(out, kCap, 2, xmax, solveY(xmax, zmax), zmax);
        SetVertex(out, kCap, 3, xmax, solveY(xmax, zmin), zmin);
    } else {
        SetVertex(out, kCap, 0, xmin, ymin, solveZ(xmin, ymin));
        SetVertex(out, kCap, 1, xmax, ymin, solveZ(xmax, ymin));
        SetVertex(out, kCap, 2, xmax, ymax, solveZ(xmax, ymax));
        SetVertex(out, kCap, 3, xmin, ymax, solveZ(xmin, ymax));
    }
    out.counts[kCap] = 4;

    // Keep the part of the cap inside the box: behind each face that survived the cut.
    if (!anyKept) {
        out.counts[kCap] = 0;
    }
    for (int f = 0; f < 6 && out.counts[kCap] > 0; ++f) {
        if (!kept[f]) {
            continue;
        }
        const double* nk = kFaceNormal[f];
        const int* c = kCorner[kFace[f][0]];
        const double C[3] = {bounds[c[0]], bounds[c[1]], bounds[c[2]]};
        callback(-nk[0], -nk[1], -nk[2], nk[0] * C[0] + nk[1] * C[1] + nk[2] * C[2], out.counts[kCap],
                 out.x[kCap], out.y[kCap], out.z[kCap]);
    }

    int& count = out.counts[kCap];
    if (count <= 2) {
        return;
    }
    double* cx = out.x[kCap];
    double* cy = out.y[kCap];
    double* cz = out.z[kCap];
    if (count > 3) {
        // Drop vertices that repeat their predecessor (the clipper emits a vertex that lies on
        // a plane twice).
        double tx[ProxyPolygons::kMaxVertices];
        double ty[ProxyPolygons::kMaxVertices];
        double tz[ProxyPolygons::kMaxVertices];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && cx[i] == cx[i - 1] && cy[i] == cy[i - 1] && cz[i] == cz[i - 1]) {
                continue;
            }
            tx[kept] = cx[i];
            ty[kept] = cy[i];
            tz[kept] = cz[i];
            ++kept;
        }
        if (kept >= 3) {
            std::copy(tx, tx + kept, cx);
            std::copy(ty, ty + kept, cy);
            std::copy(tz, tz + kept, cz);
            count = kept;
        }
    }
    // Turn the cap so that it faces the viewer's way like the box faces drawn in the entry pass.
    const double K[3] = {cx[0], cy[0], cz[0]};
    const double e1[3] = {cx[1] - K[0], cy[1] - K[1], cz[1] - K[2]};
    const double e2[3] = {cx[2] - K[0], cy[2] - K[1], cz[2] - K[2]};
    double N[3];
    Cross(e1, e2, N);
    const double len = Length(N);
    if (len > 0.0) {
        N[0] /= len;
        N[1] /= len;
        N[2] /= len;
    }
    const double K2[3] = {K[0] + 0.001 * N[0], K[1] + 0.001 * N[1], K[2] + 0.001 * N[2]};
    if (NormalizedDepth(mvp, K2) < NormalizedDepth(mvp, K)) {
        std::reverse(cx, cx + count);
        std::reverse(cy, cy + count);
        std::reverse(cz, cz + count);
    }
}

bool ProjectedBoxRect(const float bounds[6], const float mvp[16], const int viewport[4], int rect[4]) {
    double xMin = HUGE_VAL;
    double xMax = -HUGE_VAL;
    double yMin = HUGE_VAL;
    double yMax = -HUGE_VAL;
    for (const int* corner : kCorner) {
        const double p[3] = {bounds[corner[0]], bounds[corner[1]], bounds[corner[2]]};
        const double x = mvp[0] * p[0] + mvp[4] * p[1] + mvp[8] * p[2] + mvp[12];
        const double y = mvp[1] * p[0] + mvp[5] * p[1] + mvp[9] * p[2] + mvp[13];
        const double w = mvp[3] * p[0] + mvp[7] * p[1] + mvp[11] * p[2] + mvp[15];
        // With every corner in front of the eye the projection is a projective map of the
        // convex box: the hull of the projected corners holds the projected box.
        if (!(w > 0.0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w)) {
            return false;
        }
        const double wx = viewport[0] + (x / w + 1.0) * 0.5 * viewport[2];
        const double wy = viewport[1] + (y / w + 1.0) * 0.5 * viewport[3];
        if (!std::isfinite(wx) || !std::isfinite(wy)) {
            return false;
        }
        xMin = std::min(xMin, wx);
        xMax = std::max(xMax, wx);
        yMin = std::min(yMin, wy);
        yMax = std::max(yMax, wy);
    }
    // Cut to the viewport in double before narrowing: a corner near the eye plane projects
    // far beyond the int range.
    const double left = viewport[0];
    const double bottom = viewport[1];
    const double right = left + std::max(0, viewport[2]);
    const double top = bottom + std::max(0, viewport[3]);
    const double x0 = std::clamp(std::floor(xMin) - 1.0, left, right);
    const double x1 = std::clamp(std::ceil(xMax) + 1.0, left, right);
    const double y0 = std::clamp(std::floor(yMin) - 1.0, bottom, top);
    const double y1 = std::clamp(std::ceil(yMax) + 1.0, bottom, top);
    rect[0] = static_cast<int>(x0);
    rect[1] = static_cast<int>(y0);
    rect[2] = static_cast<int>(x1 - x0);
    rect[3] = static_cast<int>(y1 - y0);
    return true;
}
