/*
 * Coasts a manipulation from its initial values: the setters fill in velocities, radius and
 * decelerations, Reset arms the coast and stamps its start, and each Process or ProcessTime call
 * asks At for the total offsets at the elapsed time. At runs each motion (translation along its
 * direction, rotation, expansion) through Braked. Report turns those totals into a step by
 * subtracting m_last, the totals of the previous step, and raises the delta and completion events.
 * m_armed, m_start, m_last and m_sumScale are shared by Reset, Report and Complete, so values set
 * after Reset apply from the next step on.
 */
#include "InertiaProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The count is cut to 32 bits and wraps; ProcessTime's unsigned subtraction keeps elapsed times
// right across the wrap.
uint32_t SteadyMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

float FiniteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Distance covered after t ms by a motion of speed v (>= 0) braking at a; whether it rests.
double Braked(double v, double a, double t, bool& resting) {
    if (v <= 0.0) {
        return 0.0;
    }
    if (!(a > 0.0)) {
        return 0.0;  // no braking given: no coast at all rather than one without end
    }
    // The motion stops at v / a, capped at the longest coast. Example: v = 1, a = 0.05 gives stop
    // = 20 ms; at t = 10 the distance is 10 - 0.5 * 0.05 * 100 = 7.5, and from t = 20 on it stays
    // at 20 - 10 = 10.
    const double stop = std::min(v / a, static_cast<double>(InertiaProcessor::kMaxCoastMs));
    // resting is only ever cleared here, never set. At passes the same flag to all three motions,
    // so the step rests only when every motion has stopped.
    if (t < stop) {
        resting = false;
    }
    const double tau = std::min(t, stop);
    return v * tau - 0.5 * a * tau * tau;
}

}  // namespace

InertiaProcessor::InertiaProcessor(Clock clock) : m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = SteadyMs;
    }
    // Bounds at the float limits leave the origin unconfined until the owner sets its own.
    const float inf = std::numeric_limits<float>::max();
    const float far[4] = {-inf, -inf, inf, inf};
    std::copy(far, far + 4, m_boundaries);
    std::copy(far, far + 4, m_margins);
}

void InertiaProcessor::SetInitialOrigin(float x, float y) {
    if (std::isfinite(x) && std::isfinite(y)) {
        m_originX = x;
        m_originY = y;
    }
}

void InertiaProcessor::SetInitialVelocity(float vx, float vy) {
    double x = FiniteOrZero(vx);
    double y = FiniteOrZero(vy);
    // Both components are scaled by the same factor, which keeps the direction. Example: (16000,
    // 12000) has a speed of 20000 and is halved to (8000, 6000).
    const double speed = std::hypot(x, y);
    if (speed > kMaxSpeed) {
        x *= kMaxSpeed / speed;
        y *= kMaxSpeed / speed;
    }
    m_velocityX = static_cast<float>(x);
    m_velocityY = static_cast<float>(y);
}

void InertiaProcessor::SetInitialAngularVelocity(float w) {
    m_angularVelocity = std::clamp(FiniteOrZero(w), -kMaxAngularSpeed, kMaxAngularSpeed);
}

void InertiaProcessor::SetInitialExpansionVelocity(float v) {
    m_expansionVelocity = std::clamp(FiniteOrZero(v), -kMaxSpeed, kMaxSpeed);
}

void InertiaProcessor::SetInitialRadius(float radius) {
    if (std::isfinite(radius) && radius > 0.0f) {
        m_radius = radius;
    }
}

void InertiaProcessor::SetDesiredDeceleration(float a) {
    if (std::isfinite(a)) {
        m_deceleration = a;
    }
}

void InertiaProcessor::SetDesiredAngularDeceleration(float a) {
    if (std::isfinite(a)) {
        m_angularDeceleration = a;
    }
}

void InertiaProcessor::SetDesiredExpansionDeceleration(float a) {
    if (std::isfinite(a)) {
        m_expansionDeceleration = a;
    }
}

void InertiaProcessor::SetBoundaries(float left, float top, float right, float bottom) {
    const float b[4] = {left, top, right, bottom};
    std::copy(b, b + 4, m_boundaries);
}

void InertiaProcessor::SetElasticMargins(float left, float top, float right, float bottom) {
    const float m[4] = {left, top, right, bottom};
    std::copy(m, m + 4, m_margins);
}

void InertiaProcessor::GetBoundaries(float out[4]) const {
    std::copy(m_boundaries, m_boundaries + 4, out);
}

void InertiaProcessor::GetElasticMargins(float out[4]) const {
    std::copy(m_margins, m_margins + 4, out);
}

