// korvanti-cli's way of measuring a test: each measurement long enough that
// one tick of the millisecond clock is a small part of it, several
// measurements, and their median as the score.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine_check.h"
#include "result_table.h"
#include "run_driver.h"
#include "statistics.h"

namespace korvanti {

// --until's rounds: however few --repeat asks for, a test may stop only from
// this many measurements on, the fewest whose median's interval reaches
// 95 %. Fewer give an interval that holds the median too seldom, however
// narrow it is (3 measurements: 75 %; 5: 93.8 %).
inline constexpr int kUntilLeastMeasurements = 6;
// How long --until goes on measuring when --max-time is not given: a run that
// cannot reach its precision still ends in two minutes.
inline constexpr double kDefaultMaxSeconds = 120.0;

struct MeasureSettings {
    // Each measurement lasts at least this long: the loop count is scaled by
    // a whole factor found by doubling. 0 keeps the run table's loop count.
    double minSeconds = 0.0;
    // Measurements per test; the median is the score stored.
    int repeat = 1;
    // Copies of each test measured at once after its single measurement
    // (--copies); 0 when not asked for: one copy, and nothing of copies told.
    int copies = 0;
    // With untilPercent > 0, after the first `repeat` rounds (at least
    // kUntilLeastMeasurements) each test is measured in further rounds until
    // its median's interval lies within +/- untilPercent of its median, or
    // until maxSeconds have passed since the run began measuring.
    double untilPercent = 0.0;
    double maxSeconds = kDefaultMaxSeconds;
};

// Measures a test with several copies running at once.
class CopiesMeasure {
public:
    virtual ~CopiesMeasure() = default;
    // The score of `copies` copies of `row`, each running `loops` at once;
    // false when they could not run.
    virtual bool MeasureCopies(const TestRow& row, int32_t loops, int copies, uint64_t& score) = 0;
    // Why the latest measurement failed.
    virtual std::string Error() const = 0;
};

// A confidence interval of a median: two of the measurements (order
// statistics), and how likely such a pair is to enclose the median of what is
// measured. Below six measurements no pair reaches 95 %: then the lowest and
// the highest, with their coverage (93.75 % at five), and reachesTarget false.
struct MedianScoreInterval {
    uint64_t low = 0;
    uint64_t high = 0;
    double coverage = 0.0;
    bool reachesTarget = false;
    // The larger distance from the median to either end, in percent of the
    // median; 0 when the median is 0.
    double PlusMinusPercent(uint64_t median) const;
};

// The fewest measurements whose median gets an interval that reaches 95 %: 6.
int FewestMeasurementsForInterval();

// A coverage in percent with one decimal ("93.8" for 0.9375), rounded in
// whole tenths, so that every build writes the same text.
std::string CoveragePercentText(double coverage);

// One test's measurements in a run.
struct TestMeasurement {
    char code = '\0';
    int32_t loops = 0;   // the loop count of each measurement (factor applied)
    int32_t factor = 1;  // the whole factor on the run table's loop count
    std::vector<uint32_t> scores;  // in the order measured, at least one
    // The scores of the measurements with settings.copies copies at once,
    // when more than one; empty otherwise.
    std::vector<uint64_t> copiesScores;
    // Why each of those measurements that failed did, in the order measured;
    // a failed one has no score.
    std::vector<std::string> copiesErrors;

