// The touch manipulation and inertia processors and their event sinks, against step sequences
// worked out by hand: contact records in, steps, completions and velocities out.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "InertiaProcessor.h"
#include "ManipulationEventSink.h"
#include "ManipulationProcessor.h"

using platform::InertiaProcessor;
using platform::ManipulationProcessor;
using platform::ManipulationValues;

namespace {

// Feeds the manipulation processor hand-built down, move and up records and checks what it reports
// through a recording listener. It then checks the inertia processor's coast against a clock the
// test sets, and the two event sinks that join the processors. Both processors report through
// IManipulationEvents; Recorder turns each call into an Event, and ExpectEvents compares those
// field by field within tolerances. Inertia tests set the origin, decelerations, radius and
// velocities, call Reset, then call Process once per clock value and expect true once the coast is
// at rest. TruncateDeltaToInt is checked on its own at the end.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const double kPi = std::acos(-1.0);

// One reported event: 'S'tarted, 'D'elta or 'C'ompleted, where, and the step (the cumulative
// values for a completion).
struct Event {
    // Started events fill only kind and position, so the defaults leave a zero step with scale 1;
    // a completion with nothing to coast is expected to report exactly that.
    char kind;
    double x, y;
    double tx = 0, ty = 0, scale = 1, expansion = 0, rotation = 0;
};

class Recorder : public platform::IManipulationEvents {
public:
    // A delta is passed the step and a second set of values; Recorder keeps only the step, while a
    // completion passes its cumulative values.
    void ManipulationStarted(float x, float y) override { events.push_back({'S', x, y}); }
    void ManipulationDelta(float x, float y, const ManipulationValues& d,
                           const ManipulationValues&) override {
        events.push_back({'D', x, y, d.translationX, d.translationY, d.scale, d.expansion, d.rotation});
    }
    void ManipulationCompleted(float x, float y, const ManipulationValues& c) override {
        events.push_back({'C', x, y, c.translationX, c.translationY, c.scale, c.expansion, c.rotation});
    }
    std::vector<Event> events;
};

// Positions and translations are compared to 1e-3, and scale and rotation to the tighter 1e-5. The
// size assertion returns from this helper on a mismatch, so the loop never indexes past the
// shorter vector.
void ExpectEvents(const std::vector<Event>& actual, const std::vector<Event>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const Event& a = actual[i];
        const Event& e = expected[i];
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_NEAR(a.x, e.x, 1e-3);
        EXPECT_NEAR(a.y, e.y, 1e-3);
        EXPECT_NEAR(a.tx, e.tx, 1e-3);
        EXPECT_NEAR(a.ty, e.ty, 1e-3);
        EXPECT_NEAR(a.scale, e.scale, 1e-5);
        EXPECT_NEAR(a.expansion, e.expansion, 1e-3);
        EXPECT_NEAR(a.rotation, e.rotation, 1e-5);
    }
}

// A contact record: 'd'own, 'm'ove or 'u'p; whether the processor takes it.
struct Record {
    char op;
    uint32_t id;
    float x, y;
    uint32_t t;
    // Compared with the bool the matching Process call returns.
    bool taken = true;
};

// Any op other than 'd' or 'm' is fed as a lift.
bool Feed(ManipulationProcessor& mp, const Record& r) {
    switch (r.op) {
        case 'd':
            return mp.ProcessDownWithTime(r.id, r.x, r.y, r.t);
        case 'm':
            return mp.ProcessMoveWithTime(r.id, r.x, r.y, r.t);
        default:
            return mp.ProcessUpWithTime(r.id, r.x, r.y, r.t);
    }
}

