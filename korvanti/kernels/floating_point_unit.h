// Floating point unit: a fixed chain of mathematics library calls (Bessel
// functions, power, hyperbolic tangent, mantissa, logarithm, square root,
// sine, tangent) fed by a pseudo-random number at the end of each pass. The
// test behind "Floating point unit".
#pragma once
#include <cstdint>

#include "milli_clock.h"

namespace korvanti {

// Runs `passes` passes of the chain between two clock stamps and returns the
// credited operations (44 per pass) per millisecond, in signed 32-bit integer
// arithmetic; 0 when no time could be measured.
uint32_t RunFloatingPointUnit(int32_t passes);

namespace fpu {
// The operations a pass credits in the score's 32-bit arithmetic.
constexpr int32_t kWorkPerLoop = 44;

// The pseudo-random generator's state: 1 at program start, shared by all
// calls and never reseeded.
extern uint32_t randomState;
// Advances the generator and returns its next value, 0 to 32,767.
int32_t NextRandom();

// Step 3 of a pass: the order of the third Bessel function, |trunc32(z)| + 1
// in 32-bit arithmetic (wrapping).
inline int32_t BesselOrder(double z) {
    const uint32_t truncated = static_cast<uint32_t>(trunc32(z));
    const uint32_t magnitude = (truncated & 0x80000000u) ? 0u - truncated : truncated;
    return static_cast<int32_t>(magnitude + 1u);
}

// Step 8 of a pass: the low 32 bits of trunc32(y) rotated left by one bit,
// read as an unsigned 32-bit integer and converted to double.
inline double RotatedLeftByOne(double y) {
    const uint32_t bits = static_cast<uint32_t>(trunc32(y));
    return static_cast<double>((bits << 1) | (bits >> 31));
}

// The chain's state at the end of the latest call, stored after the timed
// loop.
struct State {
    double X, W, Z, Y, V;
};
extern State lastState;

}  // namespace fpu
}  // namespace korvanti
