#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace korvanti::statistics {
namespace {

// Ascending, with any NaN after every number: a strict weak order even for
// damaged measurements, which std::sort needs.
// A function object, so that the sorts inline it.
struct Ascending {
    bool operator()(double a, double b) const {
        if (std::isnan(a)) {
            return false;
        }
        if (std::isnan(b)) {
            return true;
        }
        return a < b;
    }
};
constexpr Ascending Before{};

void SortValues(std::vector<double>& values) {
    std::sort(values.begin(), values.end(), Before);
}

double MedianOfSorted(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    if (n == 0) {
        return 0.0;
    }
    if (n % 2 == 1) {
        return sorted[n / 2];
    }
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// C(n, k) as a double. Each step's product is C(n - k + i, i) times an
// integer, so the division is exact as long as the figures stay below 2^53.
double Choose(int n, int k) {
    k = std::min(k, n - k);
    if (k < 0) {
        return 0.0;
    }
    double c = 1.0;
    for (int i = 1; i <= k; ++i) {
        c = c * (n - k + i) / i;
    }
    return c;
}

// e^y for y <= 0, from + - * / alone (no library exp, whose last bit differs
// between standard libraries): y = k ln 2 + r with |r| <= ln 2 / 2, e^r from
// its Taylor series, 2^k exactly.
double ExpOfNegative(double y) {
    if (y < -745.0) {
        return 0.0;
    }
    constexpr double kLn2High = 6.93147180369123816490e-01;  // ln 2's leading bits, k * it exact
    constexpr double kLn2Low = 1.90821492927058770002e-10;   // the rest of ln 2
    constexpr double kInverseLn2 = 1.44269504088896338700e+00;
    const double k = std::floor(y * kInverseLn2 + 0.5);
    const double r = (y - k * kLn2High) - k * kLn2Low;
    double term = 1.0;
    double sum = 1.0;
    for (int i = 1; i <= 18; ++i) {
        term = term * r / i;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// The upper tail of the standard normal distribution, P(Z > z) for z >= 0:
// a series of positive terms near 0, Laplace's continued fraction further out.
double NormalUpperTail(double z) {
    constexpr double kInverseSqrt2Pi = 0.398942280401432677940;
    const double density = kInverseSqrt2Pi * ExpOfNegative(-z * z / 2.0);
    if (z < 3.0) {
        // P(0 < Z < z) = density * (z + z^3/3 + z^5/(3*5) + ...), all terms positive.
        double term = z;
        double sum = z;
        for (int i = 1; i < 200 && term > sum * 1e-17; ++i) {
            term = term * z * z / (2 * i + 1);
            sum += term;
        }
        return 0.5 - density * sum;
    }
    // density / (z + 1/(z + 2/(z + 3/(z + ...)))), evaluated from the inside out.
    double fraction = z;
    for (int i = 60; i >= 1; --i) {
        fraction = z + i / fraction;
    }
    return density / fraction;
}

// Ranks 1..n of the values of both samples together, ties given the mean of
// the ranks they share; also sum(t^3 - t) over the groups of t tied values.
struct Ranking {
    std::vector<double> ranks;  // in the order first then second
    double tieSum = 0.0;
};

Ranking RankTogether(const std::vector<double>& first, const std::vector<double>& second) {
    std::vector<std::pair<double, std::size_t>> all;
    all.reserve(first.size() + second.size());
    for (double v : first) {
        all.emplace_back(v, all.size());
    }
    for (double v : second) {
        all.emplace_back(v, all.size());
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        if (Before(a.first, b.first)) {
            return true;
        }
        if (Before(b.first, a.first)) {
            return false;
        }
        return a.second < b.second;
    });
    const auto same = [](double a, double b) { return !Before(a, b) && !Before(b, a); };
    Ranking ranking;
    ranking.ranks.resize(all.size());
    std::size_t i = 0;
    while (i < all.size()) {
        std::size_t j = i + 1;
        while (j < all.size() && same(all[i].first, all[j].first)) {
            ++j;
        }
        const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
        for (std::size_t t = i; t < j; ++t) {
            ranking.ranks[all[t].second] = rank;
        }
        const double tied = static_cast<double>(j - i);
        ranking.tieSum += tied * tied * tied - tied;
        i = j;
    }
    return ranking;
}

// Both samples together at most this large, and no ties: U's exact
// distribution. The counts of orderings stay below C(60, 30) < 2^63.
constexpr int kExactLimit = 60;

// The number of orderings of n values of the first sample and m of the
// second that give each U = 0..n*m. An ordering whose largest value is the
// first sample's has that value above all m of the second: count(n, m, u) =
// count(n - 1, m, u - m) + count(n, m - 1, u).
std::vector<std::uint64_t> CountsOfU(int n, int m) {
    // row[i] holds count(i, j, .) for the current j.
    std::vector<std::vector<std::uint64_t>> row(static_cast<std::size_t>(n) + 1);
    for (auto& counts : row) counts.assign(1, 1);  // j = 0: one ordering, U = 0
    for (int j = 1; j <= m; ++j) {
        std::vector<std::vector<std::uint64_t>> next(static_cast<std::size_t>(n) + 1);
        next[0].assign(1, 1);
        for (int i = 1; i <= n; ++i) {
            std::vector<std::uint64_t>& counts = next[static_cast<std::size_t>(i)];
            counts.assign(static_cast<std::size_t>(i) * static_cast<std::size_t>(j) + 1, 0);
            const std::vector<std::uint64_t>& lastIsSecond = row[static_cast<std::size_t>(i)];
            for (std::size_t u = 0; u < lastIsSecond.size(); ++u) {
                counts[u] += lastIsSecond[u];
            }
            const std::vector<std::uint64_t>& lastIsFirst = next[static_cast<std::size_t>(i) - 1];
            for (std::size_t u = 0; u < lastIsFirst.size(); ++u)
                counts[u + static_cast<std::size_t>(j)] += lastIsFirst[u];
        }
        row = std::move(next);
    }
    return row[static_cast<std::size_t>(n)];
}

double ExactTwoSidedP(int n, int m, double u) {
    const std::vector<std::uint64_t> counts = CountsOfU(n, m);
    // U is whole without ties; the tail on the side of u that is nearer 0.
    const double nearer = std::min(u, static_cast<double>(n) * m - u);
    const std::size_t last = static_cast<std::size_t>(nearer + 0.5);
    std::uint64_t tail = 0;
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        total += counts[k];
        if (k <= last) {
            tail += counts[k];
        }
    }
    return std::min(1.0, 2.0 * static_cast<double>(tail) / static_cast<double>(total));
}

// The median of a resample of the given values: as many draws with
// replacement as there are values. The values are sorted once; a resample's
// median is then the value at the middle of the positions drawn, found by
// counting how often each position was drawn, without sorting or allocating
// for each resample.
class ResampledMedian {
public:
    explicit ResampledMedian(std::vector<double> values) : sorted_(std::move(values)), drawn_(sorted_.size()) {
        SortValues(sorted_);
    }

    double Draw(Random& random) {
        std::fill(drawn_.begin(), drawn_.end(), 0);
        for (std::size_t i = 0; i < sorted_.size(); ++i) {
            ++drawn_[random.Below(sorted_.size())];
        }
        // The 0-based ranks n/2 (odd n), or n/2 - 1 and n/2 (even n), of the resample.
        const std::size_t n = sorted_.size();
        const std::size_t upperRank = n / 2;
        const std::size_t lowerRank = n % 2 == 1 ? upperRank : upperRank - 1;
        double lower = 0.0;
        std::size_t seen = 0;
        for (std::size_t position = 0; position < n; ++position) {
            const std::size_t next = seen + drawn_[position];
            if (seen <= lowerRank && lowerRank < next) {
                lower = sorted_[position];
            }
            if (seen <= upperRank && upperRank < next) {
                return (lower + sorted_[position]) / 2.0;
            }
            seen = next;
        }
        return lower;  // not reached: the counts add up to n
    }

private:
    std::vector<double> sorted_;
    std::vector<std::size_t> drawn_;
};

}  // namespace

MedianRanks MedianIntervalRanks(int n, double target) {
    MedianRanks result;
    if (n <= 0) {
        return result;
    }
    // The order statistics of ranks l and n + 1 - l enclose the median when
    // between l and n - l of the measurements lie below it: 1 - 2 P(B <= l - 1)
    // for B binomial (n, 1/2). Weights relative to the middle one, so that no
    // n under- or overflows.
    std::vector<double> weight(static_cast<std::size_t>(n) + 1);
    const int middle = n / 2;
    weight[static_cast<std::size_t>(middle)] = 1.0;
    for (int k = middle; k >= 1; --k) {
        weight[static_cast<std::size_t>(k) - 1] = weight[static_cast<std::size_t>(k)] * k / (n - k + 1);
    }
    for (int k = middle + 1; k <= n; ++k) {
        weight[static_cast<std::size_t>(k)] = weight[static_cast<std::size_t>(n - k)];
    }
    double total = 0.0;
    for (double w : weight) {
        total += w;
    }
    const auto coverage = [&](double belowTail) { return 1.0 - 2.0 * belowTail / total; };

    double tail = weight[0];  // P(B <= l - 1) * total for l = 1
    result.lower = 1;
    result.upper = n;
    result.coverage = coverage(tail);
    result.reachesTarget = result.coverage >= target;
    if (!result.reachesTarget) {
        return result;
    }
    for (int lower = 2; lower < n + 1 - lower; ++lower) {
        tail += weight[static_cast<std::size_t>(lower) - 1];
        const double next = coverage(tail);
        if (next < target) {
            break;
        }
        result.lower = lower;
        result.upper = n + 1 - lower;
        result.coverage = next;
    }
    return result;
}

MedianInterval IntervalOfMedian(std::vector<double> values, double target) {
    MedianInterval result;
    if (values.empty()) {
        return result;
    }
    SortValues(values);
    const MedianRanks ranks = MedianIntervalRanks(static_cast<int>(values.size()), target);
    result.median = MedianOfSorted(values);
    result.low = values[static_cast<std::size_t>(ranks.lower) - 1];
    result.high = values[static_cast<std::size_t>(ranks.upper) - 1];
    result.coverage = ranks.coverage;
    result.reachesTarget = ranks.reachesTarget;
    return result;
}

RankTest MannWhitney(const std::vector<double>& first, const std::vector<double>& second) {
    RankTest result;
    if (first.empty() || second.empty()) {
        return result;
    }
    const Ranking ranking = RankTogether(first, second);
    const double n = static_cast<double>(first.size());
    const double m = static_cast<double>(second.size());
    double rankSum = 0.0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        rankSum += ranking.ranks[i];
    }
    result.u = rankSum - n * (n + 1.0) / 2.0;

