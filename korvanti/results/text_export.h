// Text export: the report lines on screen as a plain text file.
#pragma once
#include <string>

#include "result_table.h"

namespace korvanti {

// How many lines an export writes: every line up to the last non-empty one,
// so the description view (whose first lines are empty) is written whole and
// the performance report, whose separators hold a blank, is unchanged.
int ExportedLineCount(const ReportText& report);

// The file: those lines, each followed by CR LF; empty lines stay empty.
std::string ExportBytes(const ReportText& report);

}  // namespace korvanti
