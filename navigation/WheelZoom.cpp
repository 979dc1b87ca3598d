#include "WheelZoom.h"

#include <cmath>

double WheelZoomStep(int wheelDelta, double k, double eyeDistance, const float bbox[6]) {
    double sum = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = bbox[2 * axis];
        const double hi = bbox[2 * axis + 1];
        // The empty box (minima FLT_MAX, maxima -FLT_MAX) has a finite but astronomically long
        // diagonal in double: one notch would throw the camera out of any useful range.
        if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
            return 0.0;
        }
        sum += (hi - lo) * (hi - lo);
    }
    if (!(eyeDistance > 0.0) || !std::isfinite(eyeDistance)) {
        return 0.0;
    }
    const double step = wheelDelta * k * std::sqrt(sum) / eyeDistance;
    return std::isfinite(step) ? step : 0.0;
}