TEST(ManipulationProcessor, StepsMatchHandComputedSequences) {
    // For the quarter turn: once contact 2 moves from (1000,0) to (0,1000), the centroid is
    // (-500,500) and each contact lies 500*sqrt(2) from it, giving scale r2/1000 and expansion
    // r2-1000.
    const double r2 = std::sqrt(2.0) * 500.0;  // radius of contacts at (+-500, +-500) about their centroid
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::vector<Event> events;
    };
    // Spreading (0,0),(400,0) to (0,0),(800,0) moves the centroid from 200 to 400, so translation
    // is 200; the radius goes from 200 to 400, giving scale 2 and expansion 200. The reported
    // point is the new centroid, while Started reports the first contact. In the quarter turn the
    // line between the contacts goes from (2000,0) to (1000,1000), a rotation of pi/4. For two
    // contacts on one point the radius is 0, so the first move reports only translation, and the
    // next (radius 200 to 400) reports scale 2.
    const Case cases[] = {
        {"one finger translates only",
         {{'d', 1, 0, 0, 0}, {'m', 1, 300, 0, 10}, {'m', 1, 300, 400, 20}, {'u', 1, 300, 400, 20}},
         {{'S', 0, 0}, {'D', 300, 0, 300, 0}, {'D', 300, 400, 0, 400}, {'C', 300, 400, 300, 400}}},
        {"the lift point is a last step",
         {{'d', 1, 0, 0, 0}, {'u', 1, 50, -20, 5}},
         {{'S', 0, 0}, {'D', 50, -20, 50, -20}, {'C', 50, -20, 50, -20}}},
        {"spreading doubles the radius about the moving centroid",
         {{'d', 1, 0, 0, 0}, {'d', 2, 400, 0, 0}, {'m', 2, 800, 0, 10}},
         {{'S', 0, 0}, {'D', 400, 0, 200, 0, 2.0, 200, 0}}},
        {"a quarter of the way round",
         {{'d', 1, -1000, 0, 0}, {'d', 2, 1000, 0, 0}, {'m', 2, 0, 1000, 10}},
         {{'S', -1000, 0}, {'D', -500, 500, -500, 500, r2 / 1000.0, r2 - 1000.0, kPi / 4}}},
        {"two contacts on one point: no ratio from a zero radius, then ratios again",
         {{'d', 1, 500, 500, 0}, {'d', 2, 500, 500, 0}, {'m', 2, 900, 500, 5}, {'m', 2, 1300, 500, 10}},
         {{'S', 500, 500}, {'D', 700, 500, 200, 0}, {'D', 900, 500, 200, 0, 2.0, 200, 0}}},
        {"a lift of one of two moves nothing; the other goes on alone",
         {{'d', 1, 0, 0, 0},
          {'d', 2, 200, 0, 0},
          {'u', 2, 200, 0, 5},
          {'m', 1, 0, 30, 10},
          {'u', 1, 0, 30, 10}},
         {{'S', 0, 0}, {'D', 0, 30, 0, 30}, {'C', 0, 30, 0, 30}}},
        {"records that cannot be taken change nothing",
         {{'d', 1, 0, 0, 0},
          {'d', 1, 5, 5, 1, false},  // already down
          {'m', 7, 5, 5, 1, false},  // never down
          {'m', 1, kNaN, 0, 2, false},
          {'m', 1, 0, kInf, 2, false},
          {'m', 1, 2e9f, 0, 2, false},
          {'d', 3, -kInf, 0, 2, false},
          {'m', 1, 10, 0, 3},
          {'u', 1, kNaN, kNaN, 4, false}},  // still a lift, where the contact was
         {{'S', 0, 0}, {'D', 10, 0, 10, 0}, {'C', 10, 0, 10, 0}}},
    };
    // A fresh processor and recorder for each case keeps one case's events out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManipulationProcessor mp;
        Recorder recorder;
        mp.Advise(&recorder);
        for (const Record& r : c.records) {
            // A second down for an id already down, a move for an unknown id, and NaN, infinite or
            // 2e9 coordinates are all expected to return false and report nothing. The NaN lift
            // still ends the contact and completes at its last point, (10,0).
            EXPECT_EQ(Feed(mp, r), r.taken) << r.op << " " << r.id;
        }
        ExpectEvents(recorder.events, c.events);
    }
}

