// Carries a manipulation on after the contacts have lifted: from initial velocities the
// origin translates, turns and expands, each decelerating evenly until it rests. The owner
// steps it (every 5 ms in the view); each step reports the motion since the previous one, and
// the step in which everything has come to rest reports the remainder and then the completion.
// It reports no start of its own: the coast begins when it is reset.
//
// Units as for the manipulation processor: positions in the contacts' units, times in
// milliseconds on the processor's clock (32-bit), velocities per millisecond, decelerations
// per millisecond squared, angles in radians.
#pragma once

#include <cstdint>
#include <functional>

#include "ManipulationEvents.h"

namespace platform {

class InertiaProcessor : public ManipulationEventSource {
public:
    using Clock = std::function<uint32_t()>;

    // Velocities above these magnitudes are cut down to them (direction kept).
    static constexpr float kMaxSpeed = 10000.0f;
    static constexpr float kMaxAngularSpeed = 10.0f;
    // No coast lasts longer, whatever a tiny deceleration would make of it.
    static constexpr uint32_t kMaxCoastMs = 60000;

    // An empty clock reads the steady clock in milliseconds.
    explicit InertiaProcessor(Clock clock = {});

    // Setters ignore values that are not finite; a velocity that is not finite counts as 0.
    void SetInitialOrigin(float x, float y);
    void SetInitialVelocity(float vx, float vy);
    void SetInitialAngularVelocity(float w);
    void SetInitialExpansionVelocity(float v);
    // The radius the expansion grows from: the scale of a step is the radius after it over
    // the radius before. Must be above 0.
    void SetInitialRadius(float radius);
    // A deceleration of 0 or below stops that motion at once.
    void SetDesiredDeceleration(float a);
    void SetDesiredAngularDeceleration(float a);
    void SetDesiredExpansionDeceleration(float a);
    // The area the origin moves in, and the margins it may overshoot by. Kept for the owner;
    // the coast itself is not confined (the view sets the whole float range).
    void SetBoundaries(float left, float top, float right, float bottom);
    void SetElasticMargins(float left, float top, float right, float bottom);

    // Arms a coast from the initial values, timed from now; a coast still running is dropped
    // without a report.
    void Reset();
    // One step at the clock's time (or at the given one). Returns true when nothing is left
    // to coast (also when nothing was armed).
    bool Process();
    bool ProcessTime(uint32_t timestamp);
    // Ends an armed or running coast where it is and reports its completion; does nothing
    // when none runs.
    void Complete();

    bool Running() const { return m_armed; }
    float OriginX() const { return m_originX; }
    float OriginY() const { return m_originY; }
    float Deceleration() const { return m_deceleration; }
    void GetBoundaries(float out[4]) const;
    void GetElasticMargins(float out[4]) const;

private:
    struct Offsets {
        double x = 0.0;
        double y = 0.0;
        double rotation = 0.0;
        double expansion = 0.0;
        bool resting = true;
    };
    Offsets At(double t) const;
    void Report(const Offsets& now, bool completed);

    Clock m_clock;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_velocityX = 0.0f;
    float m_velocityY = 0.0f;
    float m_angularVelocity = 0.0f;
    float m_expansionVelocity = 0.0f;
    float m_radius = 100.0f;
    float m_deceleration = 0.05f;
    float m_angularDeceleration = 0.0001f;
    float m_expansionDeceleration = 0.05f;
    float m_boundaries[4] = {};
    float m_margins[4] = {};

    bool m_armed = false;
    uint32_t m_start = 0;
    Offsets m_last;  // where the previous step left the coast
    double m_sumScale = 1.0;
};

}  // namespace platform