    uint32_t Min() const;
    uint32_t Max() const;
    // The middle score; with an even count the mean of the two middle ones,
    // rounded down.
    uint32_t Median() const;
    // (max - min) / median in percent; 0 when the median is 0.
    double SpreadPercent() const;
    // The median's 95 % interval from the scores (statistics::MedianIntervalRanks).
    MedianScoreInterval Interval() const;
    // Whether any measurement with copies gave a score.
    bool HasCopies() const { return !copiesScores.empty(); }
    // The median of copiesScores, as Median() (0 when there are none).
    uint64_t CopiesMedian() const;
    // The interval of CopiesMedian(), as Interval() (all 0 when there are none).
    MedianScoreInterval CopiesInterval() const;
    // CopiesMedian() over Median(), rounded to two decimals as it is shown;
    // 0 when either is 0.
    double Scaling() const;
    // Whether the scaling is above the number of copies: more than copies
    // running at once can give, so something other than sharing moved it.
    // A scaling beyond what `copies` copies can give, past the 2% that two
    // measurements of the same work differ by on a quiet machine.
    bool ScalingAbove(int copies) const { return HasCopies() && Scaling() > copies * 1.02; }
    // Whether Interval() lies within +/- percent of the median, from
    // kUntilLeastMeasurements measurements on; never with fewer.
    bool IntervalWithin(double percent) const;
};

// Whether this computer's score of `test` in `table` is the one the run
// measured: false once a loaded file or another run replaced it. What is
// told of the run beside the table (spread whiskers, copies) is told only
// then.
bool TableShowsMeasured(const ResultTable& table, const TestMeasurement& test);

// Told what a run is doing, so that a long run is not silent.
class MeasureProgress {
public:
    virtual ~MeasureProgress() = default;
    // A measurement to find the factor, with `factor`.
    virtual void FindingFactor(char code, int32_t factor) = 0;
    // Measurement `index` (from 1) of `count`; count 0 in --until's further
    // rounds, whose number is not known beforehand.
    virtual void Measuring(char code, int index, int count) = 0;
    // Measurement `index` of `count` with `copies` copies at once.
    virtual void MeasuringCopies(char code, int copies, int index, int count) {
        (void)code, (void)copies, (void)index, (void)count;
    }
};

// Seconds on a steady clock: how long a measurement lasted.
using SecondsClock = double (*)();
double SteadySeconds();

class RepeatedMeasure {
public:
    explicit RepeatedMeasure(SecondsClock clock = SteadySeconds) : clock_(clock) {}

    // Measures a run's tests as `settings` say, forgetting the last run's
    // measurements: first the factor of each, test by test; then `repeat`
    // rounds, each measuring every test once, so that a slow spell of the
    // machine falls on one measurement of several tests rather than on every
    // measurement of one. Returns each test's median, in order. A test that
    // ran out of memory ends the list: neither it nor a test after it has a
    // score. With settings.copies > 1, `copies` measures each test again
    // after each of its single measurements. With settings.untilPercent > 0,
    // further rounds follow, each measuring, in run order, the tests whose
    // interval is not yet within it, until none is left or maxSeconds have
    // passed; settings().repeat is then the number of first rounds.
    std::vector<uint32_t> MeasureRun(const MeasureSettings& settings, const std::vector<ScheduledTest>& tests,
                                     MeasureProgress* progress, CopiesMeasure* copies = nullptr);

    // Whether a run has been measured since the program began.
    bool started() const { return started_; }
    const MeasureSettings& settings() const { return settings_; }
    // Seconds from the start of the last run's first measurement to the end
    // of its last one.
    double measuredSeconds() const { return measuredSeconds_; }
    // How many measurements each score of the last run is the median of:
    // "5", or where --until measured tests a different number of times
    // "5 to 9"; settings().repeat's number without --until.
    std::string MeasurementCounts() const;
    // The tests of the last run with --until whose interval did not get
    // within it, in run order; none without --until.
    std::vector<const TestMeasurement*> UntilNotReached() const;
    // The tests the last run scored, in run order.
    const std::vector<TestMeasurement>& measurements() const { return measurements_; }
    // What the machine itself did around the last run, as its runner found.
    const MachineCheck& machine() const { return machine_; }
    void SetMachineCheck(const MachineCheck& check) { machine_ = check; }

private:
    // The factor whose measurement lasts at least minSeconds, or the largest
    // one the row's score arithmetic allows.
    int32_t FindFactor(const TestRow& row, int32_t loops);
    // One measurement with settings.copies copies at once, when asked for.
    void MeasureCopies(const TestRow& row, TestMeasurement& m, int round, int count);
    // Measures test i of the run once; false when it ran out of memory.
    bool MeasureOnce(const ScheduledTest& test, TestMeasurement& m, int round, int count);
    // --until's further rounds over the first `usable` tests.
    void MeasureUntil(const std::vector<ScheduledTest>& tests, size_t& usable, double start);

    SecondsClock clock_;
    MeasureSettings settings_;
    MeasureProgress* progress_ = nullptr;
    CopiesMeasure* copies_ = nullptr;
    bool started_ = false;
    double measuredSeconds_ = 0.0;
    std::vector<TestMeasurement> measurements_;
    MachineCheck machine_;
};

}  // namespace korvanti