TEST(ManipulationProcessor, CumulativeValuesSumTheSteps) {
    ManipulationProcessor mp;
    Recorder recorder;
    mp.Advise(&recorder);
    mp.ProcessDownWithTime(1, 0, 0, 0);
    mp.ProcessDownWithTime(2, 1000, 0, 0);
    mp.ProcessMoveWithTime(2, 2000, 0, 1);   // radius 500 -> 1000, centroid +500
    mp.ProcessMoveWithTime(1, -1000, 0, 2);  // radius 1000 -> 1500, centroid -500
    mp.ProcessUpWithTime(1, -1000, 0, 3);
    mp.ProcessUpWithTime(2, 2000, 0, 3);
    ASSERT_FALSE(recorder.events.empty());
    // Steps compose: scales multiply (2 from 500 to 1000, then 1.5 from 1000 to 1500, giving 3),
    // while translations and expansions add (+500 then -500 gives 0; 500 plus 500 gives 1000).
    const Event& done = recorder.events.back();
    EXPECT_EQ(done.kind, 'C');
    EXPECT_NEAR(done.tx, 0.0, 1e-4);
    EXPECT_NEAR(done.scale, 3.0, 1e-5);
    EXPECT_NEAR(done.expansion, 1000.0, 1e-3);
    EXPECT_FALSE(mp.Active());
}