    if (ranking.tieSum == 0.0 && first.size() + second.size() <= static_cast<std::size_t>(kExactLimit)) {
        result.exact = true;
        result.p = ExactTwoSidedP(static_cast<int>(first.size()), static_cast<int>(second.size()), result.u);
        return result;
    }
    const double all = n + m;
    const double variance = n * m / 12.0 * ((all + 1.0) - ranking.tieSum / (all * (all - 1.0)));
    if (!(variance > 0.0)) return result;  // every value the same: nothing tells the samples apart
    const double distance = std::max(0.0, std::fabs(result.u - n * m / 2.0) - 0.5);
    result.p = std::min(1.0, 2.0 * NormalUpperTail(distance / std::sqrt(variance)));
    return result;
}

double SmallestPossibleP(int n, int m) {
    if (n <= 0 || m <= 0) {
        return 1.0;
    }
    return std::min(1.0, 2.0 / Choose(n + m, n));
}

Random::Random(std::uint64_t seed) : state_(seed) {}

// SplitMix64: a Weyl sequence through a mixing function; every seed gives a
// full-period sequence.
std::uint64_t Random::Next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The 128-bit product of two 64-bit numbers, from 32-bit halves, since not
// every build's compiler has a 128-bit integer.
struct Product {
    std::uint64_t high;
    std::uint64_t low;
};

