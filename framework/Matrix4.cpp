/*
 * Column-major 4x4 helpers: inverse by the adjugate, products, transpose and point transform.
 * Every function with separate input and output arrays builds its result in a local array and
 * copies it out last, so the output may alias an input.
 */
#include "Matrix4.h"

#include <cstring>

int InvertMatrix4(const double m[16], double dst[16]) {
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Row 0 of the adjugate times column 0 of m is the determinant, expanded along the first
    // column. A determinant that is tiny but not zero still passes and yields very large elements.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0) {
        return 0;
    }
    for (int i = 0; i < 16; ++i) {
        dst[i] = inv[i] / det;
    }
    return 1;
}

void IdentityMatrix4(double m[16]) {
    for (int i = 0; i < 16; ++i) {
        // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal.
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
}

// memmove, not memcpy, so dst and src may overlap or be the same array.
void CopyMatrix4(double dst[16], const double src[16]) { std::memmove(dst, src, 16 * sizeof(double)); }

void MultiplyMatrix4(double out[16], const double a[16], const double b[16]) {
    double r[16];
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                // a[4k + row] is a(row, k) and b[4c + k] is b(k, c), so r(row, c) is the usual
                // row-by-column sum.
                s += a[4 * k + row] * b[4 * c + k];
            }
            r[4 * c + row] = s;
        }
    }
    CopyMatrix4(out, r);
}

// Passes m as both output and left operand, which the temporary in MultiplyMatrix4 allows.
void MultiplyMatrix4Right(double m[16], const double b[16]) { MultiplyMatrix4(m, m, b); }

void MultiplyMatrix4Reversed(const double a[16], double out[16], const double b[16]) { MultiplyMatrix4(out, b, a); }

void TransposeMatrix4(double m[16]) {
    for (int r = 0; r < 4; ++r) {
        // c starts above the diagonal, so each off-diagonal pair is swapped exactly once and the
        // diagonal stays.
        for (int c = r + 1; c < 4; ++c) {
            const double t = m[4 * c + r];
            m[4 * c + r] = m[4 * r + c];
            m[4 * r + c] = t;
        }
    }
}

void TransformPoint4(const double m[16], const double in[3], double out[3]) {
    double r[3];
    for (int row = 0; row < 3; ++row) {
        // Row 3 is never read and w is taken as 1, so elements 12..14 add the translation. For
        // example, the identity with translation (1,2,3) maps (0,0,0) to (1,2,3).
        r[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row];
    }
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}
