#include "copies.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fake_clock.h"
#include "milli_clock.h"

namespace korvanti {
namespace {

TEST(CopiesScore, TotalWorkOverTheTimeFromTheCommonStartToTheLastEnd) {
    const struct {
        std::vector<CopyReport> reports;
        double start;
        uint64_t score;
    } cases[] = {
        // Two copies of 1000 units/ms over 2000 ms each, all done 2 s after the start.
        {{{1000, 2000, 12.0, ""}, {1000, 2000, 12.0, ""}}, 10.0, 2000},
        // The slower copy ends later: its end is what the work is divided by.
        {{{1000, 2000, 12.0, ""}, {500, 4000, 14.0, ""}}, 10.0, 1000},
        // One copy: its own score, when it timed all of the time.
        {{{777, 1000, 11.0, ""}}, 10.0, 777},
        // Scores beyond 32 bits.
        {{{4000000000u, 1000, 11.0, ""}, {4000000000u, 1000, 11.0, ""}}, 10.0, 8000000000u},
        // No time passed, or a copy that ended before the start: no score.
        {{{1000, 0, 10.0, ""}}, 10.0, 0},
        {{{1000, 10, 9.0, ""}}, 10.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopiesScore(c.reports, c.start), c.score) << c.reports.size() << " " << c.reports[0].score;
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
TestRow Row(char code, TestOperation run, int32_t workPerLoop = 1) {
    return {nullptr, MenuItem{0}, CellCode{code}, ReportLabel{""}, ReportUnit{""}, CliOptionName{""}, HelpName{""},
            run, LoopCount{1}, WorkPerLoop{workPerLoop}};
}
const TestRow kRows[] = {Row('p', TwoStretches, (INT32_MAX - 1) / 1000), Row('o', OneStretch),
                         Row('m', OutOfMemory)};
const RunTable kTable = {kRows, 3, nullptr, 0};

double EndSeconds() { return 12.5; }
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
    EXPECT_EQ(RunCopyWorker(in, out, kTable, State, EndSeconds), 0);
    EXPECT_EQ(out.str(),
              "ready\ndone 21 80 12.500000000 state of p\n"
              "ready\ndone 9 7 12.500000000 state of o\n"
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
