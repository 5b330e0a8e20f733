/*
 * Measures a run's tests and derives each test's statistics. MeasureRun stores the settings,
 * progress and copies pointers in the object, finds each test's loop factor by timing doubling
 * loop counts, measures every test once per round, and with untilPercent adds rounds through
 * MeasureUntil until each test's median interval is narrow enough or maxSeconds pass. Running out
 * of memory at any step cuts the run off at that test. TestMeasurement turns its score vectors
 * into medians, intervals, spread and scaling, which MeasurementCounts, UntilNotReached and
 * TableShowsMeasured read after the run.
 */
#include "repeated_measure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "decimal_text.h"
#include "statistics.h"

namespace korvanti {

// Min and Max dereference the found element, so they need at least one score.
uint32_t TestMeasurement::Min() const { return *std::min_element(scores.begin(), scores.end()); }

uint32_t TestMeasurement::Max() const { return *std::max_element(scores.begin(), scores.end()); }

namespace {

// The middle value; with an even count the mean of the two middle ones,
// rounded down; 0 for none.
template <typename Score>
Score MiddleOf(std::vector<Score> sorted) {
    if (sorted.empty()) {
        return 0;
    }
    // The vector is taken by value, so sorting never reorders the stored scores.
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) {
        return sorted[middle];
    }
    // Half of each, so that the sum of two 64-bit scores cannot wrap.
    const Score low = sorted[middle - 1];
    const Score high = sorted[middle];
    // With low 7 and high 10 this gives 3 + 5 + (1 + 0) / 2 = 8, the same as (7 + 10) / 2 rounded
    // down.
    return low / 2 + high / 2 + (low % 2 + high % 2) / 2;
}

template <typename Score>
MedianScoreInterval IntervalOf(std::vector<Score> sorted) {
    MedianScoreInterval interval;
    if (sorted.empty()) {
        return interval;
    }
    std::sort(sorted.begin(), sorted.end());
    // The ranks count from 1, hence the - 1 on each index.
    const statistics::MedianRanks ranks = statistics::MedianIntervalRanks(static_cast<int>(sorted.size()));
    interval.low = sorted[static_cast<size_t>(ranks.lower) - 1];
    interval.high = sorted[static_cast<size_t>(ranks.upper) - 1];
    interval.coverage = ranks.coverage;
    interval.reachesTarget = ranks.reachesTarget;
    return interval;
}

}  // namespace

double MedianScoreInterval::PlusMinusPercent(uint64_t median) const {
    if (median == 0) {
        return 0.0;
    }
    // Each distance is clamped at 0 when the median lies outside the interval; median 100, low 96,
    // high 103 gives max(4, 3) = 4, so 4.0 percent.
    const uint64_t below = median > low ? median - low : 0;
    const uint64_t above = high > median ? high - median : 0;
    return 100.0 * static_cast<double>(std::max(below, above)) / static_cast<double>(median);
}

int FewestMeasurementsForInterval() {
    int count = 1;
    // Tries counts 1, 2, 3, ... until the first one whose ranks reach the target.
    while (!statistics::MedianIntervalRanks(count).reachesTarget) {
        ++count;
    }
    return count;
}

