/*
 * Inverts 3 x 3 and 4 x 4 float matrices in place and multiplies 4 x 4 ones; all of them are
 * stored column-major. Invert takes the affine route when the bottom row is exactly (0, 0, 0, 1):
 * it inverts the upper 3 x 3 block and carries the translation through it. Every other matrix goes
 * through the adjugate over the determinant. A determinant no larger than FloatMatrix4::EPSILON,
 * or one that is not finite, turns the matrix into the identity; no failure is reported. tm is
 * only ever set to the identity here.
 */
#include "FloatMatrix.h"

#include <cmath>
#include <cstring>

namespace {

// The diagonal falls on every (n + 1)th index: for n = 4 that is 0, 5, 10 and 15.
void Identity(float* m, int n) {
    for (int i = 0; i < n * n; ++i) {
        m[i] = (i % (n + 1) == 0) ? 1.0f : 0.0f;
    }
}

}  // namespace

FloatMatrix3& FloatMatrix3::Invert() {
    // Column-major: element (row r, column c) is m[3c + r].
    const float* a = m;
    // These are the cofactors of row 0 (a[0], a[3], a[6]), so det below expands along that row.
    // Because the adjugate is the transpose, they are also the inverse's first column, r[0..2].
    const float c00 = a[4] * a[8] - a[7] * a[5];
    const float c01 = a[7] * a[2] - a[1] * a[8];
    const float c02 = a[1] * a[5] - a[4] * a[2];
    const float det = a[0] * c00 + a[3] * c01 + a[6] * c02;
    // A singular matrix, such as one with a zero scale, becomes the identity. Through
    // InvertAffine, the translation (x, y, z) then inverts to (-x, -y, -z).
    if (std::fabs(det) <= FloatMatrix4::EPSILON || !std::isfinite(det)) {
        Identity(m, 3);
        return *this;
    }
    const float inv = 1.0f / det;
    float r[9];
    r[0] = c00 * inv;
    r[1] = c01 * inv;
    r[2] = c02 * inv;
    r[3] = (a[6] * a[5] - a[3] * a[8]) * inv;
    r[4] = (a[0] * a[8] - a[6] * a[2]) * inv;
    r[5] = (a[3] * a[2] - a[0] * a[5]) * inv;
    r[6] = (a[3] * a[7] - a[6] * a[4]) * inv;
    r[7] = (a[6] * a[1] - a[0] * a[7]) * inv;
    r[8] = (a[0] * a[4] - a[3] * a[1]) * inv;
    std::memcpy(m, r, sizeof r);
    return *this;
}

FloatMatrix4::FloatMatrix4() {
    Identity(m, 4);
    Identity(tm, 4);
}

FloatMatrix4::FloatMatrix4(const float values[16]) {
    std::memcpy(m, values, sizeof m);
    Identity(tm, 4);
}

// Computes this times other, with this on the left: entry (row, c) is the sum over k of this(row,
// k) times other(k, c). A vector multiplied by the result is therefore transformed by other first.
FloatMatrix4 FloatMatrix4::Multiply(const FloatMatrix4& other) const {
    FloatMatrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) {
                s += m[k * 4 + row] * other.m[c * 4 + k];
            }
            r.m[c * 4 + row] = s;
        }
    }
    return r;
}

float FloatMatrix4::Cofactor(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                             float m8) {
    // The determinant of the nine values read as three rows. A determinant does not change under
    // transposition, so the order in which the minor is filled does not matter.
    return m0 * (m4 * m8 - m5 * m7) - m1 * (m3 * m8 - m5 * m6) + m2 * (m3 * m7 - m4 * m6);
}

FloatMatrix4& FloatMatrix4::Invert() {
    // The comparisons are exact. A perspective projection has -1 at m[11], so it takes the general
    // route.
    if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f) {
        return InvertAffine();
    }
    return InvertGeneral();
}

FloatMatrix4& FloatMatrix4::InvertAffine() {
    FloatMatrix3 r{{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}};
    r.Invert();
    const float x = m[12], y = m[13], z = m[14];
    m[0] = r.m[0];
    m[1] = r.m[1];
    m[2] = r.m[2];
    m[4] = r.m[3];
    m[5] = r.m[4];
    m[6] = r.m[5];
    m[8] = r.m[6];
    m[9] = r.m[7];
    m[10] = r.m[8];
    // The inverse of [A t; 0 1] is [A⁻¹ -A⁻¹t; 0 1]. For example, a pure translation by (2, 0, 0)
    // with A the identity gives m[12] = -2.
    m[12] = -(r.m[0] * x + r.m[3] * y + r.m[6] * z);
    m[13] = -(r.m[1] * x + r.m[4] * y + r.m[7] * z);
    m[14] = -(r.m[2] * x + r.m[5] * y + r.m[8] * z);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    return *this;
}

FloatMatrix4& FloatMatrix4::InvertGeneral() {
    // Cofactor of element (row r, column c): the signed determinant of the 3 x 3 minor.
    auto at = [this](int r, int c) { return m[c * 4 + r]; };
    // All 16 cofactors are computed before m is written, because each of them reads the original
    // entries.
    float cof[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float minor[9];
            int k = 0;
            for (int rr = 0; rr < 4; ++rr) {
                if (rr == r)
                    continue;
                for (int cc = 0; cc < 4; ++cc) {
                    if (cc == c)
                        continue;
                    minor[k++] = at(rr, cc);
                }
            }
            const float d = Cofactor(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6],
                                     minor[7], minor[8]);
            // The sign is (-1)^(r+c). The cofactor is stored at the element's own column-major
            // slot, so cof[i] pairs with m[i].
            cof[c * 4 + r] = ((r + c) % 2 == 0) ? d : -d;
        }
    }
    // Along the first column (m[0..3]), as the cofactors of the first four elements.
    const float det = m[0] * cof[0] + m[1] * cof[1] + m[2] * cof[2] + m[3] * cof[3];
    // As in the 3 x 3 case, a singular or non-finite result leaves the identity instead of an
    // inverse.
    if (std::fabs(det) <= EPSILON || !std::isfinite(det)) {
        Identity(m, 4);
        return *this;
    }
    // The inverse is the adjugate (the transposed cofactors) over the determinant.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[c * 4 + r] = cof[r * 4 + c] / det;
        }
    }
    return *this;
}
