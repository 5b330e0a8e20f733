#include "run_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "disk_throughput.h"
#include "result_lists.h"

namespace korvanti {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records every call the run makes, in order.
std::vector<std::string> calls;

// Stands in for the kernel of the catalogue's row `Row`: records its call
// and scores ten times its code.
template <size_t Row>
uint32_t FakeTest(int32_t loops) {
    const char code = kTestCatalogue[Row].code;
    calls.push_back(std::string(1, code) + ":" + std::to_string(loops));
    return static_cast<uint32_t>(code) * 10u;
}

uint32_t OutOfMemoryTest(int32_t) { throw std::bad_alloc(); }

std::string failingDrives;
int FakeDisk(char drive, int32_t loops, DiskResults& results, DiskError& error) {
    calls.push_back(std::string(1, drive) + ":" + std::to_string(loops));
    if (failingDrives.find(drive) != std::string::npos) {
        error = {&disk::kOpenFailure, "the reason"};
        return -1;
    }
    const int32_t base = drive * 100;
    results = {base, base + 1, base + 2, base + 3, base + 4, base + 5, drive == 'F' ? -2 : 7};
    return 0;
}

// The program's run table with every kernel replaced by its fake (a catalogue
// of up to 16 tests).
template <size_t... Row>
std::vector<TestRow> FakeRows(std::index_sequence<Row...>) {
    std::vector<TestRow> rows(kTestCatalogue, kTestCatalogue + kTestCount);
    if (rows.size() > sizeof...(Row)) {
        std::abort();  // more tests than fakes: raise the 16 below
    }
    ((Row < rows.size() ? void(rows[Row].run = FakeTest<Row>) : void()), ...);
    return rows;
}
const std::vector<TestRow> kRows = FakeRows(std::make_index_sequence<16>());
const RunTable kFakeTable = {kRows.data(), kRows.size(), FakeDisk, ProgramRunTable().diskLoops};

// One fake row with its own kernel.
TestRow RowOf(char code, TestOperation run, int32_t loops) {
    TestRow row = *FindTestByCode(code);
    row.run = run;
    row.loops = loops;
    return row;
}

// Records each repaint with the number of report lines it would show, so
// that the order of clearing, storing, rebuilding and repainting is seen.
class RecordingView : public RunView {
public:
    explicit RecordingView(const ReportText& report) : report_(report) {}
    void FullRedraw() override { events.push_back("full:" + Shown()); }
    void RepaintNow() override { events.push_back("now:" + Shown()); }
    void ShowError(const char* text) override { errors.emplace_back(text); }
    void DiskTestStarting(char drive) override { events.push_back(std::string("disk ") + drive); }
    void ShowDiskError(const char* text, const char* caption, const char* reason) override {
        errors.push_back(std::string(caption) + "|" + text + "|" + reason);
    }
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
    bool Run(const RunTable& runTable = kFakeTable) {
        return RunCheckedTests(selection, table, report, view, runTable);
    }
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
    TestSelection selection;
    ResultTable table{};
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
    EXPECT_THAT(view.events, ElementsAre("full:0", "now:4"));
}

TEST_F(RunDriverTest, AllTestsWithLongTestsRunInFixedOrder) {
    selection = TestSelection{};
    selection.memoryThroughput = selection.dhrystone = selection.floatingPointUnit = true;  // ticked out of order
    selection.whetstone = selection.eightQueens = selection.matrixOperations = selection.numberCrunching = true;
    selection.longTestsFactor = 2;
    Run();
    EXPECT_THAT(calls, ElementsAre("d:1600000", "w:4000", "q:6000", "c:2", "n:1200000", "f:200000", "m:10"));
    EXPECT_EQ(Codes(), "dwqcnfm");
    EXPECT_EQ(testing::Lines(report).size(), 10u);  // header and seven lines, no Total
    // Each score is stored, the report rebuilt, then repainted: it grows by a line.
    EXPECT_THAT(view.events, ElementsAre("full:0", "now:4", "now:5", "now:6", "now:7", "now:8", "now:9", "now:10"));
}

TEST_F(RunDriverTest, MeasuredScoresAreStoredInRunOrderAndAMissingOneEndsTheRun) {
    selection.memoryThroughput = selection.whetstone = selection.matrixOperations = true;
    selection.testDrives['C' - 'A'] = true;
    selection.longTestsFactor = 2;
    std::vector<std::string> scheduled;
    for (const ScheduledTest& test : ScheduledTests(selection, kFakeTable)) {
        scheduled.push_back(std::string(1, test.row->code) + ":" + std::to_string(test.loops));
    }
    EXPECT_THAT(scheduled, ElementsAre("w:4000", "c:2", "m:10"));

    // All three measured: stored as given, nothing run, then the drive.
    EXPECT_TRUE(StoreMeasuredRun(selection, {5, 6, 7}, table, report, view, kFakeTable));
    EXPECT_THAT(calls, ElementsAre("C:20"));
    EXPECT_EQ(Codes(), "wcmC      ");
    EXPECT_STREQ(table.thisComputer[2].value, "         7");

    // Measuring ran out of memory at c: w is kept, and no drive runs.
    calls.clear();
    view.errors.clear();
    EXPECT_FALSE(StoreMeasuredRun(selection, {5}, table, report, view, kFakeTable));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Codes(), "w");
    EXPECT_STREQ(table.thisComputer[0].value, "         5");
    EXPECT_THAT(view.errors, ElementsAre(kOutOfMemoryMessage));
}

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
    EXPECT_THAT(view.events,
                ElementsAre("full:0", "now:4", "disk D", "now:4", "disk E", "now:13", "disk F", "now:22"));
    EXPECT_THAT(view.errors, ElementsAre("Error opening test file|Can't open test file|the reason"));
}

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

