// The machine set as one self-contained HTML page: the index chart, a chart
// per test with a bar per machine (whiskers and N-copy scores where a
// machine's JSON has them), a table of every machine's index and scores,
// where the set is compared each machine's verdicts against the baseline,
// series of one machine over time (a regression marked), each machine's
// drives and the descriptions. No script, nothing outside it.
#pragma once
#include <ctime>
#include <string>

#include "fleet_outputs.h"

namespace korvanti {

// The charts show at most this many machines: of a larger set, the half of
// highest index and the half of lowest (machines without an index count as
// lowest), the page says so, and its table of every machine holds them all.
constexpr size_t kFleetChartMachines = 100;

struct FleetPageInput {
    Fleet fleet;
    const char* program = "";
    const char* version = "";
    std::time_t writtenAt = 0;  // shown in UTC, at the foot
};

std::string FleetPage(const FleetPageInput& input);

// `bytes` as HTML text: valid UTF-8 as the characters it encodes, anything
// else byte by byte as code page 1252; the markup characters as references,
// control characters as their pictures (U+2400...). Pure ASCII.
std::string FleetText(const std::string& bytes);

// A whole number with its digits in groups of three ("27,150,300").
std::string GroupedNumber(int64_t value);

}  // namespace korvanti
