// Builds the fixed-width performance report from the result table.
#pragma once
#include <string>

#include "result_table.h"

namespace korvanti {

// Rewrites every line of `report` from the two lists of `table` and clears
// showingDescription.
void BuildPerformanceReport(const ResultTable& table, ReportText& report);
// The same on the program's own table and report.
void BuildPerformanceReport();

// The label with which the report's line of a test starts (26 columns, blanks
// included), by the test's cell code; nullptr for a code that is not a test's.
const char* TestLineLabel(char code);
// The same label without its padding (as JSON names the test); "" for a code
// that is not a test's.
std::string TestName(char code);

}  // namespace korvanti
