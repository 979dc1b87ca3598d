// Single-precision 4 x 4 matrices of the OpenVR output: poses and eye matrices, column-major
// as OpenGL takes them (m[12], m[13], m[14] the translation). A matrix whose determinant is
// at most 1e-5 in magnitude is not inverted: it becomes the identity, never infinities.
#pragma once

struct FloatMatrix3 {
    float m[9];  // column-major
    // The adjugate over the determinant; the identity when singular.
    FloatMatrix3& Invert();
};

struct FloatMatrix2 {
    float m[4];  // column-major
};

struct FloatMatrix4 {
    static constexpr float EPSILON = 0.00001f;

    FloatMatrix4();  // the identity
    explicit FloatMatrix4(const float values[16]);

    // this x other.
    FloatMatrix4 Multiply(const FloatMatrix4& other) const;
    // In place: the affine inverse when the bottom row is exactly (0, 0, 0, 1), else the
    // general one.
    FloatMatrix4& Invert();
    FloatMatrix4& InvertAffine();
    FloatMatrix4& InvertGeneral();
    // Determinant of the 3 x 3 matrix given as nine floats row by row.
    static float Cofactor(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                          float m8);

    float m[16];
    float tm[16];  // scratch space for a transposed view
};
