#include "statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace korvanti::statistics {
namespace {

// The coverage of the order statistics of ranks l and n + 1 - l is
// sum_{k=l}^{n-l} C(n, k) / 2^n: the figures below are those fractions.
TEST(MedianIntervalRanksTest, NarrowestSymmetricPairReachingNinetyFivePercent) {
    struct Case {
        int n;
        int lower;
        int upper;
        double coverage;
        bool reaches;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0, false},
        {1, 1, 1, 0.0, false},
        {2, 1, 2, 1.0 / 2, false},
        {4, 1, 4, 7.0 / 8, false},
        {5, 1, 5, 15.0 / 16, false},  // 93.75 %: the best five measurements can give
        {6, 1, 6, 31.0 / 32, true},
        {8, 1, 8, 127.0 / 128, true},
        {9, 2, 8, 123.0 / 128, true},
        {10, 2, 9, 501.0 / 512, true},
        {11, 2, 10, 253.0 / 256, true},
        {20, 6, 15, 125647.0 / 131072, true},
        {100, 40, 61, 0.9647997997822951, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const MedianRanks ranks = MedianIntervalRanks(c.n);
        EXPECT_EQ(ranks.lower, c.lower);
        EXPECT_EQ(ranks.upper, c.upper);
        EXPECT_NEAR(ranks.coverage, c.coverage, 1e-14);
        EXPECT_EQ(ranks.reachesTarget, c.reaches);
    }
}

TEST(MedianIntervalRanksTest, OtherTargetsAndLargeCounts) {
    // At 75 % ten measurements need only ranks 3 and 8: 912/1024, where 4
    // and 7 give 672/1024.
    const MedianRanks seventyFive = MedianIntervalRanks(10, 0.75);
    EXPECT_EQ(seventyFive.lower, 3);
    EXPECT_EQ(seventyFive.upper, 8);
    EXPECT_NEAR(seventyFive.coverage, 912.0 / 1024, 1e-14);
    EXPECT_FALSE(MedianIntervalRanks(10, 0.999).reachesTarget);
    // Far more measurements than 2^n or C(n, k) could hold: the normal
    // approximation's ranks, n/2 -+ 1.96 sqrt(n)/2, give 4902 and 5099.
    const MedianRanks many = MedianIntervalRanks(10000);
    EXPECT_TRUE(many.reachesTarget);
    EXPECT_EQ(many.lower + many.upper, 10001);
    EXPECT_NEAR(many.lower, 4902, 1);
    EXPECT_GE(many.coverage, 0.95);
    EXPECT_LT(many.coverage, 0.955);
}

TEST(IntervalOfMedianTest, TakesTheRanksOrderStatisticsOfUnsortedValues) {
    const MedianInterval six = IntervalOfMedian({106, 101, 104, 103, 102, 105});
    EXPECT_DOUBLE_EQ(six.median, 103.5);
    EXPECT_DOUBLE_EQ(six.low, 101);
    EXPECT_DOUBLE_EQ(six.high, 106);
    EXPECT_TRUE(six.reachesTarget);

    const MedianInterval ten = IntervalOfMedian({10, 1, 9, 2, 8, 3, 7, 4, 6, 5});
    EXPECT_DOUBLE_EQ(ten.median, 5.5);
    EXPECT_DOUBLE_EQ(ten.low, 2);
    EXPECT_DOUBLE_EQ(ten.high, 9);
    EXPECT_NEAR(ten.coverage, 501.0 / 512, 1e-14);

    const MedianInterval five = IntervalOfMedian({7, 3, 5, 9, 1});
    EXPECT_DOUBLE_EQ(five.median, 5);
    EXPECT_DOUBLE_EQ(five.low, 1);
    EXPECT_DOUBLE_EQ(five.high, 9);
    EXPECT_DOUBLE_EQ(five.coverage, 0.9375);
    EXPECT_FALSE(five.reachesTarget);

    const MedianInterval none = IntervalOfMedian({});
    EXPECT_EQ(none.median, 0.0);
    EXPECT_EQ(none.coverage, 0.0);
}

TEST(IntervalOfMedianTest, ANotANumberSortsLastInsteadOfBreakingTheOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const MedianInterval interval = IntervalOfMedian({5, nan, 1, 4, 2, 3, 6});
    EXPECT_DOUBLE_EQ(interval.median, 4);
    EXPECT_DOUBLE_EQ(interval.low, 1);
    EXPECT_TRUE(std::isnan(interval.high));
}

// Two samples without ties whose first has exactly `u` pairs in which it is
// the higher: the second is 1..m, each value of the first beats as many of
// them as are left to give, offset a little so that no two values are equal.
void SamplesWithU(int n, int m, int u, std::vector<double>& first, std::vector<double>& second) {
    first.clear();
    second.clear();
    for (int j = 1; j <= m; ++j) {
        second.push_back(j);
    }
    int left = u;
    for (int i = 0; i < n; ++i) {
        const int beaten = left < m ? left : m;
        left -= beaten;
        first.push_back(beaten + 0.5 + 0.01 * i);
    }
}

// The critical values of U at two-sided 0.05 from the published tables: U at
// the critical value is significant, one more is not.
TEST(MannWhitneyTest, ExactPAgreesWithTheTablesCriticalValues) {
    struct Case {
        int n;
        int m;
        int critical;
        double pAtCritical;
        double pAbove;
    };
    const Case cases[] = {
        {4, 4, 0, 2.0 / 70, 4.0 / 70},
        {3, 5, 0, 2.0 / 56, 4.0 / 56},
        {5, 5, 2, 8.0 / 252, 14.0 / 252},
        {6, 6, 5, 0.04112554112554113, 0.06493506493506493},
        {7, 7, 8, 0.03787878787878788, 0.05303030303030303},
        {8, 8, 13, 0.049883449883449886, 0.06495726495726496},
        {5, 8, 6, 0.045066045066045064, 0.06526806526806526},
        {10, 10, 23, 0.04325705254497824, 0.05242590227110351},
    };
    std::vector<double> first;
    std::vector<double> second;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " and " << c.m);
        SamplesWithU(c.n, c.m, c.critical, first, second);
        const RankTest atCritical = MannWhitney(first, second);
        EXPECT_TRUE(atCritical.exact);
        EXPECT_DOUBLE_EQ(atCritical.u, c.critical);
        EXPECT_NEAR(atCritical.p, c.pAtCritical, 1e-15);
        EXPECT_LT(atCritical.p, kSignificance);
        // The same outcome seen from the other side: U is n m - U, p the same.
        const RankTest swapped = MannWhitney(second, first);
        EXPECT_DOUBLE_EQ(swapped.u, c.n * c.m - c.critical);
        EXPECT_NEAR(swapped.p, c.pAtCritical, 1e-15);

