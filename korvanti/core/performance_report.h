// Builds the fixed-width performance report from the result table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "result_table.h"

namespace korvanti {

// Rewrites every line of `report` from the two lists of `table` and clears
// showingDescription.
void BuildPerformanceReport(const ResultTable& table, ReportText& report);
// The same on the program's own table and report.
void BuildPerformanceReport();

// One test's line of the comparison: each side's score text, and this
// computer's score in percent of the other's (the report's "relative
// performance").
struct TestComparison {
    char code = '\0';
    bool hasThis = false;   // the report prints a line only for these
    bool hasOther = false;
    std::string thisValue;  // the value texts as stored ("      1234")
    std::string otherValue;
    bool hasPercent = false;  // both sides, the other's score is not 0 and neither
                              // side's digits go beyond a score's 32 bits
    uint64_t percent = 0;     // 0 without one, as the report prints it
};
// The tests either computer has, in the report's order.
std::vector<TestComparison> CompareTests(const ResultTable& table);
// The report's Total: the mean of the percentages; false when there is none.
bool TotalPercent(const std::vector<TestComparison>& rows, uint64_t& total);

// A drive group of the report: the seven cells from `first` in both lists,
// the drive's letter for each computer that has a group there ('\0' if not).
struct DriveComparison {
    int first;
    char thisLetter;
    char otherLetter;
};
std::vector<DriveComparison> CompareDrives(const ResultTable& table);
// A drive group's line `row` (0..6): its label and unit, unpadded.
const char* DriveLineLabel(int row);
const char* DriveLineUnit(int row);

// The test's name by its cell code: its report line's label (which the report
// pads to 26 columns), as JSON and the page name it too; "" for a code that is
// not a test's.
std::string TestName(char code);

}  // namespace korvanti
