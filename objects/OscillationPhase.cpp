/*
 * Computes the animation phase of a tick and reads the legacy oscillation words and box in their
 * file order.
 */
#include "OscillationPhase.h"

#include <cmath>

namespace oscillation {

double Phase(int tick, int period, bool bounce, bool smooth, bool isSigned) {
    const int a = period < 1 ? 1 : period;
    const int t = tick < 0 ? 0 : tick;
    int c = t % a;
    // With bounce, odd periods count back: period 4, tick 5 gives c = 1, then 4 - 1 = 3, so x =
    // 0.75 before easing.
    if (bounce && (t / a) % 2 == 1) {
        c = a - c;
    }
    double x = static_cast<double>(c) / a;
    if (smooth) {
        x = 0.5 - std::cos(x * 3.14159265358979323846) * 0.5;
    }
    if (isSigned) {
        x = 2.0 * x - 1.0;
    }
    return x;
}

void ReadLegacySettings(int64& offset, const FileImage& image, int& isSigned, int& bounce, int& smooth,
                        int& period, float min[3], float range[3]) {
    ReadBytes(&isSigned, 4, offset, image);
    ReadBytes(&bounce, 4, offset, image);
    ReadBytes(&smooth, 4, offset, image);
    ReadBytes(&period, 4, offset, image);
    ReadBytes(min, 12, offset, image);
    ReadBytes(range, 12, offset, image);
}

}  // namespace oscillation
