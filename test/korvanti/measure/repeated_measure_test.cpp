#include "repeated_measure.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace korvanti {
namespace {

// A test whose measurement lasts `secondsPerLoop` per loop on a fake steady
// clock and scores what the next entry of `scores` says (the last repeats).
double fakeNow = 0.0;
double secondsPerLoop = 0.0;
std::vector<uint32_t> scores;
std::vector<int32_t> calls;

double FakeSeconds() { return fakeNow; }

uint32_t FakeTest(int32_t loops) {
    calls.push_back(loops);
    fakeNow += loops * secondsPerLoop;
    const size_t i = calls.size() - 1;
    return scores.empty() ? 0u : scores[i < scores.size() ? i : scores.size() - 1];
}

uint32_t OutOfMemoryTest(int32_t) { throw std::bad_alloc(); }

// Scores 1, 2, 3, ... in the order of the calls; runs out of memory at the
// call of `failingLoops` loops that makes it the `failingAt`-th such call.
int32_t failingLoops = 0;
int failingAt = 0;
uint32_t CountingTest(int32_t loops) {
    calls.push_back(loops);
    fakeNow += loops * secondsPerLoop;
    if (loops == failingLoops && std::count(calls.begin(), calls.end(), loops) == failingAt) {
        throw std::bad_alloc();
    }
    return static_cast<uint32_t>(calls.size());
}

// A row of the catalogue's shape for a fake kernel; `workPerLoop` sets how
// far its loop count may grow.
TestRow Row(char code, TestOperation run, int32_t workPerLoop = 1) {
    return {nullptr, MenuItem{0}, CellCode{code}, ReportLabel{""}, ReportUnit{""}, ShortName{""}, CliOptionName{""}, HelpName{""},
            run, LoopCount{0}, WorkPerLoop{workPerLoop}};
}

class Events : public MeasureProgress {
public:
    void FindingFactor(char code, int32_t factor) override {
        seen.push_back(std::string(1, code) + " x" + std::to_string(factor));
    }
    void Measuring(char code, int index, int count) override {
        seen.push_back(std::string(1, code) + " " + std::to_string(index) + "/" + std::to_string(count));
    }
    std::vector<std::string> seen;
};

class RepeatedMeasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000.0;
        secondsPerLoop = 0.0;
        scores.clear();
        calls.clear();
        failingLoops = 0;
    }
    RepeatedMeasure measure{FakeSeconds};
    Events events;
};

TEST_F(RepeatedMeasureTest, WithoutMinTimeEachTestRunsItsCountRepeatTimesAndTheMedianIsItsScore) {
    scores = {500, 100, 300, 200, 400};
    const TestRow row = Row('q', FakeTest);
    EXPECT_EQ(measure.MeasureRun({0.0, 5}, {{&row, 6000}}, &events), std::vector<uint32_t>{300});
    EXPECT_EQ(calls, std::vector<int32_t>(5, 6000));
    ASSERT_EQ(measure.measurements().size(), 1u);
    const TestMeasurement& m = measure.measurements()[0];
    EXPECT_EQ(m.code, 'q');
    EXPECT_EQ(m.factor, 1);
    EXPECT_EQ(m.loops, 6000);
    EXPECT_EQ(m.scores, (std::vector<uint32_t>{500, 100, 300, 200, 400}));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"q 1/5", "q 2/5", "q 3/5", "q 4/5", "q 5/5"}));

    // The menu's way: one measurement, as the window makes it.
    calls.clear();
    scores = {77};
    EXPECT_EQ(measure.MeasureRun({}, {{&row, 3000}}, nullptr), std::vector<uint32_t>{77});
    EXPECT_EQ(calls, std::vector<int32_t>{3000});
    EXPECT_EQ(measure.measurements().size(), 1u);  // the last run is forgotten
}

TEST_F(RepeatedMeasureTest, MinTimeDoublesTheFactorUntilOneMeasurementLastsLongEnough) {
    // 3000 loops last 0.03 s: x32 (0.96 s) is too short, x64 (1.92 s) is not.
    secondsPerLoop = 0.00001;
    scores = {9, 9, 9, 9, 9, 9, 9, 10, 30, 20};
    const TestRow row = Row('w', FakeTest);
    EXPECT_EQ(measure.MeasureRun({1.0, 3}, {{&row, 3000}}, &events), std::vector<uint32_t>{20});
    EXPECT_EQ(calls, (std::vector<int32_t>{3000, 6000, 12000, 24000, 48000, 96000, 192000, 192000, 192000, 192000}));
    const TestMeasurement& m = measure.measurements()[0];
    EXPECT_EQ(m.factor, 64);
    EXPECT_EQ(m.loops, 192000);
    // The measurements that found the factor are not among the scores.
    EXPECT_EQ(m.scores, (std::vector<uint32_t>{10, 30, 20}));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"w x1", "w x2", "w x4", "w x8", "w x16", "w x32", "w x64",
                                                     "w 1/3", "w 2/3", "w 3/3"}));
}

