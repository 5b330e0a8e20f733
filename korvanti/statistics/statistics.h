// Agreed interface of korvanti/statistics (library korvanti_statistics).
// Portable C++17, no Win32, no dependency on other korvanti folders.
// Every result is the same bits on every build (own random generator, own
// mapping to ranges; no std:: distributions, whose output differs between
// standard libraries).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace korvanti::statistics {

// The confidence the intervals and the verdict aim at.
inline constexpr double kConfidence = 0.95;
// A difference is "faster"/"slower" when its two-sided p is below this.
inline constexpr double kSignificance = 0.05;

// Ranks (1-based, lower <= upper) of the order statistics that enclose the
// median of n measurements, and the probability that they do. The
// narrowest symmetric pair whose coverage is at least `target`; where no
// pair reaches it (n < 6 at 95 %), ranks 1 and n with their actual coverage
// (0.9375 at n = 5) and reachesTarget false. n = 0: all zero.
struct MedianRanks {
    int lower = 0;
    int upper = 0;
    double coverage = 0.0;
    bool reachesTarget = false;
};
MedianRanks MedianIntervalRanks(int n, double target = kConfidence);

// The interval itself for the given measurements (any order).
struct MedianInterval {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
    double coverage = 0.0;
    bool reachesTarget = false;
};
MedianInterval IntervalOfMedian(std::vector<double> values, double target = kConfidence);

// Two-sided Mann–Whitney U test of two independent samples. Exact
// distribution of U when both samples are small and hold no ties; otherwise
// the normal approximation with tie correction and continuity correction.
struct RankTest {
    double u = 0.0;  // U of the first sample
    double p = 1.0;  // two-sided
    bool exact = false;
};
RankTest MannWhitney(const std::vector<double>& first, const std::vector<double>& second);

// The smallest two-sided p that any outcome of sizes n and m can give:
// 2 / C(n + m, n). Below kSignificance only from 4 a side (4 and 4: 0.0286).
double SmallestPossibleP(int n, int m);

// A generator of our own: the same sequence on every build.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t Next();                  // 64 random bits
    std::size_t Below(std::size_t bound);  // uniform in [0, bound), bound > 0
private:
    std::uint64_t state_;
};

inline constexpr std::uint64_t kBootstrapSeed = 0x6b6f7276616e7469ULL;
inline constexpr int kBootstrapResamples = 2000;

// A percentile bootstrap interval of any statistic: `statistic` draws its
// resample from the generator it is given and returns the statistic of it.
struct Interval {
    double low = 0.0;
    double high = 0.0;
};
Interval BootstrapInterval(const std::function<double(Random&)>& statistic, int resamples = kBootstrapResamples,
                           std::uint64_t seed = kBootstrapSeed, double confidence = kConfidence);

double Median(std::vector<double> values);

// other's median over baseline's median, with a bootstrap interval that
// resamples both sets of measurements.
struct Ratio {
    double ratio = 0.0;
    double low = 0.0;
    double high = 0.0;
};
Ratio RatioOfMedians(const std::vector<double>& baseline, const std::vector<double>& other);

// The verdict on other against baseline, for a score where higher is
// better. TooFew: no outcome of these sizes could reach kSignificance.
enum class Verdict { Faster, Slower, NoDifference, TooFew };
struct Difference {
    Ratio ratio;
    RankTest test;
    Verdict verdict = Verdict::TooFew;
};
Difference Compare(const std::vector<double>& baseline, const std::vector<double>& other);

// "faster", "slower", "~", "n/a: too few measurements"
const char* VerdictText(Verdict verdict);

}  // namespace korvanti::statistics
