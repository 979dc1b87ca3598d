/*
 * Clips one closed polygon against a plane the Sutherland-Hodgman way: each edge, from a vertex to
 * the next, adds the kept vertices and edge crossings to a local buffer, which is then copied back
 * over the caller's arrays. The coordinates and up to six optional attribute arrays travel
 * together as nine parallel arrays, and a null one is skipped. ClipProxyPolygon narrows a double
 * polygon to float, runs the same clip with no attributes on the positive side, and widens the
 * result back.
 */
#include "PolygonClip.h"

#include <algorithm>

namespace {

// The largest polygon accepted and the most vertices written back.
constexpr int kMaxVertices = 100;
// Room for the worst case: each of up to 100 edges adds its start vertex and one crossing.
constexpr int kOutCapacity = 200;

}  // namespace

int ClipPolygonByPlane(float a, float b, float c, float d, int& count, float* x, float* y, float* z,
                       float* attr0, float* attr1, float* attr2, float* attr3, float* attr4, float* attr5,
                       bool keepPositive) {
    // A count of 0 passes, skips the edge loop (so the modulo below never divides by zero) and
    // returns 0.
    if (count < 0 || count > kMaxVertices) {
        count = 0;
        return 0;
    }
    float* arrays[9] = {x, y, z, attr0, attr1, attr2, attr3, attr4, attr5};
    float out[9][kOutCapacity];
    int emitted = 0;
    // D = 0 counts as inside, so an edge from an outside vertex to a vertex on the plane still
    // crosses. The crossing then equals that vertex (Dj = 0 gives arrays[k][j]), and the vertex
    // appears twice in the output.
    auto inside = [keepPositive](float D) { return keepPositive ? D >= 0.0f : D <= 0.0f; };
    auto outside = [keepPositive](float D) { return keepPositive ? D < 0.0f : D > 0.0f; };
    // Emitting vertex i before the crossing on edge i to j keeps the output in the input's
    // winding.
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const float Di = a * x[i] + b * y[i] + c * z[i] + d;
        const float Dj = a * x[j] + b * y[j] + c * z[j] + d;
        const bool emitI = inside(Di);
        const bool cross = (inside(Di) && outside(Dj)) || (outside(Di) && inside(Dj));
        if (emitI && emitted < kOutCapacity) {
            for (int k = 0; k < 9; ++k) {
                if (arrays[k]) {
                    out[k][emitted] = arrays[k][i];
                }
            }
            ++emitted;
        }
        if (cross && emitted < kOutCapacity) {
            // Di and Dj have strictly different signs here, so the division is safe.
            for (int k = 0; k < 9; ++k) {
                if (arrays[k]) {
                    // With Di = 2 and Dj = -1 this gives (2*vj + vi) / 3, two thirds of the way
                    // from i to j, where 2 - 3t reaches 0.
                    out[k][emitted] = (Di * arrays[k][j] - Dj * arrays[k][i]) / (Di - Dj);
                }
            }
            ++emitted;
        }
    }
    // The caller's arrays hold 100 entries; a plane through a convex polygon adds at most
    // one vertex, so the cap only matters for a polygon that was not convex.
    emitted = std::min(emitted, kMaxVertices);
    for (int k = 0; k < 9; ++k) {
        if (arrays[k]) {
            std::copy(out[k], out[k] + emitted, arrays[k]);
        }
    }
    count = emitted;
    return emitted;
}

void ClipProxyPolygon(double a, double b, double c, double d, int& count, double* x, double* y, double* z) {
    if (count < 0 || count > kMaxVertices) {
        count = 0;
        return;
    }
    float fx[kMaxVertices];
    float fy[kMaxVertices];
    float fz[kMaxVertices];
    for (int i = 0; i < count; ++i) {
        fx[i] = static_cast<float>(x[i]);
        fy[i] = static_cast<float>(y[i]);
        fz[i] = static_cast<float>(z[i]);
    }
    // Keeping the positive side gives the half-space that PlaneClipCallback promises. The vertices
    // come back rounded to float precision.
    ClipPolygonByPlane(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                       static_cast<float>(d), count, fx, fy, fz, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, true);
    for (int i = 0; i < count; ++i) {
        x[i] = fx[i];
        y[i] = fy[i];
        z[i] = fz[i];
    }
}
