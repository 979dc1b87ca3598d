#include "CRandom.h"

namespace {
// One thread draws: the viewer is single-threaded, as the sequence's users assume.
uint32_t g_state = 1;  // the C runtime's state before any srand
}  // namespace

namespace CRandom {

void Seed(uint32_t seed) { g_state = seed; }

int Next() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

}  // namespace CRandom