TEST_F(RepeatedMeasureTest, TheFactorStopsWhereTheScoreArithmeticWouldWrap) {
    secondsPerLoop = 1e-9;  // far too short at every allowed factor
    // Memory-like: 5 passes of at most 257 (8,331,264 bytes a pass), Long
    // tests doubling the count; Dhrystone-like: one run a loop.
    const struct {
        int32_t loops;
        int32_t workPerLoop;
        std::vector<int32_t> expected;
    } cases[] = {
        {5, 8331264, {5, 10, 20, 40, 80, 160, 255, 255}},    // factor 51, not a power of two
        {10, 8331264, {10, 20, 40, 80, 160, 250, 250}},      // factor 25
        {300, 8331264, {300, 300}},                          // already above: factor 1
        {1000000000, 1, {1000000000, 2000000000, 2000000000}},
    };
    for (const auto& c : cases) {
        calls.clear();
        const TestRow row = Row('m', FakeTest, c.workPerLoop);
        measure.MeasureRun({3600.0, 1}, {{&row, c.loops}}, nullptr);
        EXPECT_EQ(calls, c.expected) << c.loops;
        EXPECT_EQ(measure.measurements().back().loops, c.expected.back());
    }
}

// Three tests of 0.1, 0.25 and 0.3 s: factors 16, 4 and 4.
const TestRow kA = Row('a', CountingTest);
const TestRow kB = Row('b', CountingTest);
const TestRow kC = Row('c', CountingTest);

TEST_F(RepeatedMeasureTest, ARunFindsEachFactorThenMeasuresItsTestsInRounds) {
    secondsPerLoop = 0.001;
    // Calls 12 to 20 are the rounds: a got 12, 15, 18.
    EXPECT_EQ(measure.MeasureRun({1.0, 3}, {{&kA, 100}, {&kB, 250}, {&kC, 300}}, &events),
              (std::vector<uint32_t>{15, 16, 17}));
    EXPECT_EQ(calls, (std::vector<int32_t>{100, 200, 400, 800, 1600, 250, 500, 1000, 300, 600, 1200,  // factors
                                           1600, 1000, 1200, 1600, 1000, 1200, 1600, 1000, 1200}));  // rounds
    EXPECT_EQ(events.seen,
              (std::vector<std::string>{"a x1", "a x2", "a x4", "a x8", "a x16", "b x1", "b x2", "b x4", "c x1",
                                        "c x2", "c x4", "a 1/3", "b 1/3", "c 1/3", "a 2/3", "b 2/3", "c 2/3",
                                        "a 3/3", "b 3/3", "c 3/3"}));
    ASSERT_EQ(measure.measurements().size(), 3u);
    EXPECT_EQ(measure.measurements()[2].factor, 4);
    EXPECT_EQ(measure.measurements()[2].scores, (std::vector<uint32_t>{14, 17, 20}));
}

TEST_F(RepeatedMeasureTest, OutOfMemoryInARoundStopsTheRunAtThatTest) {
    secondsPerLoop = 0.001;
    failingLoops = 1000;  // b, in its second round (its factor was found at the first 1000)
    failingAt = 3;
    // Only a has a score: 12, 15, 17.
    EXPECT_EQ(measure.MeasureRun({1.0, 3}, {{&kA, 100}, {&kB, 250}, {&kC, 300}}, nullptr),
              std::vector<uint32_t>{15});
    // The rounds go on for the tests before b.
    EXPECT_EQ(std::vector<int32_t>(calls.begin() + 11, calls.end()),
              (std::vector<int32_t>{1600, 1000, 1200, 1600, 1000, 1600}));
    ASSERT_EQ(measure.measurements().size(), 1u);
    EXPECT_EQ(measure.measurements()[0].scores, (std::vector<uint32_t>{12, 15, 17}));

    // Out of memory while finding a factor: the tests before it are measured.
    calls.clear();
    failingAt = 1;
    // a scores 9 and 10: 9, rounded down.
    EXPECT_EQ(measure.MeasureRun({1.0, 2}, {{&kA, 100}, {&kB, 250}, {&kC, 300}}, nullptr),
              std::vector<uint32_t>{9});
    EXPECT_EQ(std::vector<int32_t>(calls.begin() + 5, calls.end()), (std::vector<int32_t>{250, 500, 1000, 1600, 1600}));
}

