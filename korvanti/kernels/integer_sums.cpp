/*
 * Times eight XOR-and-add steps per pass on one wrapping 32-bit sum, then scores the credited
 * additions per millisecond.
 */
#include "integer_sums.h"

#include "kernel_score.h"
#include "milli_clock.h"
#include "optimization_barrier.h"

namespace korvanti {

uint32_t RunIntegerSums(int32_t passes) {
    uint32_t sum = 0;
    OpaqueValue(sum);
    const MilliClock begin = ReadMilliClock();
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (uint32_t i = 0; i < 8; ++i) {
            sum += static_cast<uint32_t>(pass) ^ i;
            // Each addition passes the barrier on its own, so the loop cannot be folded into a
            // closed formula.
            OpaqueValue(sum);
        }
    }
    const MilliClock end = ReadMilliClock();
    KeepValues(sum);
    return IntegerRateScore(WrapMul32(sums::kWorkPerLoop, passes), ElapsedMs(begin, end));
}

}  // namespace korvanti
