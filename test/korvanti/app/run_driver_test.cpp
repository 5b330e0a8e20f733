/*
 * Checks RunCheckedTests against a table of recording operations. Each test function and FakeDisk
 * appends "code:loops" to the shared calls vector, and RecordingView logs every repaint with the
 * report's line count at that moment. So one test can check which operations ran, in what order
 * and with how many loops, which result cells were stored, and when the report was cleared,
 * rebuilt and painted. The fixture owns the selection, table, report and view that a run works on.
 * calls and failingDrives are globals, so SetUp clears them before each test. The last test checks
 * that ProgramRunTable names the real operations with the loop counts that kRows copies.
 */
#include "run_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "dhrystone.h"
#include "disk_throughput.h"
#include "eight_queens.h"
#include "floating_point_unit.h"
#include "matrix_operations.h"
#include "memory_throughput.h"
#include "number_crunching.h"
#include "result_lists.h"
#include "whetstone.h"

namespace korvanti {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records every call the run makes, in order.
std::vector<std::string> calls;

// A score is the code's character value times ten, so every stored value can be checked by hand:
// 'm' is 109 and gives the 1090 stored right-aligned in ten places, and 'q' gives 1130.
template <char Code>
uint32_t FakeTest(int32_t loops) {
    calls.push_back(std::string(1, Code) + ":" + std::to_string(loops));
    return static_cast<uint32_t>(Code) * 10u;
}

// Throws before it records anything, so a run that reaches this row leaves no trace of it in
// calls.
uint32_t OutOfMemoryTest(int32_t) { throw std::bad_alloc(); }

// Letters of the drives whose FakeDisk call fails; SetUp clears it so that no failure carries into
// the next test.
std::string failingDrives;
// For a failing drive it returns -1 and leaves results untouched; otherwise it fills all seven
// results from the drive letter, so each stored group can be told apart by its numbers.
int FakeDisk(char drive, int32_t loops, DiskResults& results) {
    calls.push_back(std::string(1, drive) + ":" + std::to_string(loops));
    if (failingDrives.find(drive) != std::string::npos) {
        return -1;
    }
    // The char is promoted to int: 'E' (69) gives 6900 to 6905, the six values that start drive
    // E's group, followed by CPU usage 7.
    const int32_t base = drive * 100;
    // Only drive F reports a negative CPU usage, -2, so a test can see that the sign survives
    // formatting.
    results = {base, base + 1, base + 2, base + 3, base + 4, base + 5, drive == 'F' ? -2 : 7};
    return 0;
}

// Same order, codes and loop counts as the program's table checked at the end of this file, with
// recording functions in place of the real operations.
const TestRow kRows[] = {
    {&TestSelection::dhrystone, 'd', FakeTest<'d'>, 800000},
    {&TestSelection::whetstone, 'w', FakeTest<'w'>, 2000},
    {&TestSelection::eightQueens, 'q', FakeTest<'q'>, 3000},
    {&TestSelection::matrixOperations, 'c', FakeTest<'c'>, 1},
    {&TestSelection::numberCrunching, 'n', FakeTest<'n'>, 600000},
    {&TestSelection::floatingPointUnit, 'f', FakeTest<'f'>, 100000},
    {&TestSelection::memoryThroughput, 'm', FakeTest<'m'>, 5},
};
// Seven rows, FakeDisk for every ticked drive, and ten loops per disk test.
const RunTable kFakeTable = {kRows, 7, FakeDisk, 10};

// Records each repaint with the number of report lines it would show, so
// that the order of clearing, storing, rebuilding and repainting is seen.
class RecordingView : public RunView {
public:
    // Holds a reference, not a copy, so each event shows the report as it stands at the moment of
    // the repaint.
    explicit RecordingView(const ReportText& report) : report_(report) {}
    void FullRedraw() override { events.push_back("full:" + Shown()); }
    void RepaintNow() override { events.push_back("now:" + Shown()); }
    void ShowError(const char* text) override { errors.emplace_back(text); }
    std::vector<std::string> events;
    std::vector<std::string> errors;

private:
    std::string Shown() const { return std::to_string(testing::Lines(report_).size()); }
    const ReportText& report_;
};

class RunDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        failingDrives.clear();
    }
    // Runs against kFakeTable unless a test passes its own table, such as one with a throwing row.
    bool Run(const RunTable& runTable = kFakeTable) {
        return RunCheckedTests(selection, table, report, view, runTable);
    }
    // Reads codes up to the first cell whose code is NUL, which ends the stored list. A drive
    // group shows as its letter followed by six blanks, one for each further cell of the group.
    std::string Codes() const {
        std::string codes;
        for (const ResultCell& cell : table.thisComputer) {
            if (cell.code[0] == '\0') {
                break;
            }
            codes += cell.code[0];
        }
        return codes;
    }
