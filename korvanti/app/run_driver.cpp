/*
 * Runs the ticked tests of a TestSelection in run-table order and stores each score in the next
 * free cell of thisComputer. The report is rebuilt and repainted after each score. It then runs
 * the disk test for each ticked drive from C to Z. A file-scope flag, held by RunGuard for the
 * whole run, makes a nested call return false at once. An optional TestMeasure is first given the
 * whole schedule and then asked for each score, in place of a direct call of the test.
 */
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

// Its destructor clears the flag on every way out of RunCheckedTests, the early out-of-memory
// returns included.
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

bool RunCheckedTests(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
                     const RunTable& runTable, TestMeasure* measure) {
    // A command that reaches the window during a run is refused here, so no second run writes into
    // the same table.
    if (runInProgress) {
        return false;
    }
    RunGuard guard;
    // This computer's old scores and the report's lines are cleared before the first test, so the
    // report never mixes two runs. The other computer's list is kept.
    ClearLines(report);
    ClearCells(table.thisComputer);
    view.FullRedraw();

    const int32_t factor = selection.longTestsFactor;
    if (measure != nullptr) {
        std::vector<ScheduledTest> tests;
        for (size_t i = 0; i < runTable.rowCount; ++i) {
            if (selection.*(runTable.rows[i].flag)) {
                // The loop counts given to Prepare are the same ones Measure gets below: the row's
                // loops times the factor.
                tests.push_back({&runTable.rows[i], runTable.rows[i].loops * factor});
            }
        }
        measure->Prepare(tests);
    }
    int nextCell = 0;
    for (size_t i = 0; i < runTable.rowCount; ++i) {
        const TestRow& row = runTable.rows[i];
        if (!(selection.*row.flag)) {
            continue;
        }
        uint32_t score = 0;
        try {
            const int32_t loops = row.loops * factor;
            score = measure != nullptr ? measure->Measure(row, loops) : row.run(loops);
        } catch (const std::bad_alloc&) {
            // The tests' work buffers are their only allocations: without
            // them the run cannot go on, but everything stored so far stays.
            view.RepaintNow();
            view.ShowError(kOutOfMemoryMessage);
            return false;
        }
        // Cells fill up from index 0 with no gaps; nextCell counts the cells stored so far.
        StoreCell(table.thisComputer[nextCell], row.code, score);
        BuildPerformanceReport(table, report);
        view.RepaintNow();
        ++nextCell;
    }

    if (runTable.disk == nullptr) {
        return true;
    }
    // Zero-initialised, with room for every letter and a terminating NUL.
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
        // Stays -1 unless the disk operation returns, so only a returned 0 stores results.
        int status = -1;
        try {
            status = runTable.disk(drive, runTable.diskLoops * factor, results);
        } catch (const std::bad_alloc&) {
            view.RepaintNow();
            view.ShowError(kOutOfMemoryMessage);
            return false;
        }
        // On failure nothing is stored and nextCell stays put, so the next drive's group takes
        // these cells.
        if (status == 0) {
            const int32_t rates[kDriveGroupCells - 1] = {
                results.readMax,  results.readAverage,  results.readMin,
                results.writeMax, results.writeAverage, results.writeMin,
            };
            for (int r = 0; r < kDriveGroupCells - 1; ++r) {
                // The group's first cell carries the drive letter as its code and the rest carry '
                // '. This is the pattern CompareDrives looks for.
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
        // The skipped letters are appended after the message, for example "... not tested: D, E".
        int length = std::snprintf(message, sizeof message, "%s", kDrivesDidNotFitMessage);
        for (size_t i = 0; i < skippedCount; ++i) {
            length += std::snprintf(message + length, sizeof message - static_cast<size_t>(length), "%s%c",
                                    i == 0 ? " " : ", ", skipped[i]);
        }
        view.ShowError(message);
    }
    return true;
}

}  // namespace korvanti
