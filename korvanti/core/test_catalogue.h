// The seven processor and memory tests, one row each, in the fixed order in
// which they run and their scores stand in a list and in the report. The
// menu's items, the run, the report's lines, korvanti-cli's options and the
// JSON names and the machine set's column heads are all read from this
// table: a new test is a row here, its kernel, its flag in TestSelection and
// its menu item.
#pragma once
#include <cstddef>
#include <cstdint>

#include "test_selection.h"

namespace korvanti {

using TestOperation = uint32_t (*)(int32_t loops);

// What a row is made of, each of its own type: a row names every value it is
// given, and two values given in each other's place do not compile.
struct MenuItem { int id; };
struct CellCode { char code; };
struct ReportLabel { const char* text; };
struct ReportUnit { const char* text; };
struct ShortName { const char* text; };
struct CliOptionName { const char* text; };
struct HelpName { const char* text; };
struct LoopCount { int32_t loops; };
struct WorkPerLoop { int32_t work; };

struct TestRow {
    constexpr TestRow(bool TestSelection::*flag_, MenuItem menu, CellCode cell, ReportLabel label_, ReportUnit unit_,
                      ShortName shortName_, CliOptionName option_, HelpName helpName_, TestOperation run_,
                      LoopCount loops_, WorkPerLoop work)
        : flag(flag_), menuId(menu.id), code(cell.code), label(label_.text), unit(unit_.text),
          shortName(shortName_.text), option(option_.text), helpName(helpName_.text), run(run_),
          loops(loops_.loops), workPerLoop(work.work) {}

    bool TestSelection::*flag;  // ticks the test
    int menuId;                 // the menu item that toggles the flag
    char code;                  // the code of its cells in a list and in result files
    const char* label;          // the report line's label (the report pads it to 26 columns); JSON's name
    const char* unit;           // the report line's unit (padded to 9 columns there)
    const char* shortName;      // the column head of the machine set's report and page, at most 10
                                // characters ("Queens")
    const char* option;         // korvanti-cli's option that toggles the flag
    const char* helpName;       // the test in korvanti-cli's help: "tick (or untick) the NAME test"
    TestOperation run;          // the kernel: runs `loops` loops, returns the score
    int32_t loops;              // the loop count for longTestsFactor 1
    int32_t workPerLoop;        // what one loop adds to the kernel's 32-bit work count

    // The largest loop count whose work stays below the largest 32-bit value
    // (a loop index can still go one past it): korvanti-cli's longer
    // measurements never go beyond it.
    int32_t maxLoops() const { return (INT32_MAX - 1) / workPerLoop; }
};

extern const TestRow kTestCatalogue[];
extern const size_t kTestCount;

// The row of a cell code among `count` rows (a run table's), or nullptr.
const TestRow* FindTestByCode(const TestRow* rows, size_t count, char code);
// The catalogue's row of a cell code, or nullptr for a code that is not a
// test's.
const TestRow* FindTestByCode(char code);
// The row of a menu item, or nullptr for an item that is not a test's.
const TestRow* FindTestByMenuId(int id);

}  // namespace korvanti
