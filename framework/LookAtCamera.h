// A field's camera as eye, centre and up, convertible to and from the 4x4 view matrix that
// maps the centre to the origin and the eye to (0, 0, 1): view space is scaled by 1 / the
// eye distance, so the distance acts as the zoom.
#pragma once

struct LookAtCamera {
    double eye[3] = {0.0, 0.0, 1.0};
    double center[3] = {0.0, 0.0, 0.0};
    double up[3] = {0.0, 1.0, 0.0};

    LookAtCamera() = default;

    // Sets the camera from a view matrix and returns the eye distance (the length of the
    // matrix inverse's y column). A singular matrix leaves the camera unchanged and returns 0.
    double SetViewMatrix(const double view[16]);

    // Builds the view matrix. Returns 1 on success; when eye equals centre or up is parallel
    // to the viewing direction the matrix is singular, view is not written and 0 is returned.
    int GetViewMatrix(double view[16]) const;

    bool operator==(const LookAtCamera& o) const;
};

static_assert(sizeof(LookAtCamera) == 9 * sizeof(double), "LookAtCamera is stored as nine doubles");