public:
    // These members are public so that the captureless lambda in
    // ARunCannotStartWhileOneIsInProgress can reach them through a static pointer to the fixture.
    TestSelection selection;
    ResultTable table{};
    // Declared before view, which binds to it: members are constructed in declaration order, so
    // the view's reference is taken to a report that already exists.
    ReportText report{};
    RecordingView view{report};
};

TEST_F(RunDriverTest, OnlyMemoryThroughput) {
    selection.memoryThroughput = true;
    EXPECT_TRUE(Run());
    EXPECT_THAT(calls, ElementsAre("m:5"));
    EXPECT_EQ(Codes(), "m");
    EXPECT_STREQ(table.thisComputer[0].value, "      1090");
    EXPECT_EQ(table.thisComputer[1].code[0], '\0');
    // "full:0" shows that the report was emptied before the full redraw; "now:4" is the three
    // header lines plus the memory line.
    EXPECT_THAT(view.events, ElementsAre("full:0", "now:4"));
}

TEST_F(RunDriverTest, AllTestsWithLongTestsRunInFixedOrder) {
    selection = TestSelection{};
    selection.memoryThroughput = selection.dhrystone = selection.floatingPointUnit = true;  // ticked out of order
    selection.whetstone = selection.eightQueens = selection.matrixOperations = selection.numberCrunching = true;
    // The factor multiplies each row's loop count: 800000 becomes 1600000 and the matrix row's 1
    // becomes 2.
    selection.longTestsFactor = 2;
    Run();
    EXPECT_THAT(calls, ElementsAre("d:1600000", "w:4000", "q:6000", "c:2", "n:1200000", "f:200000", "m:10"));
    EXPECT_EQ(Codes(), "dwqcnfm");
    EXPECT_EQ(testing::Lines(report).size(), 10u);  // header and seven lines, no Total
    // Each score is stored, the report rebuilt, then repainted: it grows by a line.
    EXPECT_THAT(view.events, ElementsAre("full:0", "now:4", "now:5", "now:6", "now:7", "now:8", "now:9", "now:10"));
}

// A measure that records what the run asks of it and scores 7 per test;
// 'c' runs out of memory.
class RecordingMeasure : public TestMeasure {
public:
    // Logs every scheduled test before any measurement, so the order in calls shows whether the
    // whole run was announced first.
    void Prepare(const std::vector<ScheduledTest>& tests) override {
        for (const ScheduledTest& test : tests) {
            calls.push_back(std::string("prepare ") + test.row->code + ":" + std::to_string(test.loops));
        }
    }
    uint32_t Measure(const TestRow& row, int32_t loops) override {
        calls.push_back(std::string("measure ") + row.code + ":" + std::to_string(loops));
        if (row.code == 'c') {
            throw std::bad_alloc();
        }
        return 7;
    }
};

// Drive C is ticked but is neither prepared nor run: the prepare lines name only the three tests.
// The bad_alloc at 'c' ends the run before m and drive C, which leaves w's score of 7 as the only
// cell and makes the run return false.
TEST_F(RunDriverTest, AMeasureIsToldTheWholeRunFirstAndGivesEachScore) {
    selection.memoryThroughput = selection.whetstone = selection.matrixOperations = true;
    selection.testDrives['C' - 'A'] = true;
    selection.longTestsFactor = 2;
    RecordingMeasure measure;
    EXPECT_FALSE(RunCheckedTests(selection, table, report, view, kFakeTable, &measure));
    EXPECT_THAT(calls, ElementsAre("prepare w:4000", "prepare c:2", "prepare m:10", "measure w:4000", "measure c:2"));
    EXPECT_EQ(Codes(), "w");
    EXPECT_STREQ(table.thisComputer[0].value, "         7");
    EXPECT_THAT(view.errors, ElementsAre(kOutOfMemoryMessage));
}

