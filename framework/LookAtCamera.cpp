/*
 * Converts between the eye, centre and up fields and a view matrix through the matrix's inverse,
 * whose columns are the camera's scaled axes and the centre. A round trip through GetViewMatrix
 * and SetViewMatrix returns the camera with up normalised.
 */
#include "LookAtCamera.h"

#include <cmath>

#include "Matrix4.h"

double LookAtCamera::SetViewMatrix(const double view[16]) {
    double inv[16];
    if (!InvertMatrix4(view, inv)) {
        return 0.0;
    }
    // Column 3 of the inverse is the centre and column 2 is the eye offset. For example, eye
    // (0,0,5) gives the inverse diag(5,5,5,1), so eye = (0,0,5) and up = (0,5,0) before
    // normalising, and the method returns 5.
    for (int i = 0; i < 3; ++i) {
        center[i] = inv[12 + i];
        eye[i] = center[i] + inv[8 + i];
        up[i] = inv[4 + i];
    }
    const double r = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (r > 0.0) {
        for (double& u : up) {
            u /= r;
        }
    }
    return r;
}

int LookAtCamera::GetViewMatrix(double view[16]) const {
    double z[3] = {eye[0] - center[0], eye[1] - center[1], eye[2] - center[2]};
    const double d = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (d > 0.0) {
        for (double& v : z) {
            v /= d;
        }
    }
    double u[3] = {up[0], up[1], up[2]};
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (ul > 0.0) {
        for (double& v : u) {
            v /= ul;
        }
    }
    // x = up x z and y = z x x. When up is parallel to z, x is zero, the camera matrix is singular
    // and nothing is written.
    const double x[3] = {u[1] * z[2] - u[2] * z[1], u[2] * z[0] - u[0] * z[2], u[0] * z[1] - u[1] * z[0]};
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const double camera[16] = {x[0] * d, x[1] * d, x[2] * d, 0.0, y[0] * d,  y[1] * d,  y[2] * d,  0.0,
                               z[0] * d, z[1] * d, z[2] * d, 0.0, center[0], center[1], center[2], 1.0};
    return InvertMatrix4(camera, view);
}

bool LookAtCamera::operator==(const LookAtCamera& o) const {
    for (int i = 0; i < 3; ++i) {
        if (eye[i] != o.eye[i] || center[i] != o.center[i] || up[i] != o.up[i]) {
            return false;
        }
    }
    return true;
}