inline Product Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffULL;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffULL;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t cross1 = a1 * b0 + (low >> 32);
    const std::uint64_t cross2 = a0 * b1 + (cross1 & 0xffffffffULL);
    return {a1 * b1 + (cross1 >> 32) + (cross2 >> 32), (cross2 << 32) | (low & 0xffffffffULL)};
}

// Uniform without bias (Lemire's method): the high half of draw * bound,
// where the draws whose low half falls below 2^64 mod bound are thrown away,
// so that every result stands for equally many draws. The division is needed
// only when the low half is below the bound, almost never.
std::size_t Random::Below(std::size_t bound) {
    if (bound <= 1) {
        return 0;
    }
    const std::uint64_t range = bound;
    Product product = Multiply(Next(), range);
    if (product.low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (product.low < threshold) {
            product = Multiply(Next(), range);
        }
    }
    return static_cast<std::size_t>(product.high);
}

Interval BootstrapInterval(const std::function<double(Random&)>& statistic, int resamples, std::uint64_t seed,
                           double confidence) {
    Interval result;
    if (resamples <= 0) {
        return result;
    }
    Random random(seed);
    std::vector<double> values(static_cast<std::size_t>(resamples));
    for (double& value : values) {
        value = statistic(random);
    }
    // The percentiles (1 - confidence) / 2 and (1 + confidence) / 2, between
    // neighbouring order statistics by linear interpolation; only those order
    // statistics are put in their places, not the whole list sorted.
    const auto percentile = [&](double q) {
        const double position = q * (resamples - 1);
        const std::size_t below = static_cast<std::size_t>(std::floor(position));
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(below);
        std::nth_element(values.begin(), at, values.end(), Before);
        const double part = position - static_cast<double>(below);
        if (below + 1 >= values.size() || part == 0.0) {
            return *at;
        }
        const double above = *std::min_element(at + 1, values.end(), Before);
        return *at + part * (above - *at);
    };
    result.low = percentile((1.0 - confidence) / 2.0);
    result.high = percentile((1.0 + confidence) / 2.0);
    return result;
}

