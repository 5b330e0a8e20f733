// The description view: both machine descriptions side by side in the
// report lines, and the command that switches between it and the scores.
#pragma once
#include <string>
#include <vector>

#include "description_store.h"
#include "result_table.h"

namespace korvanti {

// One line of the description view: its label and each computer's text.
// A drive line of a computer with no n-th described drive has no text there.
struct DescriptionLine {
    int line;  // the report line it stands on
    const char* label;
    bool hasThis;
    std::string thisText;
    bool hasOther;
    std::string otherText;
};
// The lines of the description view, in report order.
std::vector<DescriptionLine> DescriptionViewLines(const DescriptionStore& store);

// Rewrites every line of `report` from `store` and sets showingDescription.
// Lines 2, 3 and 5 to 13 hold the general texts (the OS is not printed);
// from line 15 one block of four lines per described drive, this computer's
// n-th described drive beside the other computer's n-th, each block followed
// by an empty line. Blocks that would start past the last line are dropped.
void BuildDescriptionReport(const DescriptionStore& store, ReportText& report);

// "Show Description/Results": the description view if the scores are shown,
// the performance report if the description is. The caller repaints.
void ToggleDescriptionView(const ResultTable& table, const DescriptionStore& store, ReportText& report);

}  // namespace korvanti