TEST_F(RepeatedMeasureTest, AFirstTestOutOfMemoryLeavesNoScoreAndRecordsNothing) {
    const TestRow row = Row('c', OutOfMemoryTest);
    EXPECT_TRUE(measure.MeasureRun({0.5, 3}, {{&row, 1}}, nullptr).empty());
    EXPECT_TRUE(measure.started());
    EXPECT_TRUE(measure.measurements().empty());
}

// Scores the copies' measurements 1000 + the number of single calls so far,
// so that each can be told apart and placed among the single ones.
class FakeCopies : public CopiesMeasure {
public:
    bool MeasureCopies(const TestRow& row, int32_t loops, int copies, uint64_t& score) override {
        seen.push_back(std::string(1, row.code) + " " + std::to_string(loops) + " x" + std::to_string(copies));
        score = 1000 + calls.size();
        return !failing;
    }
    std::string Error() const override { return failing ? "a copy ended unexpectedly" : ""; }
    std::vector<std::string> seen;
    bool failing = false;
};

TEST_F(RepeatedMeasureTest, CopiesFollowEachSingleMeasurementWithTheSameLoopCount) {
    secondsPerLoop = 0.001;
    FakeCopies copies;
    MeasureSettings settings{1.0, 3};
    settings.copies = 4;
    // The single scores stay the run's scores.
    EXPECT_EQ(measure.MeasureRun(settings, {{&kA, 100}, {&kB, 250}}, &events, &copies),
              (std::vector<uint32_t>{11, 12}));
    // The factors are found once, by single measurements only (x16, x4).
    EXPECT_EQ(copies.seen, (std::vector<std::string>{"a 1600 x4", "b 1000 x4", "a 1600 x4", "b 1000 x4",
                                                     "a 1600 x4", "b 1000 x4"}));
    const TestMeasurement& a = measure.measurements()[0];
    // a's single calls were 9, 11 and 13; each copies measurement came after one.
    EXPECT_EQ(a.scores, (std::vector<uint32_t>{9, 11, 13}));
    EXPECT_EQ(a.copiesScores, (std::vector<uint64_t>{1009, 1011, 1013}));
    EXPECT_EQ(a.CopiesMedian(), 1011u);
    EXPECT_DOUBLE_EQ(a.Scaling(), 91.91);  // 1011 / 11, to two decimals

    // One copy, or none asked for: no copies measured; failed ones keep no score.
    for (int count : {0, 1, 2}) {
        copies.seen.clear();
        copies.failing = count == 2;
        settings.copies = count;
        measure.MeasureRun(settings, {{&kA, 100}}, nullptr, &copies);
        EXPECT_EQ(copies.seen.size(), count == 2 ? 3u : 0u) << count;
        const TestMeasurement& m = measure.measurements()[0];
        EXPECT_TRUE(m.copiesScores.empty()) << count;
        EXPECT_FALSE(m.HasCopies()) << count;
        EXPECT_FALSE(m.ScalingAbove(count)) << count;
        EXPECT_EQ(m.Scaling(), 0.0) << count;
        // Each failed measurement keeps its reason, on its own test.
        EXPECT_EQ(m.copiesErrors, std::vector<std::string>(count == 2 ? 3 : 0, "a copy ended unexpectedly"))
            << count;
    }
}

// Two tests for --until, each scoring from a queue of its own (the last
// entry repeats), one second of the fake clock a loop; `order` records which
// test each call measured.
std::vector<uint32_t> queues[2];
std::string order;
template <int Test>
uint32_t QueuedTest(int32_t loops) {
    order += static_cast<char>('a' + Test);
    fakeNow += loops * 1.0;
    const std::vector<uint32_t>& queue = queues[Test];
    const size_t i = std::count(order.begin(), order.end(), 'a' + Test) - 1;
    return queue[i < queue.size() ? i : queue.size() - 1];
}
const TestRow kSteady = Row('a', QueuedTest<0>);
const TestRow kNoisy = Row('b', QueuedTest<1>);

MeasureSettings Until(double percent, int repeat, double maxSeconds) {
    MeasureSettings settings{0.0, repeat};
    settings.untilPercent = percent;
    settings.maxSeconds = maxSeconds;
    return settings;
}

