#include "cli_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "copies.h"
#include "description_store.h"
#include "disk_platform.h"
#include "file_commands.h"
#include "html_page.h"
#include "machine_detect.h"
#include "results_json.h"
#include "run_driver.h"
#include "system_facts.h"
#include "test_selection.h"
#include "version.h"

namespace korvanti {

namespace {

void Tick(bool TestSelection::*flag) {
    testSelection.*flag = !(testSelection.*flag);
}

// Ticks every processor and memory test (not the drives).
void TickAllTests() {
    for (size_t i = 0; i < kTestCount; ++i) {
        testSelection.*(kTestCatalogue[i].flag) = true;
    }
}

// A description text named on the command line: one of the general texts,
// or "X:harddisk", "X:controller", "X:driver" of drive X ('C'..'Z').
struct DescriptionField {
    int general = -1;  // index into kGeneralTexts
    int drive = -1;    // index of the drive, with `driveText`
    DriveText driveText = nullptr;
};

bool FindDescriptionField(const std::string& name, DescriptionField& field) {
    for (int i = 0; i < kGeneralTextCount; ++i) {
        if (name == kGeneralTexts[i].name) {
            field.general = i;
            return true;
        }
    }
    if (name.size() < 3 || name[1] != ':') {
        return false;
    }
    const int drive = DriveIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    for (const DriveTextInfo& text : kDriveTexts) {
        if (drive >= 0 && name.compare(2, std::string::npos, text.name) == 0) {
            field.drive = drive;
            field.driveText = text.field;
            return true;
        }
    }
    return false;
}

// "FIELD=TEXT": a known field and a text that fits one line of a result file.
const char* CheckDescription(const char* value) {
    const char* equals = std::strchr(value, '=');
    DescriptionField field;
    if (equals == nullptr || !FindDescriptionField(std::string(value, equals), field)) {
        return "needs FIELD=TEXT with a FIELD that --help lists";
    }
    if (std::strpbrk(equals + 1, "\r\n") != nullptr) {
        return "has a line break: a description text is one line";
    }
    if (std::strlen(equals + 1) > static_cast<size_t>(kTextLength)) {
        return "has a text of more than 63 characters";
    }
    return nullptr;
}

// "X" or "X=DIR": a drive letter C..Z (either case), and the folder that
// stands for it.
const char* CheckDrive(const char* value) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    if (letter < 'C' || letter > 'Z' || (value[1] != '\0' && value[1] != '=') ||
        (value[1] == '=' && value[2] == '\0')) {
        return "needs a drive letter C to Z, or X=DIR";
    }
    return nullptr;
}

void Describe(const char* value) {
    const char* equals = std::strchr(value, '=');
    DescriptionField field;
    FindDescriptionField(std::string(value, equals), field);
    MachineDescription& machine = descriptionStore.thisMachine;
    if (field.general >= 0) {
        StoreText(machine.texts[field.general], equals + 1);
    } else {
        DescribeDrive(machine, field.drive, field.driveText, equals + 1);
    }
}

int DriveOfArgument(const char* value) {
    return value[0] != '\0' && value[1] == '\0'
               ? DriveIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))))
               : -1;
}

const char* CheckDriveLetter(const char* value) {
    return DriveOfArgument(value) < 0 ? "needs a drive letter C to Z" : nullptr;
}

// Ticks drive X; X=DIR also makes DIR its folder, X alone the drive's own
// (the current folder on Linux).
void TickDrive(const char* value) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    testSelection.testDrives[letter - 'A'] = true;
    SetDriveFolder(letter, value[1] == '=' ? value + 2 : nullptr);
}

// Runs the ticked tests: korvanti-cli measures them as the settings so far
// say, then the run stores their scores and runs the drives.
void Run(CliContext& context) {
    const std::time_t startedAt = std::time(nullptr);
    CopiesRunner copies(ThisProgramPath());
    const std::vector<uint32_t> scores =
        context.measure.MeasureRun(context.settings, ScheduledTests(testSelection), &context.progress, &copies);
    copies.Stop();
    context.fleet.ranAt = startedAt;
    context.fleet.thisFile.clear();
    StoreMeasuredRun(testSelection, scores, resultTable, reportText, context.view);
    context.progress.Clear();
    if (!copies.error().empty()) {
        context.view.ShowError(("korvanti-cli: the copies were not measured: " + copies.error()).c_str());
    }
}

// N: a whole number from 1 to 1024, or "all".
const char* CheckCopies(const char* value) {
    char* end = nullptr;
    const long count = std::strtol(value, &end, 10);
    if (std::strcmp(value, "all") != 0 && (end == value || *end != '\0' || count < 1 || count > 1024)) {
        return "needs a whole number from 1 to 1024, or all";
    }
    return nullptr;
}

// SECONDS: a decimal number from 0 to an hour.
const char* CheckMinTime(const char* value) {
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    if (end == value || *end != '\0' || !(seconds >= 0.0 && seconds <= 3600.0)) {
        return "needs a number of seconds from 0 to 3600";
    }
    return nullptr;
}

