/*
 * Keeps the contacts that are down and, for each move, measures the centroid and mean radius
 * before and after to form one step. It adds that step to double running sums and raises it. Each
 * record also stores the sums with its timestamp in a sample deque, trimmed to the velocity window
 * and to 256 entries. A down with no manipulation running resets the sums, samples and velocity,
 * then raises started. The last up, or CompleteManipulation, turns the oldest and newest samples
 * into velocities before raising completed, so completion listeners can read them.
 */
#include "ManipulationProcessor.h"

#include <cmath>

namespace platform {

namespace {

bool UsableCoordinate(float v) {
    return std::isfinite(v) && std::fabs(v) <= ManipulationProcessor::kMaxCoordinate;
}

// Bounds the sample history when many records share one millisecond.
constexpr size_t kMaxSamples = 256;

}  // namespace

ManipulationProcessor::Contact* ManipulationProcessor::Find(uint32_t id) {
    for (Contact& c : m_contacts) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// For example, contacts at (0, 0) and (200, 0) give a centroid of (100, 0) and a radius of 100.
ManipulationProcessor::Geometry ManipulationProcessor::Measure() const {
    Geometry g;
    if (m_contacts.empty()) {
        return g;
    }
    const double n = static_cast<double>(m_contacts.size());
    for (const Contact& c : m_contacts) {
        g.cx += c.x;
        g.cy += c.y;
    }
    g.cx /= n;
    g.cy /= n;
    for (const Contact& c : m_contacts) {
        g.radius += std::hypot(c.x - g.cx, c.y - g.cy);
    }
    g.radius /= n;
    return g;
}

void ManipulationProcessor::SetMinimumScaleRotateRadius(float radius) {
    if (std::isfinite(radius) && radius >= 0.0f) {
        m_minRadius = radius;
    }
}

bool ManipulationProcessor::ProcessDownWithTime(uint32_t id, float x, float y, uint32_t timestamp) {
    if (!UsableCoordinate(x) || !UsableCoordinate(y) || Find(id)) {
        return false;
    }
    // Only the first contact resets the sums. A later contact joins without a step, so the
    // centroid jump it causes is never reported.
    const bool starts = !m_active;
    if (starts) {
        m_active = true;
        m_sumX = m_sumY = m_sumExpansion = m_sumRotation = 0.0;
        m_sumScale = 1.0;
        m_samples.clear();
        m_velocity = ManipulationValues{};
    }
    m_contacts.push_back(Contact{id, x, y});
    AddSample(timestamp);
    if (starts) {
        // This is raised after the contact and sample are added, so listeners already see Active
        // as true.
        RaiseStarted(x, y);
    }
    return true;
}

bool ManipulationProcessor::ProcessMoveWithTime(uint32_t id, float x, float y, uint32_t timestamp) {
    Contact* moved = Find(id);
    if (!moved || !UsableCoordinate(x) || !UsableCoordinate(y)) {
        return false;
    }
    if (moved->x == x && moved->y == y) {
        AddSample(timestamp);  // a resting contact still slows the velocity down
        return true;
    }
    const Geometry before = Measure();
    const float oldX = moved->x;
    const float oldY = moved->y;
    moved->x = x;
    moved->y = y;
    const Geometry after = Measure();

    ManipulationValues delta;
    delta.translationX = static_cast<float>(after.cx - before.cx);
    delta.translationY = static_cast<float>(after.cy - before.cy);
    double scale = 1.0;
    double expansion = 0.0;
    double rotation = 0.0;
    // For example, take contacts at (0, 0) and (200, 0), with the second moving to (400, 0). The
    // centroid goes from 100 to 200 and the radius from 100 to 200, giving translationX 100, scale
    // 2 and expansion 100. The check before.radius > 0 guards the division when the minimum radius
    // was set to 0.
    if (m_contacts.size() >= 2 && before.radius >= m_minRadius && after.radius >= m_minRadius &&
        before.radius > 0.0) {
        scale = after.radius / before.radius;
        expansion = after.radius - before.radius;
        // The mean turn of the contacts about the centroid, each measured from its own
        // vector before the step; contacts on the centroid have no direction and are left out.
        double turn = 0.0;
        int counted = 0;
        for (const Contact& c : m_contacts) {
            const double bx = (&c == moved ? oldX : c.x) - before.cx;
            const double by = (&c == moved ? oldY : c.y) - before.cy;
            const double ax = c.x - after.cx;
            const double ay = c.y - after.cy;
            if ((bx != 0.0 || by != 0.0) && (ax != 0.0 || ay != 0.0)) {
                // atan2 of the cross and dot products gives the signed angle from the before
                // vector to the after vector, within -pi to pi.
                turn += std::atan2(bx * ay - by * ax, bx * ax + by * ay);
                ++counted;
            }
        }
        rotation = counted > 0 ? turn / counted : 0.0;
    }
    delta.scale = static_cast<float>(scale);
    delta.expansion = static_cast<float>(expansion);
    delta.rotation = static_cast<float>(rotation);

    m_sumX += after.cx - before.cx;
    m_sumY += after.cy - before.cy;
    // Scale accumulates as a product, and the other values as sums.
    m_sumScale *= scale;
    m_sumExpansion += expansion;
    m_sumRotation += rotation;
    AddSample(timestamp);

    ManipulationValues cumulative;
    cumulative.translationX = static_cast<float>(m_sumX);
    cumulative.translationY = static_cast<float>(m_sumY);
    cumulative.scale = static_cast<float>(m_sumScale);
    cumulative.expansion = static_cast<float>(m_sumExpansion);
    cumulative.rotation = static_cast<float>(m_sumRotation);
    RaiseDelta(static_cast<float>(after.cx), static_cast<float>(after.cy), delta, cumulative);
    return true;
}

bool ManipulationProcessor::ProcessUpWithTime(uint32_t id, float x, float y, uint32_t timestamp) {
    if (!Find(id)) {
        return false;
    }
    // A lift at a place the contact cannot be is still a lift, where the contact was last.
    const bool usable = ProcessMoveWithTime(id, x, y, timestamp);
    // A refused move added no sample, so one is added here for the lift's time.
    if (!usable) {
        AddSample(timestamp);
    }
    // The contact is found again because a listener of the step may have called
    // CompleteManipulation, which clears the contacts.
    Contact* lifted = Find(id);
    if (!lifted) {
        return usable;  // a listener of the step ended the manipulation
    }
    const float lastX = lifted->x;
    const float lastY = lifted->y;
    m_contacts.erase(m_contacts.begin() + (lifted - m_contacts.data()));
    if (m_contacts.empty()) {
        // Velocities are computed before completed is raised, since completion listeners such as
        // the inertia-starting sink read them.
        UpdateVelocity();
        m_active = false;
        ManipulationValues cumulative;
        cumulative.translationX = static_cast<float>(m_sumX);
        cumulative.translationY = static_cast<float>(m_sumY);
        cumulative.scale = static_cast<float>(m_sumScale);
        cumulative.expansion = static_cast<float>(m_sumExpansion);
        cumulative.rotation = static_cast<float>(m_sumRotation);
        RaiseCompleted(lastX, lastY, cumulative);
    }
    return usable;
}

void ManipulationProcessor::CompleteManipulation() {
    if (!m_active) {
        return;
    }
    // Measured before the contacts are cleared, so the completion reports the centroid of the
    // contacts at that moment.
    const Geometry g = Measure();
    m_contacts.clear();
    UpdateVelocity();
    m_active = false;
    ManipulationValues cumulative;
    cumulative.translationX = static_cast<float>(m_sumX);
    cumulative.translationY = static_cast<float>(m_sumY);
    cumulative.scale = static_cast<float>(m_sumScale);
    cumulative.expansion = static_cast<float>(m_sumExpansion);
    cumulative.rotation = static_cast<float>(m_sumRotation);
    RaiseCompleted(static_cast<float>(g.cx), static_cast<float>(g.cy), cumulative);
}

// Differences are unsigned, so wrapping works: a front at 4294967290 and a timestamp of 4 give 10.
// The loop always keeps at least the newest sample.
void ManipulationProcessor::AddSample(uint32_t timestamp) {
    m_samples.push_back(Sample{timestamp, m_sumX, m_sumY, m_sumExpansion, m_sumRotation});
    // A clock that went backwards makes the difference huge: the older samples go too.
    while (m_samples.size() > 1 &&
           (static_cast<uint32_t>(timestamp - m_samples.front().time) > kVelocityWindowMs ||
            m_samples.size() > kMaxSamples)) {
        m_samples.pop_front();
    }
}

// Uses only the oldest and newest samples. For example, translationX sums of 0 at time 1000 and
// 300 at time 1050 give 6 units per ms. Fewer than two samples, or a zero time span, leave all
// velocities at zero with scale 1.
void ManipulationProcessor::UpdateVelocity() {
    m_velocity = ManipulationValues{};
    if (m_samples.size() < 2) {
        return;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const uint32_t dt = last.time - first.time;
    if (dt == 0 || dt > kVelocityWindowMs) {
        return;
    }
    const double ms = static_cast<double>(dt);
    m_velocity.translationX = static_cast<float>((last.translationX - first.translationX) / ms);
    m_velocity.translationY = static_cast<float>((last.translationY - first.translationY) / ms);
    m_velocity.expansion = static_cast<float>((last.expansion - first.expansion) / ms);
    m_velocity.rotation = static_cast<float>((last.rotation - first.rotation) / ms);
    m_velocity.scale = 1.0f;
}

}  // namespace platform