        SamplesWithU(c.n, c.m, c.critical + 1, first, second);
        const RankTest above = MannWhitney(first, second);
        EXPECT_NEAR(above.p, c.pAbove, 1e-15);
        EXPECT_GE(above.p, kSignificance);
    }
}

TEST(MannWhitneyTest, CentralOutcomeHasPOne) {
    std::vector<double> first;
    std::vector<double> second;
    SamplesWithU(5, 5, 12, first, second);  // U = 12 and 13 are the two middle outcomes of 0..25
    EXPECT_DOUBLE_EQ(MannWhitney(first, second).p, 1.0);
}

// Ties, or samples too large for the exact distribution: the normal
// approximation, z = (|U - nm/2| - 1/2) / sigma with sigma^2 =
// nm/12 ((N + 1) - sum(t^3 - t) / (N (N - 1))), p = erfc(z / sqrt 2).
TEST(MannWhitneyTest, NormalApproximationCorrectsForTiesAndContinuity) {
    struct Case {
        std::vector<double> first;
        std::vector<double> second;
        double u;
        double p;
    };
    const Case cases[] = {
        {{1, 2, 2, 3, 3, 3, 4, 5}, {3, 4, 4, 5, 5, 6, 7, 8}, 7.5, 0.010573939594238455},
        {{10, 12, 12, 14, 15, 15, 15, 18, 20, 21}, {14, 16, 17, 17, 19, 22, 22, 23, 25}, 17.5, 0.026944772701110405},
    };
    for (const Case& c : cases) {
        const RankTest test = MannWhitney(c.first, c.second);
        EXPECT_FALSE(test.exact);
        EXPECT_DOUBLE_EQ(test.u, c.u);
        EXPECT_NEAR(test.p, c.p, 1e-12);
    }
    // 31 against 31 without ties is past the exact distribution's limit.
    std::vector<double> first;
    std::vector<double> second;
    SamplesWithU(31, 31, 300, first, second);
    const RankTest large = MannWhitney(first, second);
    EXPECT_FALSE(large.exact);
    const double sigma = std::sqrt(31.0 * 31 * 63 / 12);
    EXPECT_NEAR(large.p, std::erfc((480.5 - 300 - 0.5) / sigma / std::sqrt(2.0)), 1e-12);
    // Far in the tail the continued fraction takes over from the series.
    SamplesWithU(31, 31, 100, first, second);
    EXPECT_NEAR(MannWhitney(first, second).p / std::erfc((480.5 - 100 - 0.5) / sigma / std::sqrt(2.0)), 1.0, 1e-10);
}