// N: a whole number from 1 to 1000.
const char* CheckRepeat(const char* value) {
    char* end = nullptr;
    const long count = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || count < 1 || count > 1000) {
        return "needs a whole number from 1 to 1000";
    }
    return nullptr;
}

const char* CheckFileName(const char* value) { return *value == '\0' ? "needs a file name, or -" : nullptr; }

// A document to the file `target`, or to stdout for "-", which then carries
// it alone.
void WriteDocument(CliContext& context, const char* target, const std::string& bytes) {
    if (std::strcmp(target, "-") == 0) {
        context.out << bytes;
        context.reportToOut = false;
    } else {
        SaveBytes(target, bytes, context.view);
    }
}

void WriteJson(CliContext& context, const char* target) {
    WriteDocument(context, target,
                  ResultsJson(resultTable, descriptionStore, context.measure, FleetJsonExtras(context)));
}

// The comparison as it stands now as an HTML page, dated now.
void WriteHtml(CliContext& context, const char* target) {
    if (context.fleet.used) {
        WriteDocument(context, target, FleetHtml(context));
        return;
    }
    HtmlPageInput page;
    page.table = &resultTable;
    page.store = &descriptionStore;
    page.measure = &context.measure;
    page.program = "korvanti-cli";
    page.version = SUITE_VERSION_TEXT;
    page.writtenAt = std::time(nullptr);
    page.copies = context.measure.settings().copies;
    for (const TestMeasurement& test : context.measure.measurements()) {
        char scaling[32];
        std::snprintf(scaling, sizeof scaling, "%.2f", test.Scaling());  // as the copies' section prints it
        page.copiesScores.push_back({test.code, test.Median(), test.CopiesMedian(), scaling});
    }
    WriteDocument(context, target, HtmlPage(page));
}

// The commands besides the tests' own options, in the order --help lists
// them after those.
const CliOption kCommands[] = {
    {"--all", false, [](CliContext&, const char*) { TickAllTests(); },
     "tick all seven processor and memory tests"},
    {"--drive", true, [](CliContext&, const char* value) { TickDrive(value); },
     "tick drive X (C to Z) for the disk test, its test file in DIR;\n"
     "without DIR in the current folder (Windows: drive X's current folder)",
     "X[=DIR]", CheckDrive},
    {"--long", false,
     [](CliContext&, const char*) { testSelection.longTestsFactor = testSelection.longTestsFactor == 1 ? 2 : 1; },
     "toggle Long tests (every loop count doubled)"},
    {"--min-time", true,
     [](CliContext& context, const char* value) { context.settings.minSeconds = std::strtod(value, nullptr); },
     "later runs measure each test for at least SECONDS: its loop count\n"
     "times a whole factor found by doubling (0: the menu's counts)",
     "SECONDS", CheckMinTime},
    {"--repeat", true,
     [](CliContext& context, const char* value) { context.settings.repeat = std::atoi(value); },
     "later runs measure each test N times and keep the median;\n"
     "the report is then followed by each test's min, median, max\n"
     "and factor", "N", CheckRepeat},
    {"--copies", true,
     [](CliContext& context, const char* value) {
         context.settings.copies = std::strcmp(value, "all") == 0 ? OnlineProcessorCount() : std::atoi(value);
     },
     "later runs measure each processor and memory test again with N\n"
     "copies at once (all: one per processor); the report is then\n"
     "followed by each test's single and N-copy score and their ratio",
     "N|all", CheckCopies},
    {"--run", false, [](CliContext& context, const char*) { Run(context); }, "run the ticked tests"},
    {"--load", true,
     [](CliContext& context, const char* value) {
         context.view.Choose(value);
         context.fleet.thisFile = value;
         OpenResultsCommand(TheProgramData(), Side::kThisComputer, context.view);
     },
     "Load...: this computer's scores and description from a result file"},
    {"--compare", true,
     [](CliContext& context, const char* value) {
         context.view.Choose(value);
         context.fleet.otherFile = value;
         OpenResultsCommand(TheProgramData(), Side::kOtherComputer, context.view);
     },
     "Compare...: the other computer's scores and description from a file"},
    {"--save", true,
     [](CliContext& context, const char* value) {
         context.view.Choose(value);
         SaveAsCommand(TheProgramData(), context.view);
     },
     "Save as...: this computer's scores and description to a result file"},
    {"--export", true,
     [](CliContext& context, const char* value) {
         context.view.Choose(value);
         ExportCommand(TheProgramData(), context.view);
     },
     "Export...: the report as it stands now to a text file"},
    {"--json", true, [](CliContext& context, const char* value) { WriteJson(context, value); },
     "the table, both descriptions and the last run's measurements as\n"
     "JSON to FILE, or to stdout for - (the report is then not printed)",
     "FILE", CheckFileName},
    {"--html", true, [](CliContext& context, const char* value) { WriteHtml(context, value); },
     "the comparison as it stands now as one HTML page with charts, to\n"
     "FILE or to stdout for - (the report is then not printed)",
     "FILE", CheckFileName},
    {"--add", true, [](CliContext& context, const char* value) { AddFleetPath(context, value); },
     "add a machine to the set from a result file or korvanti-cli's JSON,\n"
     "or every .kvr and .json of a folder; with --add the report, --json,\n"
     "--csv and --html show the set: this computer, the compared one and\n"
     "each added machine, with an index against the baseline",
     "FILE|DIR", CheckFileName},
    {"--baseline", true, [](CliContext& context, const char* value) { SetFleetBaseline(context, value); },
     "the set's baseline (index 100): a machine's label or its number\n"
     "in the set from 1 (default: the first)",
     "LABEL|N", CheckBaseline},
    {"--csv", true, [](CliContext& context, const char* value) { WriteFleetCsv(context, value); },
     "the set as CSV, one row per machine, to FILE or to stdout for -",
     "FILE", CheckFileName},
    {"--show-description", false,
     [](CliContext& context, const char*) { ShowDescriptionCommand(TheProgramData(), context.view); },
     "Show Description/Results: scores or both descriptions"},
    {"--describe", true, [](CliContext&, const char* value) { Describe(value); },
     "set a text of this computer's description (at most 63 characters);\n"
     "FIELD is brand, model, motherboard, cpu, internal-clock,\n"
     "external-clock, cache-size, cache-type, ram-size, ram-type,\n"
     "ram-speed or os, or X:harddisk, X:controller or X:driver of\n"
     "drive X (C to Z), which also makes drive X described",
     "FIELD=TEXT", CheckDescription},
    {"--detect", false,
     [](CliContext&, const char*) {
         DetectDescription(descriptionStore.thisMachine, TheSystemFacts(), testSelection.testDrives, DriveFolder);
     },
     "fill this computer's empty texts from the system: cpu, cache-size,\n"
     "ram-size, os, and X:harddisk of each drive ticked so far (its model)"},
    {"--forget-drive", true,
     [](CliContext&, const char* value) { ForgetDrive(descriptionStore.thisMachine, DriveOfArgument(value)); },
     "drive X no longer described (its texts kept, as Delete does)", "X", CheckDriveLetter},
    {"--help", false,
     [](CliContext& context, const char*) {
         PrintHelp(context.out);
         context.reportToOut = false;
     },
     "show this help"},
};

}  // namespace

