/*
 * Holds every binding scheme as two constant tables and looks rows up by linear search. A movement
 * row maps a scheme, the modifier keys and the pressed buttons to an operation code, together with
 * the rule that settles that code. A wheel row gives a scheme's zoom rate and target. A scheme or
 * combination without a row does nothing.
 */
#include "OperationTable.h"

#include "IMouseOperation.h"

namespace MouseOperationLibrary {

namespace {

// Short aliases keep each row readable as a binding; a chord is the sum of its button values and
// is matched as that exact sum.
constexpr int L = kButtonLeft;
constexpr int M = kButtonMiddle;
constexpr int R = kButtonRight;
constexpr int NONE = 0;
constexpr int CTRL = kKeyCtrl;
constexpr int SHIFT = kKeyShift;
constexpr int ALT = kKeyAlt;
constexpr int ANY = kAnyKeys;
using Rule = DecisionRule;

// Rows with exact keys come before the scheme's rows for any keys.
constexpr DecisionRow kDecisionRows[] = {
    {1, ANY, L, kOpRoll, Rule::Fixed},
    {2, ANY, L, kOpDragRotate, Rule::Fixed},
    {3, ANY, L, kOpPan, Rule::Fixed},
    {4, ANY, L, kOpZoomRightward, Rule::Fixed},

    {5, CTRL, L, kOpDragRotate, Rule::Fixed},
    {5, CTRL, R, kOpZoomRightward, Rule::Fixed},
    {5, CTRL, L + R, kOpPan, Rule::Fixed},

    {6, CTRL, M, kOpDragRotate, Rule::Fixed},
    {6, CTRL + SHIFT, M, kOpRoll, Rule::Fixed},
    {6, CTRL, R, kOpZoomRightward, Rule::Fixed},
    {6, CTRL, M + R, kOpPan, Rule::Fixed},

    {7, NONE, M, kOpDragRotate, Rule::Fixed},
    {7, SHIFT, M, kOpRoll, Rule::Fixed},
    {7, NONE, R, kOpZoomRightward, Rule::Fixed},
    {7, NONE, M + R, kOpPan, Rule::Fixed},

    {8, CTRL + ALT, L, kOpDragRotate, Rule::Fixed},
    {8, CTRL + ALT, M, kOpPan, Rule::Fixed},
    {8, CTRL + ALT, R, kOpZoomRightwardCtrlAlt, Rule::Fixed},

    {9, NONE, M, kOpPan, Rule::PanUnlessAfterTrackball},
    {9, CTRL, M, kOpZoomUpward6, Rule::Fixed},
    {9, ANY, L + M, kOpTrackball, Rule::Trackball},
    {9, ANY, M + R, kOpTrackball, Rule::Trackball},
    {9, ANY, NONE, kOpNone, Rule::EndTrackball},
    {9, ANY, L, kOpNone, Rule::EndTrackball},
    {9, ANY, R, kOpNone, Rule::EndTrackball},
    {9, ANY, L + R, kOpNone, Rule::EndTrackball},
    {9, ANY, L + M + R, kOpNone, Rule::EndTrackball},

    {10, NONE, M, kOpRotateAboutRotationCenter, Rule::Fixed},
    {10, CTRL, M, kOpPan, Rule::Fixed},
    {10, SHIFT, M, kOpZoomUpward4, Rule::Fixed},

    {11, CTRL, L, kOpDragRotate, Rule::Fixed},
    {11, CTRL, R, kOpPan, Rule::Fixed},
    {11, CTRL + SHIFT, M, kOpZoomDownward6, Rule::Fixed},

    {12, NONE, M, kOpRotateAboutRotationCenter, Rule::Fixed},
    {12, SHIFT, M, kOpPan, Rule::Fixed},
    {12, CTRL, M, kOpRollAboutPressPoint, Rule::DominantAxis},

    {13, NONE, M + R, kOpPan, Rule::Fixed},
    {13, NONE, L + M, kOpZoomAtPressPoint, Rule::Fixed},
    {13, SHIFT, M, kOpPan, Rule::Fixed},
    {13, CTRL, M, kOpZoomAtPressPoint, Rule::Fixed},
    {13, NONE, M, kOpDragRotate, Rule::PressAndHold},

    {14, NONE, M, kOpPan, Rule::Fixed},
    {14, CTRL, M, kOpZoomDownward4, Rule::Fixed},
    {14, SHIFT, M, kOpDragRotate, Rule::Fixed},
};

// The zoom factor is 2^(4 k delta). With k = -0.0005 and delta 120 the exponent is -0.24, a factor
// of about 0.85. Scheme 14's positive k turns the same delta the other way, and scheme 8 zooms at
// half the rate. Schemes 1 to 7 and 9 have no row.
constexpr WheelRow kWheelRows[] = {
    {8, -0.00025, WheelTarget::Point},
    {10, -0.0005, WheelTarget::CenterForwardPointBack},
    {11, -0.0005, WheelTarget::PointWithCtrlOnly},
    {12, -0.0005, WheelTarget::Point},
    {13, -0.0005, WheelTarget::Point},
    {14, 0.0005, WheelTarget::Point},
};

}  // namespace

const DecisionRow* FindDecisionRow(int scheme, int keys, int buttons) {
    for (const DecisionRow& row : kDecisionRows) {
        // Keys match only as an exact value or through a kAnyKeys row, so an extra modifier finds
        // nothing: CTRL+SHIFT with Left under scheme 5 returns nullptr. Where several rows match,
        // table order decides.
        if (row.scheme == scheme && row.buttons == buttons && (row.keys == kAnyKeys || row.keys == keys)) {
            return &row;
        }
    }
    return nullptr;
}

const WheelRow* FindWheelRow(int scheme) {
    for (const WheelRow& row : kWheelRows) {
        // Each scheme has at most one wheel row, so the first match is the only one.
        if (row.scheme == scheme) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace MouseOperationLibrary
