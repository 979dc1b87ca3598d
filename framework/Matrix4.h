// 4x4 double matrices in OpenGL element order: element 4 * column + row, translation in
// elements 12, 13 and 14.
#pragma once

// Inverse by cofactors. Returns 0 and leaves dst untouched when the determinant is exactly
// 0 (no tolerance); otherwise writes all sixteen elements and returns 1. src and dst may
// be the same array.
int InvertMatrix4(const double src[16], double dst[16]);

void IdentityMatrix4(double m[16]);
void CopyMatrix4(double dst[16], const double src[16]);
// out := a x b (out may alias a or b).
void MultiplyMatrix4(double out[16], const double a[16], const double b[16]);
// m := m x b.
void MultiplyMatrix4Right(double m[16], const double b[16]);
// out := b x a.
void MultiplyMatrix4Reversed(const double a[16], double out[16], const double b[16]);
void TransposeMatrix4(double m[16]);
// (x, y, z, 1) transformed by m, without the perspective divide.
void TransformPoint4(const double m[16], const double in[3], double out[3]);