const std::vector<CliOption>& CliOptions() {
    static const std::vector<CliOption> options = [] {
        std::vector<CliOption> all;
        for (size_t i = 0; i < kTestCount; ++i) {
            const TestRow& test = kTestCatalogue[i];
            CliOption option{test.option, false, nullptr, std::string("tick (or untick) the ") + test.name + " test"};
            option.test = &test;
            all.push_back(option);
        }
        all.insert(all.end(), std::begin(kCommands), std::end(kCommands));
        return all;
    }();
    return options;
}

const CliOption* FindCliOption(const char* name) {
    for (const CliOption& option : CliOptions()) {
        if (std::strcmp(option.name, name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

bool CheckCommandLine(int argc, const char* const* argv, std::ostream& err) {
    for (int i = 1; i < argc; ++i) {
        const CliOption* option = FindCliOption(argv[i]);
        if (option == nullptr) {
            err << "korvanti-cli: unknown argument '" << argv[i] << "' (see --help)\n";
            return false;
        }
        if (option->takesValue) {
            if (i + 1 >= argc) {
                err << "korvanti-cli: " << option->name << " needs " << option->valueName << '\n';
                return false;
            }
            ++i;
            if (const char* problem = option->check ? option->check(argv[i]) : nullptr) {
                err << "korvanti-cli: " << option->name << " '" << argv[i] << "' " << problem << '\n';
                return false;
            }
        }
    }
    return true;
}

void ApplyOption(const CliOption& option, CliContext& context, const char* value) {
    if (option.test != nullptr) {
        Tick(option.test->flag);
    } else {
        option.handle(context, value);
    }
}

void PrintHelp(std::ostream& out) {
    out << "Usage: korvanti-cli [COMMAND...]\n"
           "Applies the menu's commands left to right, then prints the report.\n"
           "Without commands it ticks every processor and memory test and runs them.\n\n";
    for (const CliOption& option : CliOptions()) {
        std::string name = option.name;
        if (option.takesValue) {
            name += std::string(" ") + option.valueName;
        }
        out << "  " << name << std::string(name.size() < 22 ? 22 - name.size() : 1, ' ');
        // Help texts of more than one line go on in the same column.
        for (char c : option.help) {
            out << c;
            if (c == '\n') {
                out << std::string(24, ' ');
            }
        }
        out << '\n';
    }
}

}  // namespace korvanti