TEST(ManipulationProcessor, VelocitiesComeFromTheLastHundredMilliseconds) {
    struct Case {
        const char* name;
        std::vector<Record> records;
        double vx, vy, expansion, angular;
    };
    // The window [50,150] keeps (1000,0) at 50 and (1100,-50) at 150, so vx = 100/100 = 1 and vy =
    // -50/100 = -0.5. Resting from 10 to 200 leaves only the lift in the window, giving zero, and
    // a zero time span also gives zero. After the clock goes back, only samples from 50 on count:
    // (600-500)/(60-50) = 10. The pinch moves the centroid from 500 to 1500 and the radius from
    // 500 to 1500 in 20 ms, so both velocities are 50.
    const Case cases[] = {
        {"steady drag",
         {{'d', 1, 0, 0, 0}, {'m', 1, 100, 0, 10}, {'m', 1, 200, 0, 20}, {'u', 1, 300, 0, 30}},
         10,
         0,
         0,
         0},
        {"older samples drop out",
         {{'d', 1, 0, 0, 0}, {'m', 1, 1000, 0, 50}, {'m', 1, 1100, -50, 150}, {'u', 1, 1100, -50, 150}},
         1,
         -0.5,
         0,
         0},
        {"a finger that rests before the lift",
         {{'d', 1, 0, 0, 0}, {'m', 1, 500, 0, 10}, {'u', 1, 500, 0, 200}},
         0,
         0,
         0,
         0},
        {"everything within one millisecond",
         {{'d', 1, 0, 0, 7}, {'m', 1, 500, 0, 7}, {'u', 1, 500, 0, 7}},
         0,
         0,
         0,
         0},
        {"a clock that went back",
         {{'d', 1, 0, 0, 100}, {'m', 1, 500, 0, 50}, {'u', 1, 600, 0, 60}},
         10,
         0,
         0,
         0},
        {"a pinch",
         {{'d', 1, 0, 0, 0},
          {'d', 2, 1000, 0, 0},
          {'m', 2, 3000, 0, 20},
          {'u', 2, 3000, 0, 20},
          {'u', 1, 0, 0, 20}},
         50,
         0,
         50,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No listener is advised here; velocities are read straight from the processor after the
        // lifts.
        ManipulationProcessor mp;
        for (const Record& r : c.records) {
            Feed(mp, r);
        }
        EXPECT_NEAR(mp.GetVelocityX(), c.vx, 1e-5);
        EXPECT_NEAR(mp.GetVelocityY(), c.vy, 1e-5);
        EXPECT_NEAR(mp.GetExpansionVelocity(), c.expansion, 1e-5);
        EXPECT_NEAR(mp.GetAngularVelocity(), c.angular, 1e-5);
    }
}

// The listener calls CompleteManipulation from inside the lift's delta. Exactly three events (S,
// D, C) are expected, so the lift's own completion must not follow the one the listener forced,
// and no contacts may remain.
TEST(ManipulationProcessor, ListenerMayEndTheManipulationFromItsStep) {
    ManipulationProcessor mp;
    struct Ender : Recorder {
        ManipulationProcessor* mp = nullptr;
        void ManipulationDelta(float x, float y, const ManipulationValues& d,
                               const ManipulationValues& c) override {
            Recorder::ManipulationDelta(x, y, d, c);
            mp->CompleteManipulation();
        }
    } ender;
    ender.mp = &mp;
    mp.Advise(&ender);
    mp.ProcessDownWithTime(1, 0, 0, 0);
    mp.ProcessUpWithTime(1, 10, 0, 1);
    EXPECT_FALSE(mp.Active());
    EXPECT_EQ(mp.ContactCount(), 0u);
    ASSERT_EQ(ender.events.size(), 3u);
    EXPECT_EQ(ender.events[2].kind, 'C');
}

// ---- Inertia

struct InertiaCase {
    const char* name;
    // Units per ms for vx, vy and expansion, and radians per ms for angular.
    float vx, vy, angular, expansion;
    std::vector<uint32_t> steps;  // ms after the reset
    std::vector<Event> events;
};

TEST(InertiaProcessor, CoastsBrakeEvenlyToRest) {
    // Braking evenly from speed v at deceleration a rests after v/a ms and covers v*v/(2a). For 10
    // units/ms at 0.05, the step at 5 ms covers 50 - 0.025*25 = 49.375, and the step at 10 ms
    // reaches 97.5 (48.125 more). The step at 300 is clamped to the 200 ms rest, adding 902.5, and
    // the step at 0 ms reports nothing. The diagonal speed of 5 rests after 100 ms, its 250 units
    // split 3:-4 as 150 and -200. Rotation at 50 ms is 0.5 - 0.0001*2500/2 = 0.375.
    const InertiaCase cases[] = {
        // 10 units/ms braking at 0.05: rests after 200 ms, 1000 units on.
        {"translation",
         10,
         0,
         0,
         0,
         {0, 5, 10, 300},
         {{'D', 1049.375, 20, 49.375, 0},
          {'D', 1097.5, 20, 48.125, 0},
          {'D', 2000, 20, 902.5, 0},
          {'C', 2000, 20, 1000, 0}}},
        {"diagonal: the braking acts along the motion",
         3,
         -4,
         0,
         0,
         {100},
         {{'D', 1150, -180, 150, -200}, {'C', 1150, -180, 150, -200}}},
        // 0.01 rad/ms braking at 0.0001: 100 ms, half a radian.
        {"rotation",
         0,
         0,
         0.01f,
         0,
         {50, 101},  // the float braking time lies a hair above 100
         {{'D', 1000, 20, 0, 0, 1, 0, 0.375},
          {'D', 1000, 20, 0, 0, 1, 0, 0.125},
          {'C', 1000, 20, 0, 0, 1, 0, 0.5}}},
        // 1 unit/ms braking at 0.05: 20 ms, 10 units on a radius of 100.
        {"expansion",
         0,
         0,
         0,
         1,
         {20},
         {{'D', 1000, 20, 0, 0, 1.1, 10, 0}, {'C', 1000, 20, 0, 0, 1.1, 10, 0}}},
        {"nothing to coast", 0, 0, 0, 0, {5}, {{'C', 1000, 20, 0, 0}}},
        {"velocities that are not numbers", kNaN, kInf, kNaN, -kInf, {5}, {{'C', 1000, 20, 0, 0}}},
    };
    for (const InertiaCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t now = 5000;
        // The clock is a lambda that reads now, so the test moves time by assigning now before
        // each Process.
        InertiaProcessor ip([&] { return now; });
        Recorder recorder;
        ip.Advise(&recorder);
        ip.SetInitialOrigin(1000, 20);
        ip.SetDesiredDeceleration(0.05f);
        ip.SetDesiredAngularDeceleration(0.0001f);
        ip.SetDesiredExpansionDeceleration(0.05f);
        ip.SetInitialRadius(100);
        ip.SetInitialVelocity(c.vx, c.vy);
        ip.SetInitialAngularVelocity(c.angular);
        ip.SetInitialExpansionVelocity(c.expansion);
        // Reset arms the coast from the values set above, and step times count from 5000, the
        // clock at the reset.
        ip.Reset();
        bool done = false;
        for (uint32_t t : c.steps) {
            EXPECT_FALSE(done) << "stepped after the rest";
            now = 5000 + t;
            done = ip.Process();
        }
        EXPECT_TRUE(done);
        EXPECT_FALSE(ip.Running());
        ExpectEvents(recorder.events, c.events);
        // At rest a step reports nothing more.
        now += 1000;
        EXPECT_TRUE(ip.Process());
        EXPECT_EQ(recorder.events.size(), c.events.size());
    }
}

TEST(InertiaProcessor, NoCoastRunsWithoutEnd) {
    struct Case {
        const char* name;
        float speed;
        float deceleration;
        uint32_t restsBy;  // ms
    };
    // With zero or negative braking the coast ends on the first Process, at time 0. NaN braking
    // keeps the default 0.05, so a speed of 50 rests at 1000 ms. A 1e30 speed at braking 1 rests
    // after kMaxSpeed ms, so the speed is clamped to kMaxSpeed. Braking of 1e-30 is cut off at
    // kMaxCoastMs.
    const Case cases[] = {
        {"no braking given", 50, 0, 0},
        {"negative braking", 50, -1, 0},
        {"braking not a number", 50, kNaN, 1000},  // ignored: the default 0.05 stays
        {"a huge speed is cut down", 1e30f, 1.0f, static_cast<uint32_t>(InertiaProcessor::kMaxSpeed)},
        {"a tiny braking", 1, 1e-30f, InertiaProcessor::kMaxCoastMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t now = 0;
        InertiaProcessor ip([&] { return now; });
        Recorder recorder;
        ip.Advise(&recorder);
        ip.SetDesiredDeceleration(c.deceleration);
        ip.SetInitialVelocity(c.speed, 0);
        ip.Reset();
        // Where a rest time is known, the coast must still be running one ms before it.
        if (c.restsBy > 0) {
            now = c.restsBy - 1;
            EXPECT_FALSE(ip.Process());
        }
        // The min holds the clock at kMaxCoastMs; with restsBy 0 this checks the very first
        // Process.
        now = std::min<uint32_t>(c.restsBy, InertiaProcessor::kMaxCoastMs);
        EXPECT_TRUE(ip.Process());
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back().kind, 'C');
        EXPECT_TRUE(std::isfinite(recorder.events.back().tx));
    }
}

TEST(InertiaProcessor, CompleteEndsOnlyACoastThatRuns) {
    uint32_t now = 0;
    InertiaProcessor ip([&] { return now; });
    Recorder recorder;
    ip.Advise(&recorder);
    ip.Complete();  // nothing armed
    EXPECT_TRUE(recorder.events.empty());
    ip.SetInitialVelocity(10, 0);
    ip.Reset();
    now = 10;
    // With the default deceleration of 0.05, 10 ms at 10 units/ms covers 100 - 0.025*100 = 97.5,
    // and Complete reports this as the total.
    ip.Process();
    ip.Complete();
    // The second Complete finds nothing running and adds no event.
    ip.Complete();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].kind, 'C');
    EXPECT_NEAR(recorder.events[1].tx, 97.5, 1e-4);  // where the coast was stopped
    now = 50;
    // Once completed, Process reports rest at once and adds nothing.
    EXPECT_TRUE(ip.Process());
    EXPECT_EQ(recorder.events.size(), 2u);
}

