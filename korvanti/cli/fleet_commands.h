// korvanti-cli's set of machines: --add, --baseline and --csv, and the set
// as the report, the JSON and the page give it once --add was used. The set
// is this computer (when it has scores), the compared computer (the same),
// then every added machine in the order added.
#pragma once
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "machine_set.h"

namespace korvanti {

struct CliContext;
struct ResultsJsonExtras;

struct FleetState {
    bool used = false;  // --add was given: the outputs show the set
    std::vector<Machine> added;
    std::vector<SkippedFile> skipped;
    std::string missingReason;  // --missing: why the next --add's file may not exist
    std::string baselineChoice;
    bool baselineRefused = false;  // told once
    std::string thisFile;   // the file --load read this computer from
    std::string otherFile;  // the file --compare read
    std::time_t ranAt = 0;  // when the last --run began; 0: none
};

// Adds the machines of a file or folder; a file that cannot be added, or a
// folder without result files, is named on stderr and listed as skipped.
void AddFleetPath(CliContext& context, const char* path);
const char* CheckMissingReason(const char* value);
void SetFleetMissingReason(CliContext& context, const char* value);
const char* CheckBaseline(const char* value);
void SetFleetBaseline(CliContext& context, const char* value);
void WriteFleetCsv(CliContext& context, const char* target);
// The time and processors of the run and, with --add, the set's members.
ResultsJsonExtras FleetJsonExtras(CliContext& context);
// The page of the set (with --add).
std::string FleetHtml(CliContext& context);
// The report of the set, printed in place of the comparison (with --add).
void PrintFleetReport(CliContext& context, std::ostream& out);

// "2026-12-13T04:11:02Z"
std::string IsoTimeText(std::time_t time);

}  // namespace korvanti
