#include "repeated_measure.h"

#include <algorithm>
#include <chrono>

namespace korvanti {

uint32_t TestMeasurement::Min() const { return *std::min_element(scores.begin(), scores.end()); }

uint32_t TestMeasurement::Max() const { return *std::max_element(scores.begin(), scores.end()); }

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
    return median == 0 ? 0.0 : 100.0 * (Max() - Min()) / median;
}

double SteadySeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void RepeatedMeasure::Start(const MeasureSettings& settings, MeasureProgress* progress) {
    settings_ = settings;
    progress_ = progress;
    started_ = true;
    measurements_.clear();
}

int32_t RepeatedMeasure::FindFactor(const TestRow& row, int32_t loops) {
    const int32_t maxFactor = loops > 0 ? std::max<int32_t>(1, row.maxLoops / loops) : 1;
    int32_t factor = 1;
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
        factor = factor > maxFactor / 2 ? maxFactor : factor * 2;
    }
}

uint32_t RepeatedMeasure::Measure(const TestRow& row, int32_t loops) {
    TestMeasurement measurement;
    measurement.code = row.code;
    measurement.factor = FindFactor(row, loops);
    measurement.loops = loops * measurement.factor;
    // The measurements that found the factor are not among the scores; they
    // also warm up what the counted ones use.
    const int count = std::max(1, settings_.repeat);
    for (int i = 1; i <= count; ++i) {
        if (progress_ != nullptr) {
            progress_->Measuring(row.code, i, count);
        }
        measurement.scores.push_back(row.run(measurement.loops));
    }
    measurements_.push_back(measurement);
    return measurement.Median();
}

}  // namespace korvanti
