// The surface of a volume's box as polygons for the ray caster: drawn with front faces culled
// they give the ray entry points, with back faces culled the exit points. With a clip
// callback the box is cut by a plane parallel to the screen at a window depth; the cut face
// (the cap) becomes part of the entry surface.
#pragma once

#include <functional>

// Clips the polygon (count vertices, at most 100, in x, y, z) to the half-space
// a*x + b*y + c*z + d >= 0 in place.
using PlaneClipCallback =
    std::function<void(double a, double b, double c, double d, int& count, double* x, double* y, double* z)>;

// Seven polygons in object space: the box faces 0..5 (y = ymin, x = xmax, y = ymax, x = xmin,
// z = zmin, z = zmax) and the cap 6. A count of 0 means the polygon is absent.
struct ProxyPolygons {
    static constexpr int kPolygons = 7;
    static constexpr int kMaxVertices = 100;
    double x[kPolygons][kMaxVertices];
    double y[kPolygons][kMaxVertices];
    double z[kPolygons][kMaxVertices];
    int counts[kPolygons];
};

// The matrices and viewport that produced the model-view-projection matrix.
struct ProxyView {
    double modelview[16];
    double projection[16];
    int viewport[4];  // x, y, width, height in window pixels
};

// Builds the polygons of the box bounds (xmin, xmax, ymin, ymax, zmin, zmax). Without a
// callback: the six faces and no cap. With one: everything in front of the plane at window
// depth clipDepth is cut away and the cap, turned to face the viewer's way like the entry
// faces, closes the box. When the plane cannot be placed (an empty viewport, a matrix that
// cannot be inverted, depths that do not span a plane) the box is not clipped.
// mvp is the column-major model-view-projection matrix the polygons are drawn with.
void BuildProxyPolygons(const float bounds[6], const float mvp[16], const PlaneClipCallback& clip,
                        double clipDepth, const ProxyView& view, ProxyPolygons& out);

// gluUnProject: window coordinates to object coordinates. False (out untouched) when
// projection x modelview cannot be inverted or the point lands at infinity.
bool UnProjectWindowPoint(double winX, double winY, double winZ, const double modelview[16],
                          const double projection[16], const int viewport[4], double out[3]);

// The window rectangle (x, y, width, height in pixels) that holds every pixel the box's
// polygons can cover under mvp in the viewport: the bounds of its projected corners, one
// pixel wider on every side (the rasteriser works in single precision), cut to the viewport.
// Width or height 0 when nothing of the box falls in the viewport. False when no such bound
// exists: a corner at or behind the eye plane (w <= 0, the eye is in or beside the box) or a
// value that is not finite; the whole viewport must be drawn then. The polygons lie inside
// the box whatever the near clip cut away, so the box's corners bound them.
bool ProjectedBoxRect(const float bounds[6], const float mvp[16], const int viewport[4], int rect[4]);
