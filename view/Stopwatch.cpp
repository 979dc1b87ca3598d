/*
 * Serves the process clock from one function-local static, which reads the test source when one is
 * set and otherwise steady_clock milliseconds truncated to 32 bits. Each Timer measures against
 * that clock.
 */
#include "Stopwatch.h"

#include <chrono>

namespace VGLib::Timer {

TimeGetTimeTimer& TimeGetTimeTimer::Instance() {
    static TimeGetTimeTimer clock;
    return clock;
}

uint32_t TimeGetTimeTimer::Now() const {
    if (m_source) {
        return m_source();
    }
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void TimeGetTimeTimer::SetSource(Source source) {
    m_source = std::move(source);
}

uint32_t Timer::Start() {
    m_start = NowMs();
    return m_start;
}

uint32_t Timer::Elapsed() const {
    // The subtraction is unsigned: a start at 4294967290 and a now of 5 give 11.
    return NowMs() - m_start;
}

}  // namespace VGLib::Timer
