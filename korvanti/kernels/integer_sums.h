// Integer sums: a running 32-bit sum of a counter. A throwaway eighth test.
#pragma once
#include <cstdint>

namespace korvanti {

// Runs `passes` passes of the sum between two clock stamps and returns the
// credited additions (8 per pass) per millisecond; 0 when no time could be
// measured.
uint32_t RunIntegerSums(int32_t passes);

namespace sums {
// The additions a pass credits in the score's 32-bit arithmetic.
constexpr int32_t kWorkPerLoop = 8;
}  // namespace sums
}  // namespace korvanti