// Drives run in letter order D, E, F, although E was ticked first. Failing drive D stores nothing
// and reports no error, so E's group starts at cell 1 and F's at cell 8; cell 7 holds E's seventh
// value, its CPU usage.
TEST_F(RunDriverTest, DriveGroupsFollowTheTestsAndFailuresLeaveNoTrace) {
    selection.eightQueens = true;
    selection.testDrives['E' - 'A'] = true;
    selection.testDrives['D' - 'A'] = true;
    selection.testDrives['F' - 'A'] = true;
    failingDrives = "D";
    Run();
    EXPECT_THAT(calls, ElementsAre("q:3000", "D:10", "E:10", "F:10"));
    EXPECT_EQ(Codes(), std::string("qE      F      "));
    EXPECT_STREQ(table.thisComputer[1].value, "      6900");
    EXPECT_STREQ(table.thisComputer[7].value, "         7");
    EXPECT_STREQ(table.thisComputer[14].value, "        -2");  // CPU usage keeps its sign
    // q, then one repaint per drive whether it failed or not; a failed drive
    // adds nothing, a stored group its nine lines.
    EXPECT_THAT(view.events, ElementsAre("full:0", "now:4", "now:4", "now:13", "now:22"));
    EXPECT_TRUE(view.errors.empty());
}

// The other computer's q score of 50 survives the run and is compared: 1130 / 50 * 100 gives the
// 2260 percent on the first line after the three header lines.
TEST_F(RunDriverTest, ARunStartsFromEmptyLinesAndCellsButKeepsTheOtherComputer) {
    testing::Fill(table.thisComputer, {{'d', 1}, {'w', 2}, {'q', 3}});
    testing::Fill(table.otherComputer, {{'q', 50}});
    std::snprintf(report.line[50], sizeof report.line[50], "description text");
    report.showingDescription = true;
    selection.eightQueens = true;
    Run();
    EXPECT_EQ(Codes(), "q");
    EXPECT_EQ(report.line[50][0], '\0');
    EXPECT_FALSE(report.showingDescription);
    EXPECT_EQ(std::string(report.line[3]),
              "Eight queens problem            1130         50  pps      2260 percent");
    EXPECT_THAT(view.events, ElementsAre("full:0", "now:5"));  // the description is gone before the first paint
}

// With nothing ticked the run still empties the old cell and line and repaints once, and it calls
// no operation.
TEST_F(RunDriverTest, NothingTickedLeavesEverythingEmpty) {
    testing::Fill(table.thisComputer, {{'d', 1}});
    std::snprintf(report.line[0], sizeof report.line[0], "old");
    Run();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Codes(), "");
    EXPECT_TRUE(testing::Lines(report).empty());
    EXPECT_THAT(view.events, ElementsAre("full:0"));
}

// Every test and all 24 drives C to Z are ticked. Each drive group takes seven of the 100 cells,
// so after 98 cells a fourteenth group has no room; it is skipped rather than written in part, and
// every skipped letter is named in a single error.
TEST_F(RunDriverTest, DrivesThatDoNotFitAreToldAndNeverWritePastTheTable) {
    selection = TestSelection{};
    selection.dhrystone = selection.whetstone = selection.eightQueens = selection.matrixOperations = true;
    selection.numberCrunching = selection.floatingPointUnit = selection.memoryThroughput = true;
    for (char d = 'C'; d <= 'Z'; ++d) {
        selection.testDrives[d - 'A'] = true;
    }
    Run();
    // 7 + 13 * 7 = 98 cells; drives C..O fit, P..Z do not and are not run.
    EXPECT_EQ(calls.size(), 7u + 13u);
    EXPECT_EQ(calls.back(), "O:10");
    // Cell 98 still has an empty code, so the list ends there and no partial group was written.
    EXPECT_EQ(table.thisComputer[98].code[0], '\0');
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], std::string(kDrivesDidNotFitMessage) + " P, Q, R, S, T, U, V, W, X, Y, Z");
}

// d is kept. The bad_alloc from c stops m and drive C from running, the run returns false, and
// RunInProgress is false again, so the in-progress mark is also released on this path.
TEST_F(RunDriverTest, OutOfMemoryEndsTheRunCleanlyKeepingEarlierScores) {
    const TestRow rows[] = {
        {&TestSelection::dhrystone, 'd', FakeTest<'d'>, 1},
        {&TestSelection::matrixOperations, 'c', OutOfMemoryTest, 1},
        {&TestSelection::memoryThroughput, 'm', FakeTest<'m'>, 1},
    };
    selection.dhrystone = selection.matrixOperations = selection.memoryThroughput = true;
    selection.testDrives['C' - 'A'] = true;
    EXPECT_FALSE(Run({rows, 3, FakeDisk, 10}));
    EXPECT_THAT(calls, ElementsAre("d:1"));
    EXPECT_EQ(Codes(), "d");
    EXPECT_THAT(view.errors, ElementsAre(kOutOfMemoryMessage));
    EXPECT_FALSE(RunInProgress());
}

