#include "run_driver.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "decimal_text.h"
#include "performance_report.h"

namespace korvanti {

const char* const kOutOfMemoryMessage =
    "Out of memory!\nThe test could not get the memory it needs; the run has been stopped.";
const char* const kDrivesDidNotFitMessage = "The results table is full. These drives were not tested:";

namespace {

bool runInProgress = false;

class RunGuard {
public:
    RunGuard() { runInProgress = true; }
    ~RunGuard() { runInProgress = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

void StoreCell(ResultCell& cell, char code, uint32_t value) {
    cell.code[0] = code;
    FormatScore(cell.value, value);
}

}  // namespace

bool RunInProgress() { return runInProgress; }

const RunTable& ProgramRunTable() {
    static const RunTable table = {kTestCatalogue, kTestCount, RunDiskThroughput, 10};
    return table;
}

std::vector<ScheduledTest> ScheduledTests(const TestSelection& selection, const RunTable& runTable) {
    std::vector<ScheduledTest> tests;
    for (size_t i = 0; i < runTable.rowCount; ++i) {
        const TestRow& row = runTable.rows[i];
        if (selection.*row.flag) {
            tests.push_back({&row, row.loops * selection.longTestsFactor});
        }
    }
    return tests;
}

namespace {

// Stores the score of each ticked test, rebuilding and repainting the report
// after each. Without `measured` each test runs here; with it its scores are
// taken in order. The cell after the last test's, or -1 when the run ran out
// of memory (the message shown).
int StoreTests(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
               const RunTable& runTable, const std::vector<uint32_t>* measured) {
    const std::vector<ScheduledTest> tests = ScheduledTests(selection, runTable);
    int nextCell = 0;
    for (size_t i = 0; i < tests.size(); ++i) {
        uint32_t score = 0;
        try {
            if (measured == nullptr) {
                score = tests[i].row->run(tests[i].loops);
            } else if (i < measured->size()) {
                score = (*measured)[i];
            } else {
                throw std::bad_alloc();  // measuring this test ran out of memory
            }
        } catch (const std::bad_alloc&) {
            // The tests' work buffers are their only allocations: without
            // them the run cannot go on, but everything stored so far stays.
            view.RepaintNow();
            view.ShowError(kOutOfMemoryMessage);
            return -1;
        }
        StoreCell(table.thisComputer[nextCell], tests[i].row->code, score);
        BuildPerformanceReport(table, report);
        view.RepaintNow();
        ++nextCell;
    }
    return nextCell;
}

// Runs the ticked drives into the cells from `nextCell` on. False when the
// run ran out of memory.
bool RunDrives(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
               const RunTable& runTable, int nextCell) {
    const int32_t factor = selection.longTestsFactor;
    if (runTable.disk == nullptr) {
        return true;
    }
    char skipped[27] = {};
    size_t skippedCount = 0;
    for (char drive = 'C'; drive <= 'Z'; ++drive) {
        if (!selection.testDrives[drive - 'A']) {
            continue;
        }
        // Never write past the last cell: drives that no longer fit are
        // listed for the user at the end of the run.
        if (nextCell + kDriveGroupCells > kCellCount) {
            skipped[skippedCount++] = drive;
            continue;
        }
        DiskResults results{};
        DiskError error;
        int status = -1;
        view.DiskTestStarting(drive);
        try {
            status = runTable.disk(drive, runTable.diskLoops * factor, results, error);
        } catch (const std::bad_alloc&) {
            view.RepaintNow();
            view.ShowError(kOutOfMemoryMessage);
            return false;
        }
        if (status != 0 && error.failure != nullptr) {
            view.ShowDiskError(error.failure->text, error.failure->caption, error.reason.c_str());
        }
        if (status == 0) {
            const int32_t rates[kDriveGroupCells - 1] = {
                results.readMax,  results.readAverage,  results.readMin,
                results.writeMax, results.writeAverage, results.writeMin,
            };
            for (int r = 0; r < kDriveGroupCells - 1; ++r) {
                StoreCell(table.thisComputer[nextCell + r], r == 0 ? drive : ' ', static_cast<uint32_t>(rates[r]));
            }
            // The CPU usage is signed: below 0 when the idle probe ran faster
            // during the transfers than at rest, which says how much noise the
            // figure carries. Unsigned, -5 would read as 4294967291.
            ResultCell& usage = table.thisComputer[nextCell + kDriveGroupCells - 1];
            usage.code[0] = ' ';
            FormatSignedScore(usage.value, results.cpuUsage);
            nextCell += kDriveGroupCells;
            BuildPerformanceReport(table, report);
        }
        view.RepaintNow();
    }
    if (skippedCount > 0) {
        char message[160];
        int length = std::snprintf(message, sizeof message, "%s", kDrivesDidNotFitMessage);
        for (size_t i = 0; i < skippedCount; ++i) {
            length += std::snprintf(message + length, sizeof message - static_cast<size_t>(length), "%s%c",
                                    i == 0 ? " " : ", ", skipped[i]);
        }
        view.ShowError(message);
    }
    return true;
}

bool Run(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
         const RunTable& runTable, const std::vector<uint32_t>* measured) {
    if (runInProgress) {
        return false;
    }
    RunGuard guard;
    ClearLines(report);
    ClearCells(table.thisComputer);
    view.FullRedraw();
    const int nextCell = StoreTests(selection, table, report, view, runTable, measured);
    return nextCell >= 0 && RunDrives(selection, table, report, view, runTable, nextCell);
}

}  // namespace

bool RunCheckedTests(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
                     const RunTable& runTable) {
    return Run(selection, table, report, view, runTable, nullptr);
}

bool StoreMeasuredRun(const TestSelection& selection, const std::vector<uint32_t>& scores, ResultTable& table,
                      ReportText& report, RunView& view, const RunTable& runTable) {
    return Run(selection, table, report, view, runTable, &scores);
}

}  // namespace korvanti
