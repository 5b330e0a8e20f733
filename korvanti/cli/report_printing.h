// What korvanti-cli prints on stdout at the end: the report, and after it how
// far the last run's measurements lay apart and what N copies at once scored.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "repeated_measure.h"
#include "result_table.h"

namespace korvanti {

// The lines an export would write, with "\n" line breaks.
void PrintReport(std::ostream& out, const ReportText& report);

// After the report, when the last run measured otherwise than the menu
// does: how far each test's measurements lay apart, and the factor used.
void PrintSpread(std::ostream& out, const RepeatedMeasure& measure);

// One line per test of the last run with --until whose median's interval
// did not get within it: the test, the interval in scores and in percent of
// the median, and how many measurements gave it; none otherwise.
std::vector<std::string> UntilNotReachedLines(const RepeatedMeasure& measure);

// After the spread section: what the machine itself did around the last
// run, when it gave cause (processors of different speeds, steal time).
void PrintMachineNote(std::ostream& out, const RepeatedMeasure& measure);

// Per test the single score, the score of the copies and the scaling, when
// the last run measured more than one copy, for the tests whose measured
// score `table` still holds; nothing otherwise. A test whose copies gave no
// score shows "n/a"; a scaling above the number of copies is flagged, and
// measurements with copies that failed are counted below the lines.
void PrintCopiesSection(std::ostream& out, const RepeatedMeasure& measure, const ResultTable& table);

}  // namespace korvanti
