// Turns touch contacts into manipulation steps: translation of the contacts' centroid, scale
// and expansion of their mean radius about it, rotation about it. One call per contact record,
// as the touch input delivers them; each call that moves a contact reports one step.
//
// Contacts going down or up change the contact set without a step: the centroid jumps, but
// nothing is reported for the jump. The first contact down starts the manipulation, the last
// one up completes it; the velocities of the last 100 ms stay readable from the completion on
// (inertia starts from them).
//
// Units: positions as given (hundredths of a pixel from the view), timestamps in milliseconds
// (32-bit, differences taken modulo 2^32), velocities in units per millisecond, angular
// velocity in radians per millisecond.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "ManipulationEvents.h"

namespace platform {

class ManipulationProcessor : public ManipulationEventSource {
public:
    // Coordinates beyond this magnitude (or not finite) are refused: their differences could
    // overflow a float.
    static constexpr float kMaxCoordinate = 1.0e9f;
    // Samples older than this, before the newest, do not count for the velocities.
    static constexpr uint32_t kVelocityWindowMs = 100;

    // Each returns false when the record was refused (bad coordinates, a down for a contact
    // already down, a move or up for one that is not).
    bool ProcessDownWithTime(uint32_t id, float x, float y, uint32_t timestamp);
    bool ProcessMoveWithTime(uint32_t id, float x, float y, uint32_t timestamp);
    // A move to (x, y) (its step is reported) and then the lift.
    bool ProcessUpWithTime(uint32_t id, float x, float y, uint32_t timestamp);
    // Lifts every contact where it is; completes a running manipulation.
    void CompleteManipulation();

    // Below this mean radius scale, expansion and rotation are not measured (two contacts on
    // one point have no radius to take a ratio of). Negative or non-finite values are ignored.
    void SetMinimumScaleRotateRadius(float radius);
    float MinimumScaleRotateRadius() const { return m_minRadius; }

    float GetVelocityX() const { return m_velocity.translationX; }
    float GetVelocityY() const { return m_velocity.translationY; }
    float GetExpansionVelocity() const { return m_velocity.expansion; }
    float GetAngularVelocity() const { return m_velocity.rotation; }

    size_t ContactCount() const { return m_contacts.size(); }
    bool Active() const { return m_active; }

private:
    struct Contact {
        uint32_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Geometry {
        double cx = 0.0;
        double cy = 0.0;
        double radius = 0.0;  // mean distance of the contacts from the centroid
    };
    struct Sample {
        uint32_t time = 0;  // ms
        double translationX = 0.0;
        double translationY = 0.0;
        double expansion = 0.0;
        double rotation = 0.0;
    };

    Contact* Find(uint32_t id);
    Geometry Measure() const;
    void AddSample(uint32_t timestamp);
    void UpdateVelocity();

    std::vector<Contact> m_contacts;
    bool m_active = false;
    float m_minRadius = 100.0f;  // one pixel in hundredths
    // Running sums in double: many small float steps would drift.
    double m_sumX = 0.0;
    double m_sumY = 0.0;
    double m_sumScale = 1.0;
    double m_sumExpansion = 0.0;
    double m_sumRotation = 0.0;
    std::deque<Sample> m_samples;
    ManipulationValues m_velocity;
};

}  // namespace platform