TEST_F(RunDriverTest, ADiskTestOutOfMemoryEndsTheRunKeepingEarlierGroups) {
    // The disk test's transfer buffer is its one allocation.
    static int diskCalls;
    diskCalls = 0;
    // A captureless lambda converts to the plain function pointer that RunTable holds, which is
    // why the counter is a static rather than a capture.
    auto secondFails = [](char drive, int32_t loops, DiskResults& results) {
        if (++diskCalls == 2) {
            throw std::bad_alloc();
        }
        return FakeDisk(drive, loops, results);
    };
    selection.testDrives['C' - 'A'] = selection.testDrives['D' - 'A'] = selection.testDrives['E' - 'A'] = true;
    // C's group is stored. D throws on the second disk call, and E is never called, as diskCalls
    // staying at 2 shows.
    EXPECT_FALSE(Run({kRows, 7, secondFails, 10}));
    EXPECT_EQ(Codes(), "C      ");
    EXPECT_THAT(view.errors, ElementsAre(kOutOfMemoryMessage));
    EXPECT_EQ(diskCalls, 2);
    EXPECT_FALSE(RunInProgress());
}

TEST_F(RunDriverTest, ARunCannotStartWhileOneIsInProgress) {
    // A command that arrives during a run (through a message box's own
    // message loop) finds the run in progress and does nothing.
    static RunDriverTest* self;
    static bool nestedResult;
    static bool sawInProgress;
    self = this;
    nestedResult = true;
    sawInProgress = false;
    // It must stay captureless to fit a TestOperation, so it reaches the fixture and its results
    // only through the statics above.
    auto nested = [](int32_t) -> uint32_t {
        sawInProgress = RunInProgress();
        // This call happens while the outer run is inside its first row; it returns false and
        // stores nothing, so Codes still shows only the outer run's d.
        nestedResult = RunCheckedTests(self->selection, self->table, self->report, self->view, kFakeTable);
        return 1;
    };
    const TestRow rows[] = {{&TestSelection::dhrystone, 'd', nested, 1}};
    selection.dhrystone = true;
    // No drive is ticked, so the null disk operation is never called.
    EXPECT_TRUE(Run({rows, 1, nullptr, 10}));
    EXPECT_TRUE(sawInProgress);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(Codes(), "d");
    EXPECT_FALSE(RunInProgress());
}

TEST(ProgramRunTable, EveryRowHasItsFlagCodeOperationAndLoopCount) {
    struct Row {
        bool TestSelection::*flag;
        char code;
        TestOperation run;
        int32_t loops;
    };
    const Row expected[] = {
        {&TestSelection::dhrystone, 'd', RunDhrystone, 800000},
        {&TestSelection::whetstone, 'w', RunWhetstone, 2000},
        {&TestSelection::eightQueens, 'q', RunEightQueens, 3000},
        {&TestSelection::matrixOperations, 'c', RunMatrixOperations, 1},
        {&TestSelection::numberCrunching, 'n', RunNumberCrunching, 600000},
        {&TestSelection::floatingPointUnit, 'f', RunFloatingPointUnit, 100000},
        {&TestSelection::memoryThroughput, 'm', RunMemoryThroughput, 5},
    };
    const RunTable& table = ProgramRunTable();
    ASSERT_EQ(table.rowCount, std::size(expected));
    for (size_t i = 0; i < table.rowCount; ++i) {
        // Pointers to members are compared with == inside EXPECT_TRUE; the index streamed after
        // each check names the failing row.
        EXPECT_TRUE(table.rows[i].flag == expected[i].flag) << i;
        EXPECT_EQ(table.rows[i].code, expected[i].code) << i;
        EXPECT_EQ(table.rows[i].run, expected[i].run) << i;
        EXPECT_EQ(table.rows[i].loops, expected[i].loops) << i;
    }
    EXPECT_EQ(table.disk, &RunDiskThroughput);
    EXPECT_EQ(table.diskLoops, 10);
}

}  // namespace
}  // namespace korvanti