TEST(MannWhitneyTest, NothingToTellApart) {
    EXPECT_DOUBLE_EQ(MannWhitney({5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5}).p, 1.0);
    EXPECT_DOUBLE_EQ(MannWhitney({}, {1, 2, 3}).p, 1.0);
    EXPECT_DOUBLE_EQ(MannWhitney({1, 2, 3}, {}).p, 1.0);
}

TEST(SmallestPossiblePTest, TwoOverTheNumberOfOrderings) {
    struct Case {
        int n;
        int m;
        double p;
    };
    const Case cases[] = {
        {4, 4, 2.0 / 70},  {3, 3, 0.1}, {3, 4, 2.0 / 35}, {3, 10, 2.0 / 286},
        {5, 5, 2.0 / 252}, {1, 1, 1.0}, {0, 5, 1.0},      {10, 10, 2.0 / 184756},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(SmallestPossibleP(c.n, c.m), c.p) << c.n << " and " << c.m;
    }
}

// SplitMix64's published first outputs for the seed 1234567, and the draws
// below a bound that the same rule gives (the high half of draw * bound,
// draws whose low half is below 2^64 mod bound thrown away).
TEST(RandomTest, RepeatsAFixedSequence) {
    Random random(1234567);
    const std::uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                                      4593380528125082431ULL, 16408922859458223821ULL};
    for (std::uint64_t value : expected) {
        EXPECT_EQ(random.Next(), value);
    }
    Random small(42);
    std::vector<std::size_t> draws;
    for (int i = 0; i < 12; ++i) {
        draws.push_back(small.Below(10));
    }
    EXPECT_EQ(draws, (std::vector<std::size_t>{7, 1, 2, 3, 0, 8, 2, 8, 3, 6, 2, 4}));
    EXPECT_EQ(small.Below(1), 0u);
}

TEST(RandomTest, BelowRejectsTheDrawsThatWouldBiasALargeBound) {
    if (sizeof(std::size_t) < 8) {
        // No bound above 2^32 here: the largest there is stays below itself.
        // (Not GTEST_SKIP: in the 32-bit build under wine32 the program
        // crashed right after a skipped case.)
        Random random(42);
        for (int i = 0; i < 100; ++i) {
            EXPECT_LT(random.Below(SIZE_MAX), SIZE_MAX);
        }
        return;
    }
    // For 2^63 + 1 the draws whose low half lies below 2^63 - 1, about
    // half of them, are thrown away: four of the first eight of seed 42.
    Random random(42);
    const std::uint64_t bound = (1ULL << 63) + 1;
    const std::uint64_t expected[] = {1474913046063446145ULL, 8007990562831494531ULL, 2014432356388812462ULL,
                                      7384525663493887954ULL, 3135310438806241002ULL};
    for (std::uint64_t value : expected) {
        EXPECT_EQ(random.Below(static_cast<std::size_t>(bound)), value);
    }
}

