// The binding schemes as data: which camera operation a pointer movement performs for each
// scheme, modifier-key value and button value, and what the wheel does under each scheme.
#pragma once

namespace MouseOperationLibrary {

// Operation codes a movement decides.
enum OperationCode : int {
    kOpNone = 0,
    kOpPan = 1,
    kOpDragRotate = 2,
    kOpTrackball = 3,
    kOpRotateAboutRotationCenter = 4,
    kOpRotateAboutPressPoint = 5,
    kOpRoll = 6,
    kOpTrackballAfterRoll = 7,  // the trackball again; only the stored code differs
    kOpRollAboutPressPoint = 8,
    kOpZoomRightward = 9,
    kOpZoomRightwardCtrlAlt = 10,
    kOpZoomUpward6 = 11,
    kOpZoomUpward4 = 12,
    kOpZoomDownward6 = 13,
    kOpZoomAtPressPoint = 14,
    kOpZoomDownward4 = 15,
};

// How a row's code is settled; all but Fixed read or write the controller's state.
enum class DecisionRule : unsigned char {
    Fixed,                    // the row's code
    PanUnlessAfterTrackball,  // 1 while the trackball memory is neutral, else 11
    Trackball,                // 7 after a roll outside the trackball sphere, else 3
    EndTrackball,             // 0, and the trackball memory back to neutral
    DominantAxis,             // roll (8) or zoom at the press point (14), kept for the drag
    PressAndHold,             // drag rotation (2) or rotation about the press point (5), by press time
};

constexpr int kAnyKeys = -1;

struct DecisionRow {
    int scheme;
    int keys;  // exact value, or kAnyKeys
    int buttons;
    int code;
    DecisionRule rule;
};

// The first row matching (scheme, keys, buttons), or nullptr: the combination does nothing.
const DecisionRow* FindDecisionRow(int scheme, int keys, int buttons);

// Where the wheel zooms: toward the point under the pointer, or about the centre.
enum class WheelTarget : unsigned char {
    Point,
    CenterForwardPointBack,  // delta > 0 about the centre, otherwise toward the point
    PointWithCtrlOnly,       // toward the point with keys = CTRL; other keys do nothing
};

struct WheelRow {
    int scheme;
    double k;  // zoom factor 2^(4 k delta)
    WheelTarget target;
};

// nullptr for a scheme whose wheel does nothing.
const WheelRow* FindWheelRow(int scheme);

}  // namespace MouseOperationLibrary
