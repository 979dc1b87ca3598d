// The camera record the navigation controller works on: eye, centre and up plus two offsets
// that the controller adds to the view matrix it hands back to its caller.
#pragma once

struct MouseCamera {
    double eye[3] = {0.0, 0.0, 1.0};
    double center[3] = {0.0, 0.0, 0.0};
    // Unit length and perpendicular to eye - center after any camera operation.
    double up[3] = {0.0, 1.0, 0.0};
    // Kept for the record's fixed layout; written as 0, never read.
    double reserved[4] = {0.0, 0.0, 0.0, 0.0};
    // Added to elements 12 and 13 of the view matrix when the camera is turned into a matrix
    // for the caller; no camera operation changes them.
    double offsetX = 0.0;
    double offsetY = 0.0;
};

static_assert(sizeof(MouseCamera) == 15 * sizeof(double), "MouseCamera is a record of fifteen doubles");
