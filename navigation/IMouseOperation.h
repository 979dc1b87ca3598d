// The navigation controller as its callers see it. A controller turns the mouse events of one
// field camera into camera changes under one of fourteen binding schemes; get one from
// CreateMouseOperation (MouseOperation.h) and give it back with Release.
//
// Argument conventions of every slot:
// - view matrix: 16 doubles, column-major (translation in elements 12, 13, 14), read and
//   written in place; it maps the camera's centre to the origin and its eye to (0, 0, 1).
// - projection: 16 doubles, column-major, read only. viewport: {x, y, width, height} in pixels
//   as OpenGL reports it, read only.
// - scheme 1 to 14; keys: kKey* bits; buttons: kButton* bits; direction 1 left, 2 up, 3 right,
//   4 down. x, y: pointer in pixels, y counted downward from the top.
// - An operation that changes nothing returns false; so does one given a view matrix or a
//   camera without a view (a singular matrix, eye equal to centre), which is left untouched.
#pragma once

#include "MouseCamera.h"

namespace MouseOperationLibrary {

// Modifier-key bits; compared as a whole value.
constexpr int kKeyCtrl = 1;
constexpr int kKeyShift = 2;
constexpr int kKeyAlt = 4;

// Mouse-button bits; compared as a whole value.
constexpr int kButtonLeft = 1;
constexpr int kButtonMiddle = 2;
constexpr int kButtonRight = 4;

class IMouseOperation {
public:
    // Destroys the controller; the pointer must not be used afterwards.
    virtual void Release() = 0;
    // Starts a drag at (x, y): press point, last point and press time.
    virtual void ButtonDown(int x, int y) = 0;
    // Pivot of the rotation about the rotation centre (world coordinates of the camera).
    virtual void SetRotationCenter(double x, double y, double z) = 0;
    // Pixels; the height scales every pointer movement.
    virtual void SetViewportSize(int width, int height) = 0;
    virtual bool MoveMatrix(int scheme, int keys, int buttons, int x, int y, const double projection[16],
                            const int viewport[4], double viewMatrix[16]) = 0;
    virtual bool Move(int scheme, int keys, int buttons, int x, int y, const double projection[16],
                      const int viewport[4], MouseCamera& camera) = 0;
    virtual bool KeyDownMatrix(int scheme, int keys, int direction, double viewMatrix[16]) = 0;
    virtual bool KeyDown(int scheme, int keys, int direction, MouseCamera& camera) = 0;
    virtual bool CharKeyMatrix(int keys, char character, double viewMatrix[16]) = 0;
    virtual bool CharKey(int keys, char character, MouseCamera& camera) = 0;
    // delta: the wheel delta as the system reports it, 120 per notch.
    virtual bool WheelMatrix(int scheme, int keys, int x, int y, double delta, const double projection[16],
                             const int viewport[4], double viewMatrix[16]) = 0;
    virtual bool Wheel(int scheme, int keys, int x, int y, double delta, const double projection[16],
                       const int viewport[4], MouseCamera& camera) = 0;
    // buttons: the bit of the released button.
    virtual bool ButtonUpMatrix(int scheme, int keys, int buttons, int x, int y, double viewMatrix[16]) = 0;
    virtual bool ButtonUp(int scheme, int keys, int buttons, int x, int y, MouseCamera& camera) = 0;
    // Moves the look-at point onto the world point at (x, y) and window depth.
    virtual void PickMatrix(int x, int y, double depth, const double projection[16], const int viewport[4],
                            double viewMatrix[16]) = 0;
    // 1 done, 0 failed (camera untouched).
    virtual int Pick(int x, int y, double depth, const double projection[16], const int viewport[4],
                     MouseCamera& camera) = 0;
    // View matrix of the camera with its offsets added to elements 12 and 13.
    virtual bool CameraToMatrix(const MouseCamera& camera, double viewMatrix[16]) = 0;
    // A fresh camera record with eye, centre and up read from the matrix.
    virtual bool MatrixToCamera(const double viewMatrix[16], MouseCamera& camera) = 0;
    virtual ~IMouseOperation() = default;
};

}  // namespace MouseOperationLibrary
