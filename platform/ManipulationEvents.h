// What the touch manipulation and inertia processors report, and how listeners attach to them.
// Positions and translations are in the units the contacts were given in (the view feeds
// hundredths of a device pixel); rotations in radians, counter-clockwise positive in a y-up
// frame (clockwise on a screen whose y grows downward); scale as a factor.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// A delta as the navigation takes it: truncated toward zero, values beyond the int range
// clamped to its ends first (so the conversion is always defined), not-a-number as 0.
int TruncateDeltaToInt(double value);

// One step of a manipulation, or the sum of all steps so far.
struct ManipulationValues {
    float translationX = 0.0f;
    float translationY = 0.0f;
    float scale = 1.0f;      // ratio of the contacts' mean radius after and before the step
    float expansion = 0.0f;  // change of that mean radius
    float rotation = 0.0f;
};

class IManipulationEvents {
public:
    virtual ~IManipulationEvents() = default;
    // (x, y): where the manipulation begins (the first contact, or the inertia origin).
    virtual void ManipulationStarted(float x, float y) = 0;
    // (x, y): the pivot after the step (the contacts' centroid, or the coasting origin).
    virtual void ManipulationDelta(float x, float y, const ManipulationValues& delta,
                                   const ManipulationValues& cumulative) = 0;
    virtual void ManipulationCompleted(float x, float y, const ManipulationValues& cumulative) = 0;
};

// The listeners of a processor. A listener may detach or attach others from inside an event;
// listeners attached during an event hear from the next event on.
class ManipulationEventSource {
public:
    // Attaching the same listener twice attaches it once. Returns false for null.
    bool Advise(IManipulationEvents* events);
    // Returns whether the listener was attached.
    bool Unadvise(IManipulationEvents* events);
    size_t ListenerCount() const;

protected:
    void RaiseStarted(float x, float y);
    void RaiseDelta(float x, float y, const ManipulationValues& delta, const ManipulationValues& cumulative);
    void RaiseCompleted(float x, float y, const ManipulationValues& cumulative);

private:
    template <class Call>
    void Raise(Call&& call);
    // Detached entries are nulled while an event runs and swept afterwards.
    std::vector<IManipulationEvents*> m_listeners;
    int m_raising = 0;
};

}  // namespace platform