void InertiaProcessor::Reset() {
    m_armed = true;
    m_start = m_clock();
    m_last = Offsets{};
    m_sumScale = 1.0;
}

InertiaProcessor::Offsets InertiaProcessor::At(double t) const {
    Offsets o;
    const double speed = std::hypot(static_cast<double>(m_velocityX), static_cast<double>(m_velocityY));
    // The braked distance is laid along the unit vector of the velocity; a speed of 0 leaves x and
    // y at 0.
    const double d = Braked(speed, m_deceleration, t, o.resting);
    if (speed > 0.0) {
        o.x = d * m_velocityX / speed;
        o.y = d * m_velocityY / speed;
    }
    const double w = m_angularVelocity;
    // Rotation and expansion are braked by magnitude, and copysign gives them back the sign of
    // their velocity.
    o.rotation = std::copysign(Braked(std::fabs(w), m_angularDeceleration, t, o.resting), w);
    const double e = m_expansionVelocity;
    o.expansion = std::copysign(Braked(std::fabs(e), m_expansionDeceleration, t, o.resting), e);
    return o;
}

bool InertiaProcessor::Process() {
    return ProcessTime(m_clock());
}

bool InertiaProcessor::ProcessTime(uint32_t timestamp) {
    if (!m_armed) {
        return true;
    }
    uint32_t elapsed = timestamp - m_start;
    // A timestamp before m_start wraps to above 2^31 and counts as 0 elapsed.
    if (elapsed > 0x80000000u) {
        elapsed = 0;  // a time before the start
    }
    const Offsets now = At(static_cast<double>(std::min(elapsed, kMaxCoastMs)));
    // The coast also ends when kMaxCoastMs has elapsed, whether or not every motion rests by then.
    const bool completed = now.resting || elapsed >= kMaxCoastMs;
    Report(now, completed);
    return completed;
}

void InertiaProcessor::Report(const Offsets& now, bool completed) {
    ManipulationValues delta;
    delta.translationX = static_cast<float>(now.x - m_last.x);
    delta.translationY = static_cast<float>(now.y - m_last.y);
    delta.rotation = static_cast<float>(now.rotation - m_last.rotation);
    delta.expansion = static_cast<float>(now.expansion - m_last.expansion);
    // Example: with radius 100 and an expansion going from 0 to 10, the step's scale is 110 / 100
    // = 1.1. m_sumScale multiplies these ratios, and with positive radii the product comes to
    // (radius + expansion) / radius.
    const double before = m_radius + m_last.expansion;
    const double after = m_radius + now.expansion;
    // A radius shrunk to nothing has no ratio to report.
    const double scale = before > 0.0 && after > 0.0 ? after / before : 1.0;
    delta.scale = static_cast<float>(scale);
    // A step that changes nothing, such as one where every velocity is 0, raises no delta event.
    const bool moved = delta.translationX != 0.0f || delta.translationY != 0.0f || delta.rotation != 0.0f ||
                       delta.expansion != 0.0f || delta.scale != 1.0f;
    m_last = now;
    m_sumScale *= scale;
    ManipulationValues cumulative;
    cumulative.translationX = static_cast<float>(now.x);
    cumulative.translationY = static_cast<float>(now.y);
    cumulative.rotation = static_cast<float>(now.rotation);
    cumulative.expansion = static_cast<float>(now.expansion);
    cumulative.scale = static_cast<float>(m_sumScale);
    const float x = static_cast<float>(m_originX + now.x);
    const float y = static_cast<float>(m_originY + now.y);
    if (completed) {
        m_armed = false;  // before the reports: a listener may arm the next coast
    }
    if (moved) {
        RaiseDelta(x, y, delta, cumulative);
    }
    if (completed) {
        RaiseCompleted(x, y, cumulative);
    }
}

// Reports the totals of the last step taken, not of the current time, and raises no delta.
void InertiaProcessor::Complete() {
    if (!m_armed) {
        return;
    }
    m_armed = false;
    ManipulationValues cumulative;
    cumulative.translationX = static_cast<float>(m_last.x);
    cumulative.translationY = static_cast<float>(m_last.y);
    cumulative.rotation = static_cast<float>(m_last.rotation);
    cumulative.expansion = static_cast<float>(m_last.expansion);
    cumulative.scale = static_cast<float>(m_sumScale);
    RaiseCompleted(static_cast<float>(m_originX + m_last.x), static_cast<float>(m_originY + m_last.y),
                   cumulative);
}

}  // namespace platform
