// The phase of the oscillating kinds (animated surface, oscillating vectors): where a point
// stands between its base position (0) and its full displacement (1) at an animation tick.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "FileImage.h"

namespace oscillation {

// tick counts from 0; period is in ticks (below 1 counts as 1). With bounce every second
// period runs backwards, smooth eases with a half cosine, and signed maps 0..1 onto -1..1.
// A negative tick counts as 0.
double Phase(int tick, int period, bool bounce, bool smooth, bool isSigned);

// The oscillation words of a legacy record (signed, bounce, smooth, period) followed by the
// box minimum and range.
void ReadLegacySettings(int64& offset, const FileImage& image, int& isSigned, int& bounce, int& smooth,
                        int& period, float min[3], float range[3]);

// A legacy record's oscillating points, 22 bytes each: quantised x, y, z, the displacement
// dx, dy, dz and the quantised angles theta and phi. A negative count or points past the
// image refuse the record ("File format is invalid!").
template <class Coord>
void ReadLegacyPoints(int64& offset, const FileImage& image, int count, std::vector<Coord>& coords,
                      const char* what) {
    constexpr int kPointBytes = 22;
    if (count < 0) {
        throw SceneFormatError(std::string("negative ") + what + " count " + std::to_string(count));
    }
    const int64 bytes = static_cast<int64>(count) * kPointBytes;
    RequireBytes(image, offset, bytes, what);
    coords.resize(static_cast<size_t>(count));
    const unsigned char* in = image.data + offset;
    for (Coord& c : coords) {
        std::memcpy(&c.x, in, 2);
        std::memcpy(&c.y, in + 2, 2);
        std::memcpy(&c.z, in + 4, 2);
        std::memcpy(&c.dx, in + 6, 4);
        std::memcpy(&c.dy, in + 10, 4);
        std::memcpy(&c.dz, in + 14, 4);
        std::memcpy(&c.theta, in + 18, 2);
        std::memcpy(&c.phi, in + 20, 2);
        in += kPointBytes;
    }
    offset += bytes;
}

}  // namespace oscillation
