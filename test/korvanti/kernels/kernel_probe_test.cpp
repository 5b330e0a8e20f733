// Step-by-step checks of the kernels in their probe build (kernel_probe.h):
// iteration counts, call counts and the intermediate values of a pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "eight_queens.h"
#include "fake_clock.h"
#include "floating_point_unit.h"
#include "kernel_probe.h"
#include "number_crunching.h"
#include "whetstone.h"
#include "whetstone_reference.h"

namespace {
// What the published Whetstone program prints per module, in order.
std::vector<korvanti::probes::WhetstoneModuleResult> referenceResults;
}  // namespace

extern "C" void POUT(int, int J, int K, double X1, double X2, double X3, double X4) {
    referenceResults.push_back({J, K, {X1, X2, X3, X4}});
}

namespace korvanti {
namespace {

using testing::FakeClock;

TEST(WhetstoneProbe, EachModuleRunsItsCountPerUnit) {
    FakeClock clock;
    // Iterations per loop unit, by module number (modules 1, 5 and 10: none).
    const int64_t perUnit[12] = {0, 0, 12, 14, 345, 0, 210, 32, 899, 616, 0, 93};
    for (int32_t loops : {0, 1, 3}) {
        probes::Reset();
        RunWhetstone(loops);
        for (int module = 1; module <= 11; ++module) {
            EXPECT_EQ(probes::whetstone.module[module], perUnit[module] * loops)
                << "module " << module << ", loops " << loops;
        }
        EXPECT_EQ(probes::whetstone.paBody, 84 * loops) << "loops " << loops;  // 14 calls of 6 rounds
    }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// How far apart two doubles of the same sign are, in units of the last place.
uint64_t UlpsApart(double a, double b) {
    int64_t x = 0;
    int64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? static_cast<uint64_t>(x - y) : static_cast<uint64_t>(y - x);
}

// On Windows the kernel calls msvcrt.dll's functions, while the published
// program here is compiled against the toolchain's own static ones: the
// results of modules 7 (sin, cos, atan) and 11 (exp, log) may differ there in
// their last bits, and module 7 feeds each result into its next round, so the
// difference grows with the loops (2 to 3 units seen under wine64, 31 after
// three loops under wine32). Every other value, and every value on Linux,
// matches bit for bit.
constexpr uint64_t kWindowsLibraryUlps = 64;
bool LibraryValueOnWindows(int module) {
#if defined(_WIN32)
    return module == 7 || module == 11;
#else
    (void)module;
    return false;
#endif
}

// Each module's results right after its loop match the published program's,
// bit for bit: same statements, same order of evaluation, same library.
TEST(WhetstoneProbe, EveryModuleEndsAsInThePublishedProgram) {
    FakeClock clock;
    const int modules[10] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    for (int32_t loops : {1, 3}) {
        referenceResults.clear();
        ReferenceWhetstone(loops);
        ASSERT_EQ(referenceResults.size(), 10u);
        probes::Reset();
        RunWhetstone(loops);
        for (int i = 0; i < 10; ++i) {
            const int module = modules[i];
            const probes::WhetstoneModuleResult& got = probes::whetstoneResults[module];
            const probes::WhetstoneModuleResult& want = referenceResults[i];
            // The published PA counts its rounds in the global J; here PA
            // keeps its counter to itself, so J after module 3 differs.
            if (module != 3) {
                EXPECT_EQ(got.j, want.j) << "module " << module << ", loops " << loops;
                EXPECT_EQ(got.k, want.k) << "module " << module << ", loops " << loops;
            }
            for (int v = 0; v < 4; ++v) {
                if (LibraryValueOnWindows(module)) {
                    EXPECT_LE(UlpsApart(got.v[v], want.v[v]), kWindowsLibraryUlps)
                        << "module " << module << ", value " << v + 1 << ", loops " << loops << ": " << got.v[v]
                        << " against " << want.v[v];
                    continue;
                }
                EXPECT_TRUE(SameBits(got.v[v], want.v[v]))
                    << "module " << module << ", value " << v + 1 << ", loops " << loops << ": " << got.v[v]
                    << " against " << want.v[v];
            }
        }
    }
}

TEST(EightQueensProbe, OnePassSearchesTheWholeTree) {
    FakeClock clock;
    for (int32_t passes : {1, 2}) {
        probes::Reset();
        RunEightQueens(passes);
        EXPECT_EQ(probes::queens.placeQueenCalls, 1965 * passes);
        EXPECT_EQ(probes::queens.completePlacements, 92 * passes);
        const int32_t lastPlacement[9] = {0, 8, 4, 1, 3, 6, 2, 7, 5};
        for (int column = 1; column <= 8; ++column) {
            EXPECT_EQ(probes::queens.lastPlacement[column], lastPlacement[column]) << "column " << column;
        }
    }
}

TEST(NumberCrunchingProbe, IntermediatesOfTheFirstAndThirdPass) {
    FakeClock clock;
    probes::Reset();
    RunNumberCrunching(1);
    const probes::CrunchTrace& t = probes::crunch;
    EXPECT_EQ(t.x1, 551);
    EXPECT_EQ(t.x2, 911);
    EXPECT_EQ(t.r1, 360);
    EXPECT_EQ(t.q1, 11);
    EXPECT_EQ(t.kAfterStep7, 500);
    EXPECT_EQ(t.x3, 1);
    EXPECT_EQ(t.x4, 11);
    EXPECT_EQ(t.r2, 0);
    EXPECT_EQ(t.t, -248);
    EXPECT_EQ(t.r3, 112);
    EXPECT_EQ(t.q4, 3);
    EXPECT_EQ(t.a2, 0);
    EXPECT_EQ(t.t5, 30063000);
    EXPECT_EQ(t.q6, 30063000);
    EXPECT_EQ(t.q7, 1);
    EXPECT_EQ(t.p, 0);
    EXPECT_EQ(t.t8, 0);

    // Pass 3 converts d2 = -1,803,780,000,000.0: trunc32 wraps, it does not
    // clamp.
    RunNumberCrunching(3);
    EXPECT_EQ(probes::crunch.x2, 106264320);
}

TEST(FloatingPointUnitProbe, ChainOfEveryPass) {
    FakeClock clock;
    probes::Reset();
    fpu::randomState = 1;
    RunFloatingPointUnit(40);
    ASSERT_EQ(probes::fpuPasses.size(), 40u);

    // The first pass asks for Jn of order 329 (|328| + 1); from the second
    // on, Z lies in [0, tan 1] and the order is 1 or 2.
    EXPECT_EQ(probes::fpuPasses[0].order, 329);
    uint32_t state = 1;
    int negativeJn = 0;
    for (size_t i = 0; i < probes::fpuPasses.size(); ++i) {
        const probes::FpuPassTrace& pass = probes::fpuPasses[i];
        if (i > 0) {
            EXPECT_TRUE(pass.order == 1 || pass.order == 2) << "pass " << i + 1 << ": order " << pass.order;
        }
        state = state * 214013u + 2531011u;
        EXPECT_EQ(pass.x, static_cast<double>((state >> 16) & 0x7FFF)) << "pass " << i + 1;
        int exponent = 0;
        EXPECT_EQ(pass.m, std::frexp(pass.jn, &exponent)) << "pass " << i + 1;
        if (pass.jn < 0.0) {
            // W falls to Y = 0.0, the power is 0 to a negative exponent, and
            // V takes |X|; the pass still ends with the next random number.
            ++negativeJn;
            EXPECT_EQ(pass.w, 0.0) << "pass " << i + 1;
            EXPECT_EQ(pass.power, HUGE_VAL) << "pass " << i + 1;
            EXPECT_EQ(pass.v, std::fabs(pass.xBeforeRandom)) << "pass " << i + 1;
        } else if (pass.jn > 0.0) {
            EXPECT_EQ(pass.w, pass.m) << "pass " << i + 1;
            EXPECT_LT(pass.xBeforeRandom, 0.0) << "pass " << i + 1;  // log10 of [0.5, 1)
        }
    }
    EXPECT_GT(negativeJn, 0);
    EXPECT_EQ(fpu::randomState, state);
}

}  // namespace
}  // namespace korvanti
