// The comparison as one self-contained HTML page: a chart row of two bars per
// test, each drive's group, both descriptions and a foot line. The page holds
// no script and refers to nothing outside itself; every text is escaped.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "description_store.h"
#include "repeated_measure.h"
#include "result_table.h"

namespace korvanti {

// A test's score with one copy and with several copies running at once, and
// how it scaled, when the run measured that (--copies).
struct CopiesLine {
    char code = '\0';
    uint32_t single = 0;
    uint64_t together = 0;  // 0: the copies gave no score, shown "n/a"
    std::string scaling;    // as the report prints it ("1.94", "n/a")
};

struct HtmlPageInput {
    const ResultTable* table = nullptr;
    const DescriptionStore* store = nullptr;
    // The last run's measurements: with several per test, this computer's
    // bars get a whisker from the lowest to the highest.
    const RepeatedMeasure* measure = nullptr;
    // Copies run at once, and the scores they gave; below 2 or without
    // scores: no section for them. The run's measurements carry them when
    // the copies are measured: korvanti-cli fills these from there.
    int copies = 0;
    std::vector<CopiesLine> copiesScores;
    const char* program = "";
    const char* version = "";
    std::time_t writtenAt = 0;  // shown in UTC, at the foot
};

// The page, pure ASCII with "\n" line breaks, the same on every build. Only
// the foot's line holding the date and time depends on `writtenAt`.
std::string HtmlPage(const HtmlPageInput& input);

// `bytes` as HTML text: the five markup characters as references, bytes
// above 127 as the characters they are in code page 1252, and control
// characters as their visible pictures (U+2400...).
std::string HtmlText(const std::string& bytes);

}  // namespace korvanti