TEST_F(RunDriverTest, NothingTickedLeavesEverythingEmpty) {
    testing::Fill(table.thisComputer, {{'d', 1}});
    std::snprintf(report.line[0], sizeof report.line[0], "old");
    Run();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Codes(), "");
    EXPECT_TRUE(testing::Lines(report).empty());
    EXPECT_THAT(view.events, ElementsAre("full:0"));
}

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
    EXPECT_EQ(table.thisComputer[98].code[0], '\0');
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], std::string(kDrivesDidNotFitMessage) + " P, Q, R, S, T, U, V, W, X, Y, Z");
}

TEST_F(RunDriverTest, OutOfMemoryEndsTheRunCleanlyKeepingEarlierScores) {
    const TestRow rows[] = {
        RowOf('d', FakeTest<0>, 1),
        RowOf('c', OutOfMemoryTest, 1),
        RowOf('m', FakeTest<6>, 1),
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
    auto secondFails = [](char drive, int32_t loops, DiskResults& results, DiskError& error) {
        if (++diskCalls == 2) {
            throw std::bad_alloc();
        }
        return FakeDisk(drive, loops, results, error);
    };
    selection.testDrives['C' - 'A'] = selection.testDrives['D' - 'A'] = selection.testDrives['E' - 'A'] = true;
    EXPECT_FALSE(Run({kRows.data(), kRows.size(), secondFails, 10}));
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
    auto nested = [](int32_t) -> uint32_t {
        sawInProgress = RunInProgress();
        nestedResult = RunCheckedTests(self->selection, self->table, self->report, self->view, kFakeTable);
        return 1;
    };
    const TestRow rows[] = {RowOf('d', nested, 1)};
    selection.dhrystone = true;
    EXPECT_TRUE(Run({rows, 1, nullptr, 10}));
    EXPECT_TRUE(sawInProgress);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(Codes(), "d");
    EXPECT_FALSE(RunInProgress());
}

// The longest runs korvanti-cli may measure: one loop more and a test's work
// count would leave 32 bits (Dhrystone's loop index would).
TEST(ProgramRunTable, MaxLoopsKeepEveryScoreWithin32Bits) {
    const std::vector<std::pair<char, int32_t>> expected = {
        {'d', INT32_MAX - 1}, {'w', 2388747}, {'q', 2147483}, {'c', 77},
        {'n', 22845570},      {'f', 48806446}, {'m', 257},
    };
    const RunTable& table = ProgramRunTable();
    ASSERT_EQ(table.rowCount, expected.size());
    for (size_t i = 0; i < table.rowCount; ++i) {
        EXPECT_EQ(table.rows[i].code, expected[i].first);
        EXPECT_EQ(table.rows[i].maxLoops(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(table.disk, &RunDiskThroughput);
}

}  // namespace
}  // namespace korvanti
