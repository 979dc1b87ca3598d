// The wheel-zoom step of the view's own navigation, kept here with the rest of the camera maths.
#pragma once

// Length, along the viewing direction and in view-matrix units (eye distances), of one wheel
// turn: wheelDelta * k * D / eyeDistance, D the diagonal of bbox (xmin, xmax, ymin, ymax,
// zmin, zmax). An empty box (a minimum above its maximum, as a field without a box has), values
// that are not finite, or an eye distance that is not positive give 0: the camera stays put.
double WheelZoomStep(int wheelDelta, double k, double eyeDistance, const float bbox[6]);
