// The statistics against samples of a known distribution, shaped like the
// measurements of a shared machine: 2 % normal noise around the score, and
// one measurement in ten taking 30 % longer. With a fixed seed the figures
// are the same on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "statistics.h"

namespace korvanti::statistics {
namespace {

constexpr double kScore = 1000.0;
constexpr double kNoise = 0.02;
constexpr double kSlowTime = 1.3;
constexpr int kPairs = 10000;
// The distribution's median m: the slow measurements all lie below it, so
// 0.1 + 0.9 P(N(1000, 20) <= m) = 1/2, m = 1000 + 20 z with Phi(z) = 4/9.
constexpr double kTrueMedian = 997.2057940223627;

class Machine {
public:
    explicit Machine(std::uint64_t seed) : random_(seed) {}

    // A uniform draw in (0, 1), never 0: the 53 high bits of a draw.
    double Uniform() { return (static_cast<double>(random_.Next() >> 11) + 0.5) / 9007199254740992.0; }

    // A standard normal draw (Box and Muller), one of each pair used.
    double Normal() {
        constexpr double kTwoPi = 6.283185307179586;
        return std::sqrt(-2.0 * std::log(Uniform())) * std::cos(kTwoPi * Uniform());
    }

    // One measurement of a machine whose typical score is `score`.
    double Measure(double score) {
        const double noisy = score * (1.0 + kNoise * Normal());
        return random_.Below(10) == 0 ? noisy / kSlowTime : noisy;
    }

    std::vector<double> Sample(int n, double score) {
        std::vector<double> values(static_cast<std::size_t>(n));
        for (double& v : values) {
            v = Measure(score);
        }
        return values;
    }

private:
    Random random_;
};

struct Tally {
    int said = 0;      // verdicts "faster" or "slower"
    int faster = 0;    // verdicts "faster"
    int ratioIn = 0;   // ratio intervals that hold the true ratio
    int medianIn = 0;  // median intervals (both samples) that hold the true median
    double medianCoverage = 0.0;
};

// kPairs pairs of n measurements each, the second machine `factor` times as
// fast as the first.
Tally Simulate(std::uint64_t seed, int n, double factor) {
    Machine machine(seed);
    Tally tally;
    for (int i = 0; i < kPairs; ++i) {
        const std::vector<double> baseline = machine.Sample(n, kScore);
        const std::vector<double> other = machine.Sample(n, kScore * factor);
        const Difference difference = Compare(baseline, other);
        tally.said += difference.verdict == Verdict::Faster || difference.verdict == Verdict::Slower;
        tally.faster += difference.verdict == Verdict::Faster;
        tally.ratioIn += difference.ratio.low <= factor && factor <= difference.ratio.high;
        const MedianInterval base = IntervalOfMedian(baseline);
        const MedianInterval scaled = IntervalOfMedian(other);
        tally.medianIn += base.low <= kTrueMedian && kTrueMedian <= base.high;
        tally.medianIn += scaled.low <= kTrueMedian * factor && kTrueMedian * factor <= scaled.high;
        tally.medianCoverage = base.coverage;
    }
    return tally;
}

double Share(int count, int of) {
    return static_cast<double>(count) / of;
}

// One distribution on both sides: a difference is said for at most 5.5 % of
// the pairs, and each interval holds the truth at least as often as it
// claims, less half a point.
void ExpectHonestWithoutDifference(int n) {
    const Tally tally = Simulate(0x5eed0000 + static_cast<std::uint64_t>(n), n, 1.0);
    const double said = Share(tally.said, kPairs);
    const double ratioCoverage = Share(tally.ratioIn, kPairs);
    const double medianCoverage = Share(tally.medianIn, 2 * kPairs);
    std::printf(
        "%d a side, one machine: a difference said for %.2f %%; the ratio's interval held 1 in %.2f %%; the "
        "median's interval held the median in %.2f %% (stated %.2f %%)\n",
        n, 100 * said, 100 * ratioCoverage, 100 * medianCoverage, 100 * tally.medianCoverage);
    EXPECT_LE(said, 0.055);
    EXPECT_GE(ratioCoverage, kConfidence - 0.005);
    EXPECT_GE(medianCoverage, tally.medianCoverage - 0.005);
}

TEST(StatisticsSimulationTest, SameMachineFiveMeasurementsASide) {
    ExpectHonestWithoutDifference(5);
}

TEST(StatisticsSimulationTest, SameMachineTenMeasurementsASide) {
    ExpectHonestWithoutDifference(10);
}

// The second machine 5 % faster: the verdict finds it in `least` of the
// pairs, never calls it slower, and the ratio's interval holds 1.05 as often
// as it claims.
void ExpectFoundFivePercent(int n, double least) {
    const Tally tally = Simulate(0xfa570000 + static_cast<std::uint64_t>(n), n, 1.05);
    const double found = Share(tally.faster, kPairs);
    const double ratioCoverage = Share(tally.ratioIn, kPairs);
    std::printf(
        "%d a side, 5 %% faster: found faster in %.2f %%, slower in %.2f %%; the ratio's interval held 1.05 "
        "in %.2f %%\n",
        n, 100 * found, 100 * Share(tally.said - tally.faster, kPairs), 100 * ratioCoverage);
    EXPECT_GE(found, least);
    EXPECT_EQ(tally.said, tally.faster);
    EXPECT_GE(ratioCoverage, kConfidence - 0.005);
}

// At five a side no rank test can find it in 80 % of the pairs: a faster
// sample with one slow measurement (1 - 0.9^5 = 41 % of them) has it below
// all five of the other side's, U is at least 5, and p at least 2 * 19/252 =
// 0.15. What is left, 59 %, is the most any verdict from ranks can reach; the
// verdict finds about 51 %.
TEST(StatisticsSimulationTest, FivePercentFasterAtFiveASide) {
    ExpectFoundFivePercent(5, 0.50);
}

// Ten a side find it in 80 % of the pairs and more.
TEST(StatisticsSimulationTest, FivePercentFasterAtTenASide) {
    ExpectFoundFivePercent(10, 0.80);
}

}  // namespace
}  // namespace korvanti::statistics
