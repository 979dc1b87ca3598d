// The millisecond stopwatch of the view (animation pacing, key presets) and the one clock of
// the process that every stopwatch reads. The clock is a steady millisecond count; tests
// replace its source to step time by hand.
#pragma once

#include <cstdint>
#include <functional>

namespace VGLib::Timer {

// The process clock. Milliseconds wrap at 2^32; every difference is taken in 32 bits, so a
// wrap does not disturb elapsed times.
class TimeGetTimeTimer {
public:
    using Source = std::function<uint32_t()>;

    static TimeGetTimeTimer& Instance();
    uint32_t Now() const;
    // Replaces the time source; an empty function restores the steady clock.
    void SetSource(Source source);

private:
    TimeGetTimeTimer() = default;
    Source m_source;
};

// Milliseconds now on the process clock.
inline uint32_t NowMs() {
    return TimeGetTimeTimer::Instance().Now();
}

class Timer {
public:
    Timer() { Start(); }
    virtual ~Timer() = default;
    // Restarts the stopwatch; returns the start time.
    virtual uint32_t Start();
    // Milliseconds since the last start.
    virtual uint32_t Elapsed() const;

private:
    uint32_t m_start = 0;
};

}  // namespace VGLib::Timer
