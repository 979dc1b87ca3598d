/*
 * Checks the float vector, the column-major 4x4 double matrix helpers and LookAtCamera, which
 * turns an eye, centre and up vector into a view matrix and back. The view matrix moves the centre
 * to the origin and divides by the eye-to-centre distance, so the eye lands at unit distance.
 * SetViewMatrix recovers the camera from such a matrix and returns that distance. Degenerate
 * input, an eye on the centre or a singular matrix, makes either direction return 0 and write
 * nothing.
 */
#include <gtest/gtest.h>

#include "LookAtCamera.h"
#include "Matrix4.h"
#include "Vector3.h"

using V = VGTL::Math::Vector3_T<float>;

TEST(Vector3, Operations) {
    V zero;
    // Normalize returns the length before scaling; a zero vector reports 0 and stays zero rather
    // than turning into NaN.
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero, V(0, 0, 0));
    V v(3, 0, 4);
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    V d(1, 2, 3);
    // Dividing by zero yields the zero vector instead of infinities.
    d /= 0.0f;
    EXPECT_EQ(d, V(0, 0, 0));
    EXPECT_EQ(V(1, 0, 0).Cross(V(0, 1, 0)), V(0, 0, 1));
    EXPECT_EQ(V(1, 2, 3) * 2.0f - V(1, 1, 1), V(1, 3, 5));
    EXPECT_FLOAT_EQ(V(2, 3, 6).Length(), 7.0f);
}

TEST(Matrix4, Inverse) {
    double zeroRow[16];
    IdentityMatrix4(zeroRow);
    // Indices are column*4 + row, so 1, 5, 9 and 13 are the whole second row; zeroing it makes the
    // matrix singular.
    zeroRow[1] = zeroRow[5] = zeroRow[9] = zeroRow[13] = 0.0;
    double untouched[16];
    for (double& x : untouched) x = 42.0;
    // A singular matrix returns 0 and leaves the output buffer exactly as it was.
    EXPECT_EQ(InvertMatrix4(zeroRow, untouched), 0);
    for (double x : untouched) EXPECT_EQ(x, 42.0);

    double translate[16];
    IdentityMatrix4(translate);
    // Translation lives in elements 12 to 14 of the column-major layout, so the inverse holds the
    // negated offsets there.
    translate[12] = 1;
    translate[13] = 2;
    translate[14] = 3;
    double inv[16];
    ASSERT_EQ(InvertMatrix4(translate, inv), 1);
    EXPECT_EQ(inv[12], -1.0);
    EXPECT_EQ(inv[13], -2.0);
    EXPECT_EQ(inv[14], -3.0);
    double product[16];
    MultiplyMatrix4(product, translate, inv);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(product[i], i % 5 == 0 ? 1.0 : 0.0);
}

TEST(Matrix4, MultiplyOrderAndTranspose) {
    double t[16], s[16], ts[16];
    IdentityMatrix4(t);
    t[12] = 1.0;  // translate x by 1
    IdentityMatrix4(s);
    s[0] = 2.0;  // scale x by 2
    // MultiplyMatrix4(out, a, b) gives a×b, which applies b first: x = 1 is scaled to 2, then
    // translated to 3.
    MultiplyMatrix4(ts, t, s);  // scale first, then translate
    const double p[3] = {1, 0, 0};
    double out[3];
    TransformPoint4(ts, p, out);
    EXPECT_EQ(out[0], 3.0);
    double r[16];
    // Here the output is the middle argument and the product is s×t: x = 1 is translated to 2,
    // then scaled to 4.
    MultiplyMatrix4Reversed(t, r, s);  // s x t: translate first, then scale
    TransformPoint4(r, p, out);
    EXPECT_EQ(out[0], 4.0);
    // Transposing moves the x translation from element 12 to element 3.
    TransposeMatrix4(t);
    EXPECT_EQ(t[3], 1.0);
    EXPECT_EQ(t[12], 0.0);
}

TEST(LookAtCamera, DefaultAndIdentity) {
    LookAtCamera camera;
    double view[16];
    ASSERT_EQ(camera.GetViewMatrix(view), 1);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(view[i], i % 5 == 0 ? 1.0 : 0.0);
    double identity[16];
    IdentityMatrix4(identity);
    LookAtCamera fromIdentity;
    fromIdentity.eye[0] = 5;
    // Returns the eye-to-centre distance, 1 for the identity, and rebuilds the whole camera, so
    // the eye offset set above is discarded.
    EXPECT_EQ(fromIdentity.SetViewMatrix(identity), 1.0);
    EXPECT_EQ(fromIdentity, LookAtCamera());
}

TEST(LookAtCamera, ViewMatrixScalesByEyeDistance) {
    LookAtCamera camera;
    camera.eye[2] = 10;
    double view[16];
    ASSERT_EQ(camera.GetViewMatrix(view), 1);
    // With the centre at the origin and the eye 10 away, the view is a uniform scale by 1/10 with
    // no translation.
    const double expected[16] = {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view[i], expected[i], 1e-15) << i;

    LookAtCamera offset;
    const double eye[3] = {1, 2, 13}, center[3] = {1, 2, 3}, up[3] = {0, 2, 0};
    std::copy(eye, eye + 3, offset.eye);
    std::copy(center, center + 3, offset.center);
    std::copy(up, up + 3, offset.up);
    ASSERT_EQ(offset.GetViewMatrix(view), 1);
    double mapped[3];
    TransformPoint4(view, center, mapped);
    for (double m : mapped) EXPECT_NEAR(m, 0.0, 1e-12);
    TransformPoint4(view, eye, mapped);
    EXPECT_NEAR(mapped[2], 1.0, 1e-12);
    // A point one unit along up from the centre ends at y = 0.1, which is the 1/10 distance scale
    // alone.
    const double above[3] = {1, 3, 3};
    TransformPoint4(view, above, mapped);
    EXPECT_NEAR(mapped[1], 0.1, 1e-12) << "up is normalised before use";

    LookAtCamera back;
    // Reading the camera back returns the distance 10 and a unit-length up, not the (0, 2, 0) it
    // was built with.
    EXPECT_NEAR(back.SetViewMatrix(view), 10.0, 1e-9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(back.eye[i], eye[i], 1e-9);
        EXPECT_NEAR(back.center[i], center[i], 1e-9);
        EXPECT_NEAR(back.up[i], i == 1 ? 1.0 : 0.0, 1e-12);
    }
}

TEST(LookAtCamera, DegenerateCamerasLeaveOutputsAlone) {
    LookAtCamera collapsed;
    collapsed.eye[2] = 0.0;  // eye on the centre
    double view[16];
    for (double& x : view) x = 7.0;
    // With eye and centre equal there is no viewing direction; the call returns 0 and the buffer
    // keeps its 7s.
    EXPECT_EQ(collapsed.GetViewMatrix(view), 0);
    for (double x : view) EXPECT_EQ(x, 7.0);

    double singular[16] = {};
    LookAtCamera kept;
    kept.eye[0] = 3.0;
    // An all-zero matrix cannot be inverted; 0 comes back and the camera keeps its eye.
    EXPECT_EQ(kept.SetViewMatrix(singular), 0.0);
    EXPECT_EQ(kept.eye[0], 3.0);
}
