/*
 * Builds korvanti-cli's set of machines from the result table's two sides and the machines added
 * with --add, and turns it into CSV, JSON extras, an HTML page or a text report. Each output calls
 * MakeCurrentSet afresh, so the set reflects the table, the last run and the added files at the
 * moment of output. The --missing and --baseline handlers only store state in FleetState.
 * AddFleetPath and MakeCurrentSet later use that state, and a baseline that names no machine is
 * reported once and falls back to the first machine.
 */
#include "fleet_commands.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "cli_options.h"
#include "copy_process.h"
#include "description_store.h"
#include "file_commands.h"
#include "fleet_outputs.h"
#include "fleet_page.h"
#include "machine_check.h"
#include "machine_files.h"
#include "result_table.h"
#include "results_json.h"
#include "version.h"

namespace korvanti {

namespace {

// A side of the table as a machine, when it holds any score.
bool SideMachine(const ResultCell (&cells)[kCellCount], const MachineDescription& description,
                 const std::string& file, const char* fallback, Machine& machine) {
    // An empty code in the first cell is taken to mean that the side holds no scores, so that side
    // is left out of the set.
    if (cells[0].code[0] == '\0') {
        return false;
    }
    std::memcpy(machine.cells, cells, sizeof machine.cells);
    std::memcpy(&machine.description, &description, sizeof description);
    machine.file = file;
    machine.baseLabel = fallback;
    return true;
}

// The set as it stands, labelled, and its baseline.
struct CurrentSet {
    std::vector<Machine> machines;
    int baseline = 0;
};

CurrentSet MakeCurrentSet(CliContext& context) {
    FleetState& fleet = context.fleet;
    CurrentSet set;
    Machine self;
    // The order of pushes gives the set's order: this computer, then the other computer, then the
    // added machines in the order added.
    if (SideMachine(resultTable.thisComputer, descriptionStore.thisMachine, fleet.thisFile, "This computer", self)) {
        // Run details are attached only after a --run; ranAt stays 0 when the scores came only
        // from --load.
        if (fleet.ranAt != 0) {
            self.runTime = IsoTimeText(fleet.ranAt);
            self.processors = OnlineProcessorCount();
            self.program = "korvanti-cli";
            self.version = SUITE_VERSION_TEXT;
            self.note = MachineNoteLines(context.measure.machine());
            for (const TestMeasurement& test : context.measure.measurements()) {
                // A test whose score a --load has replaced since: its
                // measurements are of another score, and tell nothing of it.
                if (!TableShowsMeasured(resultTable, test)) {
                    continue;
                }
                MachineTestRun run;
                run.code = test.code;
                run.count = static_cast<int>(test.scores.size());
                run.min = test.Min();
                run.max = test.Max();
                // Every run records the same copy count, the one in the last run's settings.
                run.copies = context.measure.settings().copies;
                run.copiesScore = test.CopiesMedian();
                run.scores.assign(test.scores.begin(), test.scores.end());
                self.runs.push_back(run);
            }
        }
        set.machines.push_back(std::move(self));
    }
    Machine other;
    if (SideMachine(resultTable.otherComputer, descriptionStore.otherMachine, fleet.otherFile, "Other computer",
                    other)) {
        set.machines.push_back(std::move(other));
    }
    set.machines.insert(set.machines.end(), fleet.added.begin(), fleet.added.end());
    LabelMachines(set.machines);
    set.baseline = FindBaseline(set.machines, fleet.baselineChoice);
    // A negative baseline means the choice matched no machine. The error is shown at most once
    // until --baseline is given again, and the first machine becomes the baseline. An empty set
    // shows nothing but still gets 0.
    if (set.baseline < 0) {
        if (!fleet.baselineRefused && !set.machines.empty()) {
            context.view.ShowError(("korvanti-cli: --baseline '" + fleet.baselineChoice +
                                    "' names no machine of the set; the first is the baseline")
                                       .c_str());
            fleet.baselineRefused = true;
        }
        set.baseline = 0;
    }
    return set;
}

void WriteTo(CliContext& context, const char* target, const std::string& bytes) {
    // A target of "-" sends the bytes to the output stream instead of a file and clears
    // reportToOut; any other target goes to SaveBytes.
    if (std::strcmp(target, "-") == 0) {
        context.out << bytes;
        context.reportToOut = false;
    } else {
        SaveBytes(target, bytes, context.view);
    }
}

}  // namespace

std::string IsoTimeText(std::time_t time) {
    // gmtime_s and gmtime_r take their arguments in opposite orders. Both fill parts with UTC
    // fields, which is why the text ends in "Z": time 0 gives "1970-01-01T00:00:00Z".
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &time);
#else
    gmtime_r(&time, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

void AddFleetPath(CliContext& context, const char* path) {
    FleetState& fleet = context.fleet;
    fleet.used = true;
    // Remembering the size lets the loop below report only the skips from this call, not those
    // from earlier --add options.
    const size_t skippedBefore = fleet.skipped.size();
    std::string missingReason;
    // The --missing reason is swapped out, so it applies to this one --add only and is empty for
    // the next.
    missingReason.swap(fleet.missingReason);
    std::error_code error;
    // Only a path known not to exist is skipped with the given reason. If there is no reason, the
    // path exists, or the existence check itself fails, AddMachines handles the path as usual.
    if (!missingReason.empty() && !std::filesystem::exists(std::filesystem::path(path), error) && !error) {
        fleet.skipped.push_back({path, missingReason});
    } else {
        AddMachines(path, fleet.added, fleet.skipped);
    }
    for (size_t i = skippedBefore; i < fleet.skipped.size(); ++i) {
        context.view.ShowError(
            ("korvanti-cli: skipped " + fleet.skipped[i].file + ": " + fleet.skipped[i].reason).c_str());
    }
}

// Returns an error text for an empty value and nullptr to accept it.
const char* CheckMissingReason(const char* value) {
    return *value == '\0' ? "needs the reason a file may be missing" : nullptr;
}

void SetFleetMissingReason(CliContext& context, const char* value) { context.fleet.missingReason = value; }

const char* CheckBaseline(const char* value) {
    return *value == '\0' ? "needs a machine's label or its number from 1" : nullptr;
}

void SetFleetBaseline(CliContext& context, const char* value) {
    context.fleet.baselineChoice = value;
    // A new choice clears the refusal, so a new choice that matches nothing is reported again.
    context.fleet.baselineRefused = false;
}

void WriteFleetCsv(CliContext& context, const char* target) {
    const CurrentSet set = MakeCurrentSet(context);
    WriteTo(context, target, FleetCsv(MakeFleet(set.machines, context.fleet.skipped, set.baseline)));
}

ResultsJsonExtras FleetJsonExtras(CliContext& context) {
    ResultsJsonExtras extras;
    if (context.fleet.ranAt != 0) {
        extras.runTime = IsoTimeText(context.fleet.ranAt);
    }
    extras.processors = OnlineProcessorCount();
    if (context.fleet.used) {
        // The set is built now and shared into the callback, so the JSON shows the set as it stood
        // when the extras were made. The skipped list is read through a pointer only when the JSON
        // is written, so the context must outlive the callback.
        auto set = std::make_shared<CurrentSet>(MakeCurrentSet(context));
        const std::vector<SkippedFile>* skipped = &context.fleet.skipped;
        extras.more = [set, skipped](JsonWriter& json) {
            WriteFleetJson(json, MakeFleet(set->machines, *skipped, set->baseline));
        };
    }
    return extras;
}

std::string FleetHtml(CliContext& context) {
    const CurrentSet set = MakeCurrentSet(context);
    FleetPageInput page;
    page.fleet = MakeFleet(set.machines, context.fleet.skipped, set.baseline);
    page.program = "korvanti-cli";
    page.version = SUITE_VERSION_TEXT;
    // writtenAt is when the page is made, while runTime in the set is when the last run began.
    page.writtenAt = std::time(nullptr);
    return FleetPage(page);
}

void PrintFleetReport(CliContext& context, std::ostream& out) {
    const CurrentSet set = MakeCurrentSet(context);
    out << FleetReport(MakeFleet(set.machines, context.fleet.skipped, set.baseline));
}

}  // namespace korvanti