std::string CoveragePercentText(double coverage) {
    // Rounds to whole tenths of a percent: 0.9375 gives 937.5 + 0.5 = 938, written "93.8".
    const long tenths = static_cast<long>(std::floor(coverage * 1000.0 + 0.5));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

MedianScoreInterval TestMeasurement::Interval() const { return IntervalOf(scores); }

MedianScoreInterval TestMeasurement::CopiesInterval() const { return IntervalOf(copiesScores); }

uint32_t TestMeasurement::Median() const { return MiddleOf(scores); }

uint64_t TestMeasurement::CopiesMedian() const { return MiddleOf(copiesScores); }

double TestMeasurement::Scaling() const {
    const uint32_t single = Median();
    const uint64_t copied = CopiesMedian();
    if (single == 0 || copied == 0) {
        return 0.0;
    }
    // Rounded to two decimals: a copies median of 391 over a single median of 100 gives 3.91.
    return std::round(100.0 * static_cast<double>(copied) / single) / 100.0;
}

double TestMeasurement::SpreadPercent() const {
    const uint32_t median = Median();
    // With min 90, max 110 and median 100 the spread is 20 percent.
    return median == 0 ? 0.0 : 100.0 * (Max() - Min()) / median;
}

bool TestMeasurement::IntervalWithin(double percent) const {
    // Fewer than kUntilLeastMeasurements scores are never within, however narrow their interval.
    if (scores.size() < static_cast<size_t>(kUntilLeastMeasurements)) {
        return false;
    }
    const MedianScoreInterval interval = Interval();
    const double median = Median();
    const double allowed = median * percent / 100.0;
    // With a median of 1000 and percent 2, allowed is 20, so the interval must lie inside 980 to
    // 1020.
    return static_cast<double>(interval.low) >= median - allowed &&
           static_cast<double>(interval.high) <= median + allowed;
}

bool TableShowsMeasured(const ResultTable& table, const TestMeasurement& test) {
    for (const ResultCell& cell : table.thisComputer) {
        // The cells end at the first one with an empty code; a cell matches by the first character
        // of its code.
        if (cell.code[0] == '\0') {
            break;
        }
        if (cell.code[0] == test.code) {
            return !test.scores.empty() && ReadScore(cell.value) == test.Median();
        }
    }
    return false;
}

double SteadySeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

int32_t RepeatedMeasure::FindFactor(const TestRow& row, int32_t loops) {
    // The largest factor that keeps loops * factor within row.maxLoops(), at least 1: maxLoops
    // 1000 and loops 30 give 33.
    const int32_t maxFactor = loops > 0 ? std::max<int32_t>(1, row.maxLoops() / loops) : 1;
    int32_t factor = 1;
    // Written as !(x > 0) so that 0, a negative value and NaN all keep factor 1 without timing
    // anything.
    if (!(settings_.minSeconds > 0.0)) {
        return factor;
    }
    for (;;) {
        if (progress_ != nullptr) {
            progress_->FindingFactor(row.code, factor);
        }
        const double start = clock_();
        row.run(loops * factor);
        const double lasted = clock_() - start;
        if (lasted >= settings_.minSeconds || factor >= maxFactor) {
            return factor;
        }
        // Doubles but never past maxFactor, and the comparison with maxFactor / 2 keeps factor * 2
        // from overflowing: with maxFactor 33 the factors tried are 1, 2, 4, 8, 16, 32, then 33.
        factor = factor > maxFactor / 2 ? maxFactor : factor * 2;
    }
}

void RepeatedMeasure::MeasureCopies(const TestRow& row, TestMeasurement& m, int round, int count) {
    if (copies_ == nullptr || settings_.copies <= 1) {
        return;
    }
    if (progress_ != nullptr) {
        progress_->MeasuringCopies(m.code, settings_.copies, round, count);
    }
    uint64_t score = 0;
    if (copies_->MeasureCopies(row, m.loops, settings_.copies, score)) {
        m.copiesScores.push_back(score);
    } else {
        const std::string why = copies_->Error();
        // A failed copies measurement adds an error instead of a score, with a fixed text when
        // Error() gives none.
        m.copiesErrors.push_back(why.empty() ? "the copies failed" : why);
    }
}

bool RepeatedMeasure::MeasureOnce(const ScheduledTest& test, TestMeasurement& m, int round, int count) {
    if (progress_ != nullptr) {
        progress_->Measuring(m.code, round, count);
    }
    try {
        // When run throws bad_alloc nothing is appended, and the caller cuts the run off at this
        // test.
        m.scores.push_back(test.row->run(m.loops));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Copies are measured only after a single measurement succeeded, right after it.
    MeasureCopies(*test.row, m, round, count);
    return true;
}

void RepeatedMeasure::MeasureUntil(const std::vector<ScheduledTest>& tests, size_t& usable, double start) {
    // Rounds go on numbering after the first `repeat` ones; count 0 tells progress that their
    // number is not known beforehand.
    for (int round = settings_.repeat + 1;; ++round) {
        bool measured = false;
        for (size_t i = 0; i < usable; ++i) {
            TestMeasurement& m = measurements_[i];
            if (m.IntervalWithin(settings_.untilPercent)) {
                continue;
            }
            // The time is checked before each measurement, so a round may end partway; it counts
            // from the start MeasureRun took before finding factors.
            if (clock_() - start >= settings_.maxSeconds) {
                return;
            }
            if (!MeasureOnce(tests[i], m, round, 0)) {
                // Lowering usable also stops later rounds here; MeasureRun then drops the
                // measurements from i on.
                usable = i;
                break;
            }
            measured = true;
        }
        // A round that measured nothing means every usable test is within untilPercent.
        if (!measured) {
            return;
        }
    }
}

std::string RepeatedMeasure::MeasurementCounts() const {
    // With untilPercent, repeat has been raised to at least kUntilLeastMeasurements, so counts
    // read like "6" or "6 to 11".
    if (!(settings_.untilPercent > 0.0) || measurements_.empty()) {
        return std::to_string(settings_.repeat);
    }
    size_t fewest = measurements_.front().scores.size();
    size_t most = fewest;
    for (const TestMeasurement& m : measurements_) {
        fewest = std::min(fewest, m.scores.size());
        most = std::max(most, m.scores.size());
    }
    return std::to_string(fewest) + (most == fewest ? "" : " to " + std::to_string(most));
}

std::vector<const TestMeasurement*> RepeatedMeasure::UntilNotReached() const {
    std::vector<const TestMeasurement*> missed;
    if (settings_.untilPercent > 0.0) {
        for (const TestMeasurement& m : measurements_) {
            if (!m.IntervalWithin(settings_.untilPercent)) {
                // The pointers point into measurements_ and are valid only until the next
                // MeasureRun clears it.
                missed.push_back(&m);
            }
        }
    }
    return missed;
}

std::vector<uint32_t> RepeatedMeasure::MeasureRun(const MeasureSettings& settings,
                                                  const std::vector<ScheduledTest>& tests,
                                                  MeasureProgress* progress, CopiesMeasure* copies) {
    settings_ = settings;
    progress_ = progress;
    copies_ = copies;
    started_ = true;
    measurements_.clear();
    const bool until = settings_.untilPercent > 0.0;
    if (until) {
        // A --repeat of 3 with --until becomes 6 first rounds.
        settings_.repeat = std::max(settings_.repeat, kUntilLeastMeasurements);
    }
    // Taken before the factors are found, so their timing also counts against maxSeconds and
    // measuredSeconds_.
    const double start = clock_();
    // Tests from the first that ran out of memory on are not measured: the
    // run stops at that test.
    size_t usable = tests.size();
    for (size_t i = 0; i < usable; ++i) {
        TestMeasurement m;
        m.code = tests[i].row->code;
        try {
            m.factor = FindFactor(*tests[i].row, tests[i].loops);
        } catch (const std::bad_alloc&) {
            usable = i;
            break;
        }
        m.loops = tests[i].loops * m.factor;
        measurements_.push_back(m);
    }
    // The measurements that found a factor are not among the scores; they
    // also warm up what the counted ones use.
    const int count = std::max(1, settings_.repeat);
    for (int round = 1; round <= count; ++round) {
        for (size_t i = 0; i < usable; ++i) {
            // Round by round, each test once per round, in run order.
            if (!MeasureOnce(tests[i], measurements_[i], round, count)) {
                usable = i;
                break;
            }
        }
    }
    if (until) {
        MeasureUntil(tests, usable, start);
    }
    measuredSeconds_ = clock_() - start;
    // Factors may have been found for tests after the one that ran out of memory in a round; their
    // measurements are dropped here.
    measurements_.resize(usable);
    std::vector<uint32_t> medians;
    for (const TestMeasurement& m : measurements_) {
        medians.push_back(m.Median());
    }
    return medians;
}

}  // namespace korvanti
