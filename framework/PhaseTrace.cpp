/*
 * Mark forwards each phase to the one installed sink and does nothing while no sink is set.
 */
#include "PhaseTrace.h"

namespace phasetrace {

namespace {

Sink g_sink = nullptr;

}  // namespace

void SetSink(Sink sink) {
    g_sink = sink;
}

void Mark(const char* phase, bool begin) {
    if (g_sink) {
        g_sink(phase, begin);
    }
}

}  // namespace phasetrace
