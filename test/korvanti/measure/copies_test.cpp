#include "copies.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fake_clock.h"
#include "milli_clock.h"

namespace korvanti {
namespace {

TEST(CopiesScore, TotalWorkOverTheTimedSpanOfAllCopies) {
    const struct {
        const char* name;
        std::vector<CopyReport> reports;
        uint64_t score;
    } cases[] = {
        {"two copies of 1000 units/ms, each timing all of its 2000 ms", {{1000, 2000, 10.0, 12.0, ""}, {1000, 2000, 10.0, 12.0, ""}}, 2000},
        {"the slower copy ends later: the span runs to its end", {{1000, 2000, 10.0, 12.0, ""}, {500, 4000, 10.0, 14.0, ""}}, 1000},
        {"a copy that starts late widens the span", {{1000, 2000, 10.0, 12.0, ""}, {1000, 2000, 11.0, 13.0, ""}}, 1333},
        {"one copy scores its own score", {{777, 1000, 10.0, 11.0, ""}}, 777},
        // Untimed time inside a copy's span (set-up between its stretches,
        // the clock's millisecond truncation): one copy still scores its own
        // score, and copies that all lose that time are not charged for it.
        {"one copy with 250 ms untimed inside its span", {{777, 1000, 10.0, 11.25, ""}}, 777},
        {"two copies, each with 250 ms untimed", {{1000, 2000, 10.0, 12.25, ""}, {1000, 2000, 10.0, 12.25, ""}}, 2000},
        {"only the smaller untimed time is taken off", {{1000, 2000, 10.0, 12.25, ""}, {1000, 2000, 10.0, 12.5, ""}}, 1777},
        {"scores beyond 32 bits", {{4000000000u, 1000, 10.0, 11.0, ""}, {4000000000u, 1000, 10.0, 11.0, ""}}, 8000000000u},
        {"no time passed", {{1000, 0, 10.0, 10.0, ""}}, 0},
        {"a copy whose end lies before its start", {{1000, 10, 10.0, 9.0, ""}}, 0},
        {"no copies", {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopiesScore(c.reports), c.score) << c.name;
    }
}

// A test that times two stretches of its own, as Matrix and Memory do, and
// one that times a single stretch.
uint32_t TwoStretches(int32_t loops) {
    for (int i = 0; i < 2; ++i) {
        ReadMilliClock();
        ReadMilliClock();
    }
    return static_cast<uint32_t>(loops) * 3;
}
uint32_t OneStretch(int32_t loops) {
    ReadMilliClock();
    ReadMilliClock();
    return static_cast<uint32_t>(loops);
}
uint32_t OutOfMemory(int32_t) { throw std::bad_alloc(); }
// Rows of the catalogue's shape; 'p' may run at most 1000 loops.
TestRow CopyRow(char code, TestOperation run, int32_t workPerLoop = 1) {
    return {nullptr, MenuItem{0}, CellCode{code}, ReportLabel{""}, ReportUnit{""}, ShortName{""}, CliOptionName{""}, HelpName{""},
            run, LoopCount{1}, WorkPerLoop{workPerLoop}};
}
const TestRow kRows[] = {CopyRow('p', TwoStretches, (INT32_MAX - 1) / 1000), CopyRow('o', OneStretch),
                         CopyRow('m', OutOfMemory)};
const RunTable kTable = {kRows, 3, nullptr, 0};

// The worker's steady clock: 10, 11, 12, ... s, one second a reading.
int steadyReadings = 0;
double CountingSeconds() { return 10.0 + steadyReadings++; }
std::string State(char code) { return std::string("state of ") + code; }

TEST(CopyWorker, AnswersEachRequestOfItsStarter) {
    testing::FakeClock clock;
    clock.Intervals({30, 50, 7});
    std::istringstream in(
        "run p 7\ngo\n"           // two stretches of 30 and 50 ms
        "run o 9\r\ngo\r\n"       // Windows line ends; 7 ms
        "run m 1\ngo\n"           // out of memory
        "run p 1001\n"            // beyond the test's largest loop count
        "run z 1\nrun o -1\nrun o\nbogus\n"
        "run o 1\nstop\n");
    std::ostringstream out;
    steadyReadings = 0;
    EXPECT_EQ(RunCopyWorker(in, out, kTable, State, CountingSeconds), 0);
    // The steady clock at the first stretch's start and the last one's end
    // (read at the first start and at every end).
    EXPECT_EQ(out.str(),
              "ready\ndone 21 80 10.000000000 12.000000000 state of p\n"
              "ready\ndone 9 7 13.000000000 14.000000000 state of o\n"
              "ready\nerror out of memory\n"
              "error not a test to run: run p 1001\n"
              "error not a test to run: run z 1\n"
              "error not a test to run: run o -1\n"
              "error not a test to run: run o\n"
              "error not a test to run: bogus\n"
              "ready\nerror expected go: stop\n");
    // The worker's clock is taken away again.
    EXPECT_EQ(clock.readings(), 6u);
    ReadMilliClock();
    EXPECT_EQ(clock.readings(), 7u);
}

}  // namespace
}  // namespace korvanti
