// The process-wide pseudo-random sequence that line dashes and label thinning draw from.
// It reproduces the classic C runtime generator (seed 0 gives 38, 7719, 21238, ...), so a
// scene draws the same dashes and keeps the same labels on every platform; the platform's
// own rand() is never used for this.
#pragma once

#include <cstdint>

namespace CRandom {

// The largest value Next() returns.
constexpr int kMax = 0x7FFF;

// Restarts the sequence, as srand(seed) does.
void Seed(uint32_t seed);

// The next value, 0..kMax: s = s * 214013 + 2531011 (32-bit wrap), value = (s >> 16) & 0x7FFF.
int Next();

}  // namespace CRandom