// ---- Sinks

struct TimerLog {
    int starts = 0;
    int stops = 0;
    // Both callbacks capture this, so they count on this TimerLog for as long as a sink can call
    // them.
    InertiaTimerTarget Target() {
        return {[this] { ++starts; }, [this] { ++stops; }};
    }
};

// The two sinks wired as the view wires them, the steps of both collected.
struct SinkRig {
    // The rig's clock starts at 1000 and is advanced by the tests; ip reads it through the lambda
    // below, which is declared after now.
    uint32_t now = 1000;
    ManipulationProcessor mp;
    InertiaProcessor ip{[this] { return now; }};
    // sink1 listens to the manipulation processor and, on completion, starts the coast in ip;
    // sink2 listens to ip. Both share one timer log and one steps list, so a test tells
    // manipulation steps from coast steps by their index.
    CManipulationEventSink sink1;
    CManipulationEventSink sink2;
    TimerLog timer;
    std::vector<std::vector<float>> steps;
    int completions = 0;
    std::vector<std::string> trace;
    SinkRig() {
        EXPECT_TRUE(sink1.ConnectManipulationProcessor(&mp, &ip));
        EXPECT_TRUE(sink2.ConnectInertiaProcessor(&ip));
        for (CManipulationEventSink* sink : {&sink1, &sink2}) {
            sink->SetWindow(timer.Target());
            // Each step is stored as its five float arguments in order; the tests read element 0
            // as the x translation.
            sink->delta.connect([this](float a, float b, float c, float d, float e) {
                steps.push_back({a, b, c, d, e});
            });
            sink->completed.connect([this] { ++completions; });
            sink->trace = [this](const char* line) { trace.push_back(line); };
        }
    }
};

