// "Run checked tests": runs the ticked tests in the fixed order, stores each
// score in thisComputer and has the report rebuilt and repainted as it goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk_throughput.h"
#include "result_table.h"
#include "test_selection.h"

namespace korvanti {

using TestOperation = uint32_t (*)(int32_t loops);
// Returns 0 on success, -1 on failure (having told the user itself).
using DiskOperation = int (*)(char drive, int32_t loops, DiskResults& results);

// One row of the run table: the flag that ticks the test, its cell code, the
// operation and its loop count for longTestsFactor 1. maxLoops is the largest
// loop count whose score arithmetic stays within 32 bits: a run that measures
// longer than the table's count (korvanti-cli --min-time) stays below it.
struct TestRow {
    bool TestSelection::*flag;
    char code;
    TestOperation run;
    int32_t loops;
    int32_t maxLoops = INT32_MAX;
};

struct RunTable {
    const TestRow* rows;
    size_t rowCount;
    DiskOperation disk;      // nullptr: no drive is tested
    int32_t diskLoops;       // per drive, for longTestsFactor 1
};

// The program's run table: the tests in their fixed order.
const RunTable& ProgramRunTable();

// What the run needs of the window that shows the report.
class RunView {
public:
    virtual ~RunView() = default;
    // Invalidate the whole client area with erasing, repaint at once.
    virtual void FullRedraw() = 0;
    // Invalidate the whole client area without erasing, repaint at once.
    virtual void RepaintNow() = 0;
    // A message the user must see (stop icon, OK button).
    virtual void ShowError(const char* text) = 0;
};

// A ticked test of a run and its loop count (Long tests applied).
struct ScheduledTest {
    const TestRow* row;
    int32_t loops;
};

// How a run obtains the score of one test. Without one the run calls the
// test once with its loop count, as the window does; korvanti-cli measures
// longer and more often through it.
class TestMeasure {
public:
    virtual ~TestMeasure() = default;
    // Called before the first Measure of a run with every test the run will
    // ask for, in run order, so that a measure can measure them all at once.
    // It does not throw: a test that ran out of memory here throws from its
    // Measure.
    virtual void Prepare(const std::vector<ScheduledTest>& tests) { (void)tests; }
    // The score to store for `row`, whose loop count for this run is `loops`.
    // Lets std::bad_alloc of the test through.
    virtual uint32_t Measure(const TestRow& row, int32_t loops) = 0;
};

// Runs every ticked test of `selection` into `table`/`report`. Returns false
// when the run ended early (out of memory).
bool RunCheckedTests(const TestSelection& selection, ResultTable& table, ReportText& report, RunView& view,
                     const RunTable& runTable = ProgramRunTable(), TestMeasure* measure = nullptr);

// True while a run is in progress: commands that reach the window then (for
// example through an error message box's own message loop) must not start.
bool RunInProgress();

extern const char* const kOutOfMemoryMessage;
extern const char* const kDrivesDidNotFitMessage;

}  // namespace korvanti
