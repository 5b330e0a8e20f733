// The machine set as documents: the text report (one line per machine in
// order of index), the CSV (RFC 4180, one row per machine) and the JSON's
// "machines" and "skippedFiles" members.
#pragma once
#include <string>
#include <vector>

#include "json_writer.h"
#include "machine_set.h"

namespace korvanti {

// The set with its baseline, each machine's index against it and the order
// of the indexes.
struct Fleet {
    const std::vector<Machine>* machines = nullptr;
    const std::vector<SkippedFile>* skipped = nullptr;
    int baseline = 0;                  // a position in *machines (0 when empty)
    std::vector<MachineIndex> indexes;  // by position in *machines
    std::vector<size_t> order;          // highest index first
    // Two machines or more kept their measurements: the outputs give each
    // machine's verdicts against the baseline and the regressions.
    // Otherwise they are what they were before verdicts existed.
    bool compared = false;
    std::vector<MachineVerdicts> verdicts;  // by position; the baseline's empty
    std::vector<Regression> regressions;    // by position
};
// The fleet keeps the addresses of `machines` and `skipped`: both must
// outlive it, so a temporary for either does not compile.
Fleet MakeFleet(const std::vector<Machine>& machines, const std::vector<SkippedFile>& skipped, int baseline);
Fleet MakeFleet(std::vector<Machine>&& machines, const std::vector<SkippedFile>& skipped, int baseline) = delete;
Fleet MakeFleet(const std::vector<Machine>& machines, std::vector<SkippedFile>&& skipped, int baseline) = delete;

// The drive letters any machine has results of, in order.
std::string FleetDriveLetters(const Fleet& fleet);

// A machine's label as the report and the page show it: each control
// character (C0, DEL, and C1 when the label is valid UTF-8) a space, so that
// a line break in a brand shows and does not break the machine's row.
std::string ShownLabel(const std::string& label);

// The report: a header, a line per machine (at most 132 columns), the
// baseline's mark (*) explained, a noisy machine's mark (!) and its note,
// and the skipped files; when the set is compared, then each machine's
// verdicts against the baseline and the regressions. The index column widens
// for an index that needs it. The label column is as wide as the longest
// shown label, at least 26 and at most what the 132 columns leave free; it
// counts characters of valid UTF-8 sequences, each other byte being one
// character shown as '?'. A longer label is cut at a character.
std::string FleetReport(const Fleet& fleet);

// The CSV: a header row, one row per machine in set order (label, file, the
// seven scores, each drive's seven results, index, the tests it rests on,
// the machine's note, its lines joined by CR LF),
// then a row per skipped file with its reason in the "skipped" column. When
// the set is compared, more columns follow: the index's interval, each
// test's ratio, its interval, p and verdict, why a machine has none, and its
// regression. Fields
// holding a comma, a quote or a line break are quoted; lines end with CR LF.
// The whole is UTF-8: texts that are not UTF-8 are taken as code page 1252
// (TextAsUtf8), and a text that starts as a formula would (=, +, -, @, a
// tab or a CR) gets a leading '.
std::string FleetCsv(const Fleet& fleet);

// "machines" and "skippedFiles" as members of the object being written;
// when the set is compared, each machine has "verdicts" and "regression".
void WriteFleetJson(JsonWriter& json, const Fleet& fleet);

// A machine's note (Machine::note) as one text, its lines joined by
// `separator`; "" for a machine that is not noisy.
std::string NoteText(const Machine& machine, const char* separator);

// A test's short name for column heads ("Queens"), by its code: its
// catalogue row's; "" for a code that is no test's.
const char* ShortTestName(char code);

// A ratio of medians as the report and the page show it: three decimals
// ("1.042"), below 0.1 three significant digits ("0.0104").
std::string RatioText(double ratio);
// "[0.990, 1.013]"
std::string RatioIntervalText(double low, double high);
// A two-sided p: three decimals, "<0.001" below 0.001.
std::string PText(double p);
// A regression's tests, each with its ratio and interval, joined by
// `separator` ("Dhrystone 0.912 [0.890, 0.935]").
std::string RegressionText(const Regression& regression, const char* separator);

}  // namespace korvanti