TEST(ManipulationEventSink, AFlickCoastsFromTheLiftWithTheGestureVelocity) {
    SinkRig rig;
    rig.mp.ProcessDownWithTime(1, 0, 0, 0);
    rig.mp.ProcessMoveWithTime(1, 200, 0, 10);
    EXPECT_TRUE(rig.sink1.IsDeltaDuringManipulation());
    ASSERT_EQ(rig.steps.size(), 1u);
    EXPECT_EQ(rig.steps[0], (std::vector<float>{200, 0, 1, 0, 0}));
    // Samples at 0, 200 and 400 taken 10 ms apart give 20 units/ms. The lift completes the
    // manipulation, starting the timer and arming ip at the lift point.
    rig.mp.ProcessUpWithTime(1, 400, 0, 20);
    EXPECT_FALSE(rig.sink1.IsDeltaDuringManipulation());
    EXPECT_EQ(rig.timer.starts, 1);
    EXPECT_EQ(rig.completions, 1);
    EXPECT_TRUE(rig.ip.Running());
    EXPECT_EQ(rig.ip.OriginX(), 400.0f);
    // 20 units/ms braking at 0.05: 400 ms, 4000 units.
    rig.now += 5;
    rig.ip.Process();
    EXPECT_TRUE(rig.sink2.IsDeltaDuringInertia());
    // Five ms in: 20*5 - 0.025*25 = 99.375.
    EXPECT_NEAR(rig.steps.back()[0], 100 - 0.625, 1e-4);
    rig.now += 1000;
    rig.ip.Process();
    EXPECT_EQ(rig.timer.stops, 1);
    EXPECT_FALSE(rig.sink2.IsDeltaDuringInertia());
    EXPECT_EQ(rig.completions, 2);
    double coasted = 0;
    // Steps 0 and 1 are the move and the lift; every later step belongs to the coast.
    for (size_t i = 2; i < rig.steps.size(); ++i) {
        coasted += rig.steps[i][0];
    }
    EXPECT_NEAR(coasted, 4000, 1e-2);
    EXPECT_EQ(rig.trace.front(), "ManipulationStarted()\n");
    EXPECT_EQ(rig.trace.back(), "ManipulationCompleted() - Inertia\n");
}

TEST(ManipulationEventSink, AGestureThatTurnedOrPinchedDoesNotCoast) {
    SinkRig rig;
    rig.mp.ProcessDownWithTime(1, 0, 0, 0);
    rig.mp.ProcessDownWithTime(2, 1000, 0, 0);
    rig.mp.ProcessMoveWithTime(2, 3000, 1000, 20);
    rig.mp.ProcessUpWithTime(2, 3000, 1000, 20);
    rig.mp.ProcessUpWithTime(1, 0, 0, 20);
    // The second contact both spreads and turns the pair, leaving a nonzero x velocity. The timer
    // still starts once, but the first Process ends the coast with no step and stops the timer.
    ASSERT_NE(rig.mp.GetVelocityX(), 0.0f);
    EXPECT_EQ(rig.timer.starts, 1);
    const size_t before = rig.steps.size();
    rig.now += 5;
    EXPECT_TRUE(rig.ip.Process());
    EXPECT_EQ(rig.steps.size(), before);
    EXPECT_EQ(rig.timer.stops, 1);
}

