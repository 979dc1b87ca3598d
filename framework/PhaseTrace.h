// Where the time of a start-up goes: named phases marked as they begin and end (reading the
// scene, sorting and recording a surface's polygons, drawing, a frame reaching the screen).
// Nothing is recorded until a sink is installed; the program installs one when asked to
// report its phases (the start-up benchmark reads them).
#pragma once

namespace phasetrace {

// begin is false when the phase ends; a phase that only happens (a frame shown) is marked
// with begin true.
using Sink = void (*)(const char* phase, bool begin);

void SetSink(Sink sink);
void Mark(const char* phase, bool begin);

// Marks the phase's begin now and its end when the scope closes.
class Scope {
public:
    explicit Scope(const char* phase) : m_phase(phase) { Mark(m_phase, true); }
    ~Scope() { Mark(m_phase, false); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const char* m_phase;
};

}  // namespace phasetrace
