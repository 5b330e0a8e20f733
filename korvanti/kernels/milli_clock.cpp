/*
 * Reads stamps from a test-installed clock source or the system clock, and turns pairs of stamps
 * into wrapping millisecond differences and rate scores.
 */
#include "milli_clock.h"

namespace korvanti {

namespace {
MilliClockSource clockSource = nullptr;
}

MilliClock ReadMilliClock() {
    return clockSource ? clockSource() : ReadSystemMilliClock();
}

MilliClockSource SetMilliClockSource(MilliClockSource source) {
    MilliClockSource previous = clockSource;
    clockSource = source;
    return previous;
}

int32_t ElapsedMs(const MilliClock& start, const MilliClock& end) {
    // Unsigned arithmetic wraps where the signed 32-bit original would.
    uint32_t s = static_cast<uint32_t>(end.seconds) - static_cast<uint32_t>(start.seconds);
    // Example: from 10 s 900 ms to 11 s 100 ms gives 1 * 1000 + 100 - 900 = 200 ms.
    uint32_t ms = s * 1000u + end.milliseconds - start.milliseconds;
    return static_cast<int32_t>(ms);
}

uint32_t RateScore(double amount, int32_t ms) {
    if (ms <= 0) {
        return 0;
    }
    return static_cast<uint32_t>(trunc32(amount / ms));
}

}  // namespace korvanti
