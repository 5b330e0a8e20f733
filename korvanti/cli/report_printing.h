// What korvanti-cli prints on stdout at the end: the report, and after it how
// far the last run's measurements lay apart.
#pragma once
#include <ostream>

#include "repeated_measure.h"
#include "result_table.h"

namespace korvanti {

// The lines an export would write, with "\n" line breaks.
void PrintReport(std::ostream& out, const ReportText& report);

// After the report, when the last run measured otherwise than the menu
// does: how far each test's measurements lay apart, and the factor used.
void PrintSpread(std::ostream& out, const RepeatedMeasure& measure);

}  // namespace korvanti