// The stopping rule: after the first rounds (--repeat's, at least six),
// further rounds measure the tests whose median's interval is not yet within
// the percentage, until none is left or the time has passed; a round that
// begins past the time is never started, the first rounds are never cut.
TEST_F(RepeatedMeasureTest, UntilMeasuresEachTestUntilItsIntervalFitsOrTheTimeHasPassed) {
    const struct {
        const char* what;
        MeasureSettings settings;
        std::vector<uint32_t> steady, noisy;
        std::string order;
        std::vector<char> notReached;
        const char* counts;  // as the spread section and the page tell them
    } cases[] = {
        // b's one low score keeps its interval (min to max up to 8
        // measurements) 10 % wide; from 9 on it is the 2nd to the 8th.
        {"stops once all fit", Until(1.0, 1, 1000.0), {100}, {100, 90, 100},
         "abababababab" "bbb", {}, "6 to 9"},
        // Every interval fits from the start: six rounds, or --repeat's.
        {"never before six", Until(1.0, 1, 1000.0), {100}, {100}, "abababababab", {}, "6"},
        {"never before --repeat", Until(1.0, 7, 1000.0), {100}, {100}, "ababababababab", {}, "7"},
        // A wide percentage lets b stop as soon as it may.
        {"ten percent", Until(10.0, 1, 1000.0), {100}, {100, 90, 100}, "abababababab", {}, "6"},
        // b alternates 100 and 50: it never fits. Twelve seconds of first
        // rounds, then b until 14 s have passed; the time is looked at before
        // each measurement, not only at the start of a round.
        {"stops at the time", Until(1.0, 1, 14.0), {100}, {100, 50}, "abababababab" "bb", {'b'}, "6 to 8"},
        {"the first rounds are not cut", Until(1.0, 1, 3.0), {100}, {100, 50}, "abababababab", {'b'}, "6"},
        {"both miss", Until(1.0, 1, 15.0), {100, 50}, {100, 50}, "abababababab" "aba", {'a', 'b'}, "7 to 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queues[0] = c.steady;
        queues[1] = c.noisy;
        order.clear();
        events.seen.clear();
        measure.MeasureRun(c.settings, {{&kSteady, 1}, {&kNoisy, 1}}, &events);
        EXPECT_EQ(order, c.order);
        std::vector<char> notReached;
        for (const TestMeasurement* test : measure.UntilNotReached()) {
            notReached.push_back(test->code);
        }
        EXPECT_EQ(notReached, c.notReached);
        EXPECT_EQ(measure.MeasurementCounts(), c.counts);
        EXPECT_EQ(measure.settings().repeat, std::max(c.settings.repeat, kUntilLeastMeasurements));
        EXPECT_DOUBLE_EQ(measure.measuredSeconds(), static_cast<double>(c.order.size()));
        ASSERT_EQ(measure.measurements().size(), 2u);
        EXPECT_EQ(measure.measurements()[1].scores.size(),
                  static_cast<size_t>(std::count(c.order.begin(), c.order.end(), 'b')));
        // The further rounds' progress has no count: their number is not known.
        const size_t first = 2 * static_cast<size_t>(measure.settings().repeat);
        if (c.order.size() > first) {
            EXPECT_EQ(events.seen.at(first),
                      std::string(1, c.order[first]) + " " + std::to_string(first / 2 + 1) + "/0");
        }
    }
}

// Out of memory in a further round ends the run at that test, as in the
// first rounds.
TEST_F(RepeatedMeasureTest, UntilStopsAtATestOutOfMemory) {
    secondsPerLoop = 1.0;
    failingLoops = 7;
    failingAt = 7;  // b's seventh measurement, the first further one
    queues[1] = {100, 50};
    order.clear();
    const TestRow b = Row('b', CountingTest);
    EXPECT_EQ(measure.MeasureRun(Until(1.0, 1, 1000.0), {{&kNoisy, 1}, {&b, 7}}, nullptr).size(), 1u);
    ASSERT_EQ(measure.measurements().size(), 1u);
}

TEST(TestMeasurement, IntervalWithinAPercentageOfTheMedian) {
    // --until's least count is the fewest measurements whose interval reaches 95 %.
    EXPECT_EQ(kUntilLeastMeasurements, FewestMeasurementsForInterval());
    const struct {
        std::vector<uint32_t> scores;
        double percent;
        bool within;
    } cases[] = {
        {{100, 100, 100, 100, 100}, 50.0, false},     // fewer than six: never
        {{100, 100, 100, 100, 100, 100}, 0.5, true},
        {{99, 100, 100, 100, 100, 101}, 1.0, true},   // at the edge on both sides
        {{98, 100, 100, 100, 100, 101}, 1.0, false},  // the low end beyond
        {{99, 100, 100, 100, 100, 102}, 1.0, false},  // the high end beyond
        {{50, 100, 100, 100, 100, 100, 100, 100, 200}, 1.0, true},  // 9: the 2nd to the 8th
        {{0, 0, 0, 0, 0, 0}, 1.0, true},
    };
    for (const auto& c : cases) {
        TestMeasurement m;
        m.scores = c.scores;
        EXPECT_EQ(m.IntervalWithin(c.percent), c.within) << c.scores.front() << " " << c.scores.size();
    }
}

TEST(TestMeasurement, CopiesMedianOfSixtyFourBitScores) {
    TestMeasurement m;
    m.scores = {3};
    m.copiesScores = {UINT64_MAX, UINT64_MAX - 2};
    EXPECT_EQ(m.CopiesMedian(), UINT64_MAX - 1);
    m.copiesScores = {5, 8};
    EXPECT_EQ(m.CopiesMedian(), 6u);           // rounded down, as the single median
    EXPECT_DOUBLE_EQ(m.Scaling(), 2.0);        // 6 / 3
}

TEST(TestMeasurement, MedianMinMaxAndSpread) {
    const struct {
        std::vector<uint32_t> scores;
        uint32_t min, median, max;
        double spread;
    } cases[] = {
        {{100}, 100, 100, 100, 0.0},
        {{300, 100, 200}, 100, 200, 300, 100.0},
        {{4, 1, 3, 2}, 1, 2, 4, 150.0},  // (2 + 3) / 2 rounded down
        {{4294967295u, 4294967293u}, 4294967293u, 4294967294u, 4294967295u, 200.0 / 4294967294.0},
        {{0, 0, 5}, 0, 0, 5, 0.0},  // no spread against a median of 0
    };
    for (const auto& c : cases) {
        TestMeasurement m;
        m.scores = c.scores;
        EXPECT_EQ(m.Min(), c.min);
        EXPECT_EQ(m.Median(), c.median);
        EXPECT_EQ(m.Max(), c.max);
        EXPECT_DOUBLE_EQ(m.SpreadPercent(), c.spread);
    }
}

// The interval is two of the scores, chosen by rank: [min, max] below six
// measurements, with its coverage; ranks 2 and 9 of ten.
TEST(TestMeasurement, IntervalOfTheMedianFromTheScoresRanks) {
    const struct {
        std::vector<uint32_t> scores;
        uint64_t low, high;
        double coverage;
        bool reaches;
        double plusMinus;
    } cases[] = {
        {{}, 0, 0, 0.0, false, 0.0},
        {{200, 100, 300}, 100, 300, 0.75, false, 50.0},
        {{104, 100, 96, 102, 98}, 96, 104, 0.9375, false, 4.0},
        {{100, 101, 99, 120, 98, 102}, 98, 120, 0.96875, true, 20.0},  // median 100 (100.5 rounded down)
        {{10, 1, 9, 2, 8, 3, 7, 4, 6, 5}, 2, 9, 501.0 / 512, true, 80.0},           // median 5
        {{0, 0, 5}, 0, 5, 0.75, false, 0.0},
    };
    for (const auto& c : cases) {
        TestMeasurement m;
        m.scores = c.scores;
        const MedianScoreInterval interval = m.Interval();
        EXPECT_EQ(interval.low, c.low);
        EXPECT_EQ(interval.high, c.high);
        EXPECT_DOUBLE_EQ(interval.coverage, c.coverage);
        EXPECT_EQ(interval.reachesTarget, c.reaches);
        EXPECT_DOUBLE_EQ(interval.PlusMinusPercent(c.scores.empty() ? 0 : m.Median()), c.plusMinus);
    }
    TestMeasurement copied;
    copied.copiesScores = {UINT64_MAX, 7, UINT64_MAX - 2, 9, 8, 10};
    const MedianScoreInterval interval = copied.CopiesInterval();
    EXPECT_EQ(interval.low, 7u);
    EXPECT_EQ(interval.high, UINT64_MAX);
    EXPECT_TRUE(interval.reachesTarget);
}

}  // namespace
}  // namespace korvanti
