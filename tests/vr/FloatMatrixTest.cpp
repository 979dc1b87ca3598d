#include <gtest/gtest.h>

#include <cmath>

#include "FloatMatrix.h"

namespace {

void ExpectMatrix(const FloatMatrix4& m, const float expected[16], float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], tolerance) << "element " << i;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(FloatMatrixTest, Inverses) {
    // A rotation about z by 30 degrees with a translation: the affine path.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    const float rigid[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    FloatMatrix4 inverse(rigid);
    inverse.Invert();
    // The rotation part is the transpose; the translation -R^T t.
    const float expected[16] = {c,  -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, -(c * 1 + s * 2), -(-s * 1 + c * 2),
                                -3, 1};
    ExpectMatrix(inverse, expected);
    ExpectMatrix(FloatMatrix4(rigid).Multiply(inverse), kIdentity);

    // m[15] = 2 takes the general path: the inverse still multiplies to the identity.
    const float projective[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 2};
    FloatMatrix4 general(projective);
    general.Invert();
    ExpectMatrix(FloatMatrix4(projective).Multiply(general), kIdentity);
    EXPECT_NEAR(general.m[15], 0.5f, 1e-6);

    // Singular matrices never give infinities. On the general path the matrix becomes the
    // identity; on the affine path its 3 x 3 part does, and the translation is negated.
    const float zeroColumnGeneral[16] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 2};
    FloatMatrix4 m(zeroColumnGeneral);
    m.Invert();
    ExpectMatrix(m, kIdentity, 0.0f);
    const float zeroColumnAffine[16] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1};
    FloatMatrix4 a(zeroColumnAffine);
    a.Invert();
    const float affineExpected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -5, -5, 1};
    ExpectMatrix(a, affineExpected, 0.0f);
}

TEST(FloatMatrixTest, ProductIsColumnMajorAndTheIdentityIsNeutral) {
    const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    ExpectMatrix(FloatMatrix4().Multiply(FloatMatrix4(a)), a);
    ExpectMatrix(FloatMatrix4(a).Multiply(FloatMatrix4()), a);
    // A translation applied after a: its translation column is a's columns combined.
    const FloatMatrix4 p = FloatMatrix4(a).Multiply(FloatMatrix4(t));
    for (int r = 0; r < 4; ++r) {
        EXPECT_FLOAT_EQ(p.m[12 + r], a[r] * 10 + a[4 + r] * 20 + a[8 + r] * 30 + a[12 + r]);
    }
}

}  // namespace
