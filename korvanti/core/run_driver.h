// "Run checked tests": runs the ticked tests in the fixed order, stores each
// score in thisComputer and has the report rebuilt and repainted as it goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk_throughput.h"
#include "result_table.h"
#include "run_view.h"
#include "test_catalogue.h"
#include "test_selection.h"

namespace korvanti {

// Returns 0 on success, -1 with `error` set on failure.
using DiskOperation = int (*)(char drive, int32_t loops, DiskResults& results, DiskError& error);

// The tests a run can call, in their fixed order, and the disk test.
struct RunTable {
    const TestRow* rows;
    size_t rowCount;
    DiskOperation disk;      // nullptr: no drive is tested
    int32_t diskLoops;       // per drive, for longTestsFactor 1
};

// The program's run table: the catalogue's tests and the disk test.
const RunTable& ProgramRunTable();

// A ticked test of a run and its loop count (Long tests applied).
struct ScheduledTest {
    const TestRow* row;
    int32_t loops;
};

// The ticked tests of `selection`, in run order.
std::vector<ScheduledTest> ScheduledTests(const TestSelection& selection, const RunTable& runTable = ProgramRunTable());

// Runs every ticked test of `selection` once with its loop count into
// `table`/`report`, then the ticked drives. Returns false when the run ended
// early (out of memory).
bool RunCheckedTests(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
                     const RunTable& runTable = ProgramRunTable());

// The same with the tests measured beforehand (korvanti-cli measures longer
// and more often): `scores` holds the score of each of ScheduledTests(), in
// order. Fewer scores mean that measuring ran out of memory at the first one
// missing; the run stores those before it and ends there. The drives are
// run as RunCheckedTests runs them.
bool StoreMeasuredRun(const TestSelection& selection, const std::vector<uint32_t>& scores, ResultTable& table,
                      ReportText& report, RunView& view, const RunTable& runTable = ProgramRunTable());

// True while a run is in progress: commands that reach the window then (for
// example through an error message box's own message loop) must not start.
bool RunInProgress();

extern const char* const kOutOfMemoryMessage;
extern const char* const kDrivesDidNotFitMessage;

}  // namespace korvanti
