// Sutherland-Hodgman clipping of one closed polygon by a plane, and the near-plane clip
// callback of the volume object built on it.
#pragma once

// Clips the polygon (count vertices in x, y, z, at most 100) to one side of the plane
// a*x + b*y + c*z + d = 0: keepPositive keeps the points where the plane function is >= 0,
// otherwise those where it is <= 0. Each attribute array (null when absent) is interpolated
// like the coordinates. Vertices on the plane stay. The clipped polygon replaces the input;
// count becomes its vertex count (at most twice the input, capped at 100) and is returned.
// A count outside 0..100 clips nothing and gives 0.
int ClipPolygonByPlane(float a, float b, float c, float d, int& count, float* x, float* y, float* z,
                       float* attr0, float* attr1, float* attr2, float* attr3, float* attr4, float* attr5,
                       bool keepPositive);

// The near-plane clip callback (a PlaneClipCallback): clips the double-precision polygon to
// the half-space a*x + b*y + c*z + d >= 0, in single precision.
void ClipProxyPolygon(double a, double b, double c, double d, int& count, double* x, double* y, double* z);
