// A listener of the touch processors that hands their steps on as a signal. Two of them serve
// the view: sink 1 listens to the manipulation processor and, when the contacts lift, starts
// the inertia processor from the gesture's velocities; sink 2 listens to the inertia processor
// and stops the inertia timer when the coast is over. Both raise `delta` for every step; the
// view reads their delta flags to know that something moved since the last completion.
#pragma once

#include <boost/signals2/signal.hpp>
#include <functional>

#include "InertiaProcessor.h"
#include "ManipulationEvents.h"
#include "ManipulationProcessor.h"

// (translationDeltaX, translationDeltaY, scaleDelta, expansionDelta, rotationDelta)
using ManipulationDeltaSignal = boost::signals2::signal<void(float, float, float, float, float)>;

// The window an inertia sink steers: start runs the inertia processor every 5 ms, stop ends it.
struct InertiaTimerTarget {
    std::function<void()> start;
    std::function<void()> stop;
};

class CManipulationEventSink : public platform::IManipulationEvents {
public:
    // How fast a coast brakes, in hundredths of a pixel per millisecond squared.
    static constexpr float kDesiredDeceleration = 0.05f;

    CManipulationEventSink() = default;
    // Detaches from the processor it listens to.
    ~CManipulationEventSink() override;
    CManipulationEventSink(const CManipulationEventSink&) = delete;
    CManipulationEventSink& operator=(const CManipulationEventSink&) = delete;

    // Listens to mp and starts ip after each gesture. False when mp is null or the sink
    // already listens to a processor.
    bool ConnectManipulationProcessor(platform::ManipulationProcessor* mp, platform::InertiaProcessor* ip);
    // Listens to ip as its inertia sink. False when ip is null or the sink already listens.
    bool ConnectInertiaProcessor(platform::InertiaProcessor* ip);
    void SetWindow(InertiaTimerTarget window) { m_window = std::move(window); }

    bool IsDeltaDuringInertia() const { return m_deltaDuringInertia; }
    bool IsDeltaDuringManipulation() const { return m_deltaDuringManipulation; }
    bool IsInertiaSink() const { return m_isInertiaSink; }

    // ---- platform::IManipulationEvents
    void ManipulationStarted(float x, float y) override;
    void ManipulationDelta(float x, float y, const platform::ManipulationValues& delta,
                           const platform::ManipulationValues& cumulative) override;
    void ManipulationCompleted(float x, float y, const platform::ManipulationValues& cumulative) override;

    ManipulationDeltaSignal delta;
    boost::signals2::signal<void()> started;
    boost::signals2::signal<void()> completed;
    // Receives a debug line per event ("ManipulationDelta() - Inertia\n" and the like) when set.
    std::function<void(const char*)> trace;

private:
    bool HasWindow() const { return m_window.start || m_window.stop; }

    platform::ManipulationProcessor* m_manipulationProcessor = nullptr;  // sink 1 only; not owned
    platform::ManipulationEventSource* m_connection = nullptr;           // what the sink listens to
    platform::InertiaProcessor* m_inertiaProcessor = nullptr;            // not owned
    bool m_isInertiaSink = false;
    bool m_deltaDuringInertia = false;
    bool m_deltaDuringManipulation = false;
    InertiaTimerTarget m_window;
};