TEST(ManipulationEventSink, ANewTouchStopsTheCoast) {
    SinkRig rig;
    rig.mp.ProcessDownWithTime(1, 0, 0, 0);
    rig.mp.ProcessUpWithTime(1, 500, 0, 10);
    rig.now += 5;
    rig.ip.Process();
    ASSERT_TRUE(rig.sink2.IsDeltaDuringInertia());
    // A down during the coast stops the timer and ip. It resets ip's origin to the new contact,
    // its deceleration to the sink's default and its boundaries to the float extremes.
    rig.mp.ProcessDownWithTime(2, 50, 60, 30);
    EXPECT_EQ(rig.timer.stops, 1);
    EXPECT_FALSE(rig.ip.Running());
    EXPECT_FALSE(rig.sink2.IsDeltaDuringInertia());
    EXPECT_EQ(rig.ip.OriginX(), 50.0f);
    EXPECT_EQ(rig.ip.Deceleration(), CManipulationEventSink::kDesiredDeceleration);
    float bounds[4];
    rig.ip.GetBoundaries(bounds);
    EXPECT_EQ(bounds[0], -FLT_MAX);
    EXPECT_EQ(bounds[3], FLT_MAX);
    const size_t before = rig.steps.size();
    rig.now += 100;
    rig.ip.Process();
    EXPECT_EQ(rig.steps.size(), before);
}

TEST(ManipulationEventSink, ConnectsOnceAndDetachesWhenDestroyed) {
    ManipulationProcessor mp;
    InertiaProcessor ip;
    {
        CManipulationEventSink sink;
        // A sink connects only once: a null processor, a second connection, or an inertia
        // connection after a manipulation one all return false.
        EXPECT_FALSE(sink.ConnectManipulationProcessor(nullptr, &ip));
        EXPECT_TRUE(sink.ConnectManipulationProcessor(&mp, &ip));
        EXPECT_FALSE(sink.ConnectManipulationProcessor(&mp, &ip));
        EXPECT_FALSE(sink.ConnectInertiaProcessor(&ip));
        EXPECT_FALSE(sink.IsInertiaSink());
        CManipulationEventSink inertia;
        EXPECT_FALSE(inertia.ConnectInertiaProcessor(nullptr));
        EXPECT_TRUE(inertia.ConnectInertiaProcessor(&ip));
        EXPECT_TRUE(inertia.IsInertiaSink());
        // Each processor holds one listener while the sinks live; leaving the scope destroys both
        // sinks, and the counts drop to zero.
        EXPECT_EQ(mp.ListenerCount(), 1u);
        EXPECT_EQ(ip.ListenerCount(), 1u);
    }
    EXPECT_EQ(mp.ListenerCount(), 0u);
    EXPECT_EQ(ip.ListenerCount(), 0u);
    // Without a window the completion starts nothing.
    CManipulationEventSink sink;
    // This sink is connected but has no SetWindow, so completing the lift below starts nothing.
    sink.ConnectManipulationProcessor(&mp, &ip);
    mp.ProcessDownWithTime(1, 0, 0, 0);
    mp.ProcessUpWithTime(1, 100, 0, 10);
    EXPECT_FALSE(ip.Running());
}

// Values truncate toward zero and clamp to the int range: 2147483646.9 gives 2147483646,
// 2147483647.5 or more (or +infinity) gives INT_MAX, -2147483648.5 or less (or -infinity) gives
// INT_MIN, and NaN gives 0.
TEST(TouchDeltas, TruncateTowardZeroWithinTheIntRange) {
    const struct {
        double value;
        int expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {2147483646.9, 2147483646},
        {2147483647.5, INT_MAX},
        {3e9, INT_MAX},
        {-2147483648.5, INT_MIN},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::TruncateDeltaToInt(c.value), c.expected) << c.value;
    }
}

}  // namespace
