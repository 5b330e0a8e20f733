/*
 * Measures each scheduled test repeatedly and keeps its scores. MeasureRun first finds a loop
 * factor for each test with FindFactor, then runs every test once per round for the repeat count,
 * and returns each test's median. Settings and progress are kept in members for the run, and
 * measurements_ holds the results afterwards. Running out of memory cuts the run off at that test.
 */
#include "repeated_measure.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace korvanti {

uint32_t TestMeasurement::Min() const { return *std::min_element(scores.begin(), scores.end()); }

uint32_t TestMeasurement::Max() const { return *std::max_element(scores.begin(), scores.end()); }

// For an even count, the two middle values are averaged in 64 bits so their sum cannot overflow:
// scores 10, 20, 30, 40 give (20 + 30) / 2 = 25.
uint32_t TestMeasurement::Median() const {
    std::vector<uint32_t> sorted(scores);
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) {
        return sorted[middle];
    }
    return static_cast<uint32_t>((uint64_t{sorted[middle - 1]} + sorted[middle]) / 2);
}

double TestMeasurement::SpreadPercent() const {
    const uint32_t median = Median();
    // A zero median gives 0 instead of a division by zero. Min 90, max 110 and median 100 give 20
    // %.
    return median == 0 ? 0.0 : 100.0 * (Max() - Min()) / median;
}

double SteadySeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

int32_t RepeatedMeasure::FindFactor(const TestRow& row, int32_t loops) {
    // maxFactor keeps loops * factor within row.maxLoops(): maxLoops 1000 and loops 300 give 3,
    // and it is never below 1.
    const int32_t maxFactor = loops > 0 ? std::max<int32_t>(1, row.maxLoops() / loops) : 1;
    int32_t factor = 1;
    // Written as !(x > 0) so that a NaN minSeconds also skips the search.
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
        // The factor doubles until a run lasts minSeconds, but it jumps to maxFactor rather than
        // passing it: with maxFactor 5 it goes 1, 2, 4, 5.
        factor = factor > maxFactor / 2 ? maxFactor : factor * 2;
    }
}

std::vector<uint32_t> RepeatedMeasure::MeasureRun(const MeasureSettings& settings,
                                                  const std::vector<ScheduledTest>& tests,
                                                  MeasureProgress* progress) {
    settings_ = settings;
    progress_ = progress;
    started_ = true;
    measurements_.clear();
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
            TestMeasurement& m = measurements_[i];
            if (progress_ != nullptr) {
                progress_->Measuring(m.code, round, count);
            }
            try {
                m.scores.push_back(tests[i].row->run(m.loops));
            } catch (const std::bad_alloc&) {
                // Lowering usable inside a round means later rounds measure only the tests before
                // this one. The resize below then drops this test and all after it.
                usable = i;
                break;
            }
        }
    }
    measurements_.resize(usable);
    std::vector<uint32_t> medians;
    for (const TestMeasurement& m : measurements_) {
        medians.push_back(m.Median());
    }
    return medians;
}

}  // namespace korvanti