TEST(BootstrapIntervalTest, PercentilesInterpolateBetweenOrderStatistics) {
    // The statistic counts its calls: the 2000 values 0..1999, whose 2.5 and
    // 97.5 percentiles lie at 0.025 * 1999 and 0.975 * 1999.
    int calls = 0;
    const Interval counted = BootstrapInterval([&](Random&) { return static_cast<double>(calls++); });
    EXPECT_EQ(calls, kBootstrapResamples);
    EXPECT_NEAR(counted.low, 49.975, 1e-9);
    EXPECT_NEAR(counted.high, 1949.025, 1e-9);

    // Uniform draws of 0..999: near 25 and 974, and the same on every call.
    const auto uniform = [](Random& random) { return static_cast<double>(random.Below(1000)); };
    const Interval first = BootstrapInterval(uniform);
    EXPECT_NEAR(first.low, 25, 10);
    EXPECT_NEAR(first.high, 974, 10);
    const Interval again = BootstrapInterval(uniform);
    EXPECT_EQ(again.low, first.low);
    EXPECT_EQ(again.high, first.high);
    const Interval otherSeed = BootstrapInterval(uniform, kBootstrapResamples, 7);
    EXPECT_TRUE(otherSeed.low != first.low || otherSeed.high != first.high);
    const Interval none = BootstrapInterval(uniform, 0);
    EXPECT_EQ(none.low, 0.0);
    EXPECT_EQ(none.high, 0.0);
}

TEST(RatioOfMediansTest, RatioAndAnIntervalAroundIt) {
    const Ratio constant = RatioOfMedians({200, 200, 200, 200}, {210, 210, 210});
    EXPECT_DOUBLE_EQ(constant.ratio, 1.05);
    EXPECT_DOUBLE_EQ(constant.low, 1.05);
    EXPECT_DOUBLE_EQ(constant.high, 1.05);

    const Ratio spread = RatioOfMedians({98, 100, 102, 99, 101}, {103, 105, 107, 104, 106});
    EXPECT_DOUBLE_EQ(spread.ratio, 1.05);
    EXPECT_LT(spread.low, spread.ratio);
    EXPECT_GT(spread.high, spread.ratio);
    // No ratio of a resample lies beyond the extremes' ratios.
    EXPECT_GE(spread.low, 103.0 / 102);
    EXPECT_LE(spread.high, 107.0 / 98);

    const Ratio empty = RatioOfMedians({}, {1, 2});
    EXPECT_EQ(empty.ratio, 0.0);
    const Ratio zero = RatioOfMedians({0, 0, 0}, {1, 2});
    EXPECT_EQ(zero.ratio, 0.0);
}

TEST(CompareTest, VerdictFollowsTheTestAndTheDirection) {
    struct Case {
        std::vector<double> baseline;
        std::vector<double> other;
        Verdict verdict;
    };
    const Case cases[] = {
        {{100, 101, 102, 103}, {110, 111, 112, 113}, Verdict::Faster},
        {{100, 101, 102, 103}, {90, 91, 92, 93}, Verdict::Slower},
        {{100, 102, 104, 106}, {101, 103, 105, 107}, Verdict::NoDifference},
        // Three a side: even a complete separation has p = 0.1.
        {{100, 101, 102}, {110, 111, 112}, Verdict::TooFew},
        {{100}, {200, 201, 202, 203, 204, 205}, Verdict::TooFew},
        {{}, {200, 201, 202, 203, 204, 205}, Verdict::TooFew},
    };
    for (const Case& c : cases) {
        const Difference difference = Compare(c.baseline, c.other);
        EXPECT_EQ(difference.verdict, c.verdict) << VerdictText(c.verdict);
    }
    const Difference faster = Compare({100, 101, 102, 103}, {110, 111, 112, 113});
    EXPECT_NEAR(faster.ratio.ratio, 111.5 / 101.5, 1e-15);
    EXPECT_DOUBLE_EQ(faster.test.p, 2.0 / 70);
}

TEST(CompareTest, VerdictTexts) {
    EXPECT_STREQ(VerdictText(Verdict::Faster), "faster");
    EXPECT_STREQ(VerdictText(Verdict::Slower), "slower");
    EXPECT_STREQ(VerdictText(Verdict::NoDifference), "~");
    EXPECT_STREQ(VerdictText(Verdict::TooFew), "n/a: too few measurements");
}

}  // namespace
}  // namespace korvanti::statistics
