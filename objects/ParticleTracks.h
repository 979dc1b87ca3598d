// Count checks shared by the particle readers. A particle record holds N particles of T time
// steps each; both counts come from the file, so their product is reckoned in 64 bits and
// checked against the bytes the record really has before anything is allocated or drawn.
#pragma once

#include <cstdint>
#include <string>

#include "SceneTypes.h"

namespace particletracks {

// One legacy track record as the file holds it: the particle's state at the step (negative:
// the particle does not exist then) and its position.
#pragma pack(push, 1)
struct TrackRecord {
    int32_t state;
    float x, y, z;
};
#pragma pack(pop)
static_assert(sizeof(TrackRecord) == 16, "a track record is 16 bytes in the file");

// Throws SceneFormatError unless both counts are 0 or more and N x T records of
// bytesPerRecord bytes, plus bytesPerParticle bytes for each particle, fit in available bytes.
inline void RequireTracks(int particles, int steps, int64 bytesPerParticle, int64 bytesPerRecord,
                          int64 available, const char* what) {
    if (particles < 0 || steps < 0) {
        throw SceneFormatError(std::string(what) + ": " + std::to_string(particles) + " particles of " +
                               std::to_string(steps) + " steps");
    }
    // At most 4 + 2^31 x 36 bytes per particle: no overflow; the product with N is avoided.
    const int64 perParticle = bytesPerParticle + static_cast<int64>(steps) * bytesPerRecord;
    if (available < 0 || (perParticle > 0 && static_cast<int64>(particles) > available / perParticle)) {
        throw SceneFormatError(std::string(what) + ": " + std::to_string(particles) + " particles of " +
                               std::to_string(steps) + " steps do not fit in " + std::to_string(available) +
                               " bytes");
    }
}

// How many particles a flat particle-major list of listSize entries reaches into (a partly
// filled last particle counts), never more than particles.
inline int ParticlesReached(int particles, int steps, int64 listSize) {
    if (steps <= 0 || particles <= 0) {
        return 0;
    }
    const int64 reached = (listSize + steps - 1) / steps;
    return reached < particles ? static_cast<int>(reached) : particles;
}

}  // namespace particletracks