double Median(std::vector<double> values) {
    SortValues(values);
    return MedianOfSorted(values);
}

Ratio RatioOfMedians(const std::vector<double>& baseline, const std::vector<double>& other) {
    Ratio result;
    if (baseline.empty() || other.empty()) {
        return result;
    }
    const double baselineMedian = Median(baseline);
    if (baselineMedian == 0.0) {
        return result;
    }
    result.ratio = Median(other) / baselineMedian;
    ResampledMedian below(baseline);
    ResampledMedian above(other);
    const Interval interval = BootstrapInterval([&](Random& random) {
        const double belowMedian = below.Draw(random);
        return belowMedian == 0.0 ? std::numeric_limits<double>::infinity() : above.Draw(random) / belowMedian;
    });
    result.low = interval.low;
    result.high = interval.high;
    return result;
}

Difference Compare(const std::vector<double>& baseline, const std::vector<double>& other) {
    Difference result;
    result.ratio = RatioOfMedians(baseline, other);
    result.test = MannWhitney(baseline, other);
    if (SmallestPossibleP(static_cast<int>(baseline.size()), static_cast<int>(other.size())) >= kSignificance) {
        result.verdict = Verdict::TooFew;
    } else if (result.test.p >= kSignificance) {
        result.verdict = Verdict::NoDifference;
    } else {
        // U counts the pairs in which the baseline's measurement is the higher:
        // more than half of them, and the other machine is the slower.
        const double half = static_cast<double>(baseline.size()) * static_cast<double>(other.size()) / 2.0;
        result.verdict = result.test.u > half ? Verdict::Slower : Verdict::Faster;
    }
    return result;
}

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Faster:
            return "faster";
        case Verdict::Slower:
            return "slower";
        case Verdict::NoDifference:
            return "~";
        case Verdict::TooFew:
            break;
    }
    return "n/a: too few measurements";
}

}  // namespace korvanti::statistics
