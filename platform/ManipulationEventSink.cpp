/*
 * Turns one processor's events into the started, delta and completed signals. When a gesture
 * completes, a sink connected with ConnectManipulationProcessor restarts the inertia processor
 * from the manipulation processor's velocities and calls the window's start, while an inertia sink
 * calls stop. Each delta sets the flag for the kind of processor the sink listens to, and
 * completion clears both flags.
 */
#include "ManipulationEventSink.h"

#include <cfloat>

// m_connection is set only after Advise succeeded, so only a processor that holds this sink is
// told to drop it.
CManipulationEventSink::~CManipulationEventSink() {
    if (m_connection) {
        m_connection->Unadvise(this);
    }
}

bool CManipulationEventSink::ConnectManipulationProcessor(platform::ManipulationProcessor* mp,
                                                          platform::InertiaProcessor* ip) {
    m_isInertiaSink = false;
    // A sink listens to at most one processor, so a second connect is refused and leaves the first
    // one attached.
    if (!mp || m_connection) {
        return false;
    }
    if (!mp->Advise(this)) {
        return false;
    }
    m_connection = mp;
    m_manipulationProcessor = mp;
    m_inertiaProcessor = ip;
    return true;
}

bool CManipulationEventSink::ConnectInertiaProcessor(platform::InertiaProcessor* ip) {
    if (!ip || m_connection || !ip->Advise(this)) {
        return false;
    }
    m_connection = ip;
    m_isInertiaSink = true;
    m_inertiaProcessor = ip;
    return true;
}

void CManipulationEventSink::ManipulationStarted(float x, float y) {
    if (trace) {
        trace(m_isInertiaSink ? "ManipulationStarted() - Inertia\n" : "ManipulationStarted()\n");
    }
    // Each start resets the coast's origin to the starting point, sets its braking, and widens its
    // boundaries and margins to the full float range.
    if (m_inertiaProcessor) {
        // A new touch ends any coast still running (its sink then stops the timer).
        m_inertiaProcessor->Complete();
        m_inertiaProcessor->SetInitialOrigin(x, y);
        m_inertiaProcessor->SetDesiredDeceleration(kDesiredDeceleration);
        m_inertiaProcessor->SetBoundaries(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);
        m_inertiaProcessor->SetElasticMargins(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);
    }
    started();
}

void CManipulationEventSink::ManipulationDelta(float, float, const platform::ManipulationValues& step,
                                               const platform::ManipulationValues&) {
    if (trace) {
        trace(m_isInertiaSink ? "ManipulationDelta() - Inertia\n" : "ManipulationDelta()\n");
    }
    if (m_isInertiaSink) {
        m_deltaDuringInertia = true;
    } else {
        m_deltaDuringManipulation = true;
    }
    delta(step.translationX, step.translationY, step.scale, step.expansion, step.rotation);
}

void CManipulationEventSink::ManipulationCompleted(float x, float y, const platform::ManipulationValues&) {
    if (trace) {
        trace(m_isInertiaSink ? "ManipulationCompleted() - Inertia\n" : "ManipulationCompleted()\n");
    }
    if (HasWindow()) {
        if (m_isInertiaSink) {
            if (m_window.stop) {
                m_window.stop();
            }
        } else if (m_manipulationProcessor && m_inertiaProcessor) {
            // These are read before the inertia processor is reset, and the manipulation processor
            // computed them before raising this completion.
            float vx = m_manipulationProcessor->GetVelocityX();
            float vy = m_manipulationProcessor->GetVelocityY();
            const float angular = m_manipulationProcessor->GetAngularVelocity();
            const float expansion = m_manipulationProcessor->GetExpansionVelocity();
            m_inertiaProcessor->Complete();
            m_inertiaProcessor->Reset();
            // A gesture that turned or pinched coasts no further.
            if (angular != 0.0f || expansion != 0.0f) {
                vx = 0.0f;
                vy = 0.0f;
            }
            // For example, vx 2 and vy 0 with an expansion velocity of 0.01 give a coast with
            // velocity (0, 0), and the window's start still runs.
            m_inertiaProcessor->SetInitialVelocity(vx, vy);
            m_inertiaProcessor->SetInitialOrigin(x, y);
            if (m_window.start) {
                m_window.start();
            }
        }
    }
    // The flags are cleared before completed is raised, so its listeners see both flags false.
    m_deltaDuringInertia = false;
    m_deltaDuringManipulation = false;
    completed();
}
