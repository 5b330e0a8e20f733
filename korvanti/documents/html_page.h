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

struct HtmlPageInput {
    const ResultTable* table = nullptr;
    const DescriptionStore* store = nullptr;
    // The last run's measurements: with several per test, this computer's
    // bars get a whisker from the lowest to the highest; with copies run at
    // once (settings().copies of 2 or more), a section of their scores for
    // the tests whose measured score the table still holds.
    const RepeatedMeasure* measure = nullptr;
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
