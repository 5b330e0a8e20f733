// The chain of the Floating point unit test, timing and score.
//
// Built with -fno-builtin-sqrt (see CMakeLists.txt): every library function
// of a pass, the square root included, is a real call of the platform's
// mathematics library (system_math.h: msvcrt.dll on Windows).
#include "floating_point_unit.h"

#include <cmath>

#include "kernel_probe.h"
#include "kernel_score.h"
#include "milli_clock.h"
#include "optimization_barrier.h"
#include "system_math.h"

namespace korvanti {
namespace fpu {

uint32_t randomState = 1;
State lastState;

int32_t NextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFFu);
}

}  // namespace fpu

uint32_t RunFloatingPointUnit(int32_t passes) {
    double X = -550.0;
    double W = 911.0;
    double Z = 328.0;
    double Y = 0.0;
    double V = 0.0;

    // Fenced so that no optimisation (link-time included) can drop or fold a
    // pass: the loop does not know the start values, and the discarded
    // results and the state after the loop are read, as far as the compiler
    // knows.
    OpaqueValues(X, W, Z);
    const MilliClock begin = ReadMilliClock();
    for (int32_t pass = 0; pass < passes; ++pass) {
        KeepValue(system_math::J0(X));                                        // 1 (discarded)
        Y = system_math::J1(X);                                               // 2
        const int32_t n = fpu::BesselOrder(Z);                                // 3
        Z = system_math::Jn(n, X);                                            // 4
        KORVANTI_PROBE(probes::fpuPasses.push_back({n, Z, 0, 0, 0, 0, 0, 0}));
        KeepValue(trunc32(system_math::Sin(W)));                              // 5 (discarded)
        int exponent = 0;
        const double m = system_math::Frexp(Z, &exponent);                    // 6
        X = system_math::Log10(std::fabs(m));                                 // 7
        Y = fpu::RotatedLeftByOne(Y);                                         // 8
        W = (Y > m) ? Y : m;                                                  // 9
        Z = system_math::Pow(system_math::Sqrt(std::fabs(W)), X);             // 10
        V = (std::fabs(X) >= std::fabs(Z)) ? std::fabs(Z) : std::fabs(X);     // 11
        KORVANTI_PROBE((probes::fpuPasses.back().m = m, probes::fpuPasses.back().w = W,
                        probes::fpuPasses.back().power = Z, probes::fpuPasses.back().v = V,
                        probes::fpuPasses.back().xBeforeRandom = X));
        Z = system_math::Tan(std::fabs(system_math::Tanh(V)));                // 12
        X = static_cast<double>(fpu::NextRandom());                           // 13
        KORVANTI_PROBE(probes::fpuPasses.back().x = X);
    }
    const MilliClock end = ReadMilliClock();

    KeepValues(X, W, Z, Y, V);
    fpu::lastState = {X, W, Z, Y, V};
    return IntegerRateScore(WrapMul32(fpu::kWorkPerLoop, passes), ElapsedMs(begin, end));
}

}  // namespace korvanti
