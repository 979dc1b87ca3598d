/*
 * Holds a processor's listener list, raises events to it, and truncates deltas to int. Raise
 * counts how deeply raises are nested. A detach during an event nulls the entry instead of erasing
 * it, and the outermost Raise sweeps the nulls, so indices stay valid while listeners run.
 */
#include "ManipulationEvents.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

// The range checks come before the cast, which is undefined for values outside the int range. For
// example, 2.9 gives 2, -2.9 gives -2 and 3e10 gives INT_MAX.
int TruncateDeltaToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

bool ManipulationEventSource::Advise(IManipulationEvents* events) {
    if (!events) {
        return false;
    }
    if (std::find(m_listeners.begin(), m_listeners.end(), events) == m_listeners.end()) {
        m_listeners.push_back(events);
    }
    return true;
}

bool ManipulationEventSource::Unadvise(IManipulationEvents* events) {
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), events);
    // The null check comes first because a null argument would otherwise match an entry nulled by
    // an earlier detach.
    if (!events || it == m_listeners.end()) {
        return false;
    }
    if (m_raising > 0) {
        *it = nullptr;
    } else {
        m_listeners.erase(it);
    }
    return true;
}

size_t ManipulationEventSource::ListenerCount() const {
    return static_cast<size_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                             [](const IManipulationEvents* e) { return e != nullptr; }));
}

template <class Call>
void ManipulationEventSource::Raise(Call&& call) {
    ++m_raising;
    // By index and up to the count at the start: the list may change under the call.
    const size_t count = m_listeners.size();
    // Listeners appended during a call lie past count, so they first hear the next event.
    for (size_t i = 0; i < count && i < m_listeners.size(); ++i) {
        if (IManipulationEvents* events = m_listeners[i]) {
            call(*events);
        }
    }
    // Only the outermost Raise sweeps, because an inner sweep would shift entries under loops that
    // are still running.
    if (--m_raising == 0) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
    }
}

void ManipulationEventSource::RaiseStarted(float x, float y) {
    Raise([&](IManipulationEvents& e) { e.ManipulationStarted(x, y); });
}

void ManipulationEventSource::RaiseDelta(float x, float y, const ManipulationValues& delta,
                                         const ManipulationValues& cumulative) {
    Raise([&](IManipulationEvents& e) { e.ManipulationDelta(x, y, delta, cumulative); });
}

void ManipulationEventSource::RaiseCompleted(float x, float y, const ManipulationValues& cumulative) {
    Raise([&](IManipulationEvents& e) { e.ManipulationCompleted(x, y, cumulative); });
}

}  // namespace platform
