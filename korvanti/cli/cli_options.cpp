#include "cli_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>
#include <string>

#include "copies.h"
#include "description_store.h"
#include "dhrystone.h"
#include "disk_platform.h"
#include "file_commands.h"
#include "html_page.h"
#include "machine_check.h"
#include "machine_detect.h"
#include "performance_report.h"
#include "report_printing.h"
#include "results_json.h"
#include "run_driver.h"
#include "system_facts.h"
#include "test_selection.h"
#include "text_export.h"
#include "version.h"

namespace korvanti {

namespace {

void Tick(bool TestSelection::*flag) {
    testSelection.*flag = !(testSelection.*flag);
}

// The number of the catalogue's tests as the help writes it: a word up to
// twelve, digits beyond.
std::string TestCountText() {
    static const char* const kWords[] = {"no",    "one",  "two", "three",  "four",   "five",  "six",
                                         "seven", "eight", "nine", "ten", "eleven", "twelve"};
    return kTestCount < std::size(kWords) ? kWords[kTestCount] : std::to_string(kTestCount);
}

// Ticks every processor and memory test (not the drives).
void TickAllTests() {
    for (size_t i = 0; i < kTestCount; ++i) {
        testSelection.*(kTestCatalogue[i].flag) = true;
    }
}

// The drive of a drive letter C to Z in either case (DriveIndex: 0 for C),
// or -1.
int DriveOfLetter(char letter) {
    return DriveIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

// A drive on the command line, and for "X=DIR" the folder that stands for it.
struct DriveArgument {
    int drive = -1;                // -1: not a drive argument
    const char* folder = nullptr;  // DIR of "X=DIR", else nullptr
};

// "X", or "X=DIR" where `withFolder`: a drive letter C to Z and a folder
// that is not empty. Anything else gives drive -1.
DriveArgument ReadDriveArgument(const char* value, bool withFolder) {
    DriveArgument argument;
    const bool folder = withFolder && value[0] != '\0' && value[1] == '=' && value[2] != '\0';
    if (value[0] == '\0' || (value[1] != '\0' && !folder)) {
        return argument;
    }
    argument.drive = DriveOfLetter(value[0]);
    if (argument.drive >= 0 && folder) {
        argument.folder = value + 2;
    }
    return argument;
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
    const int drive = DriveOfLetter(name[0]);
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

const char* CheckDrive(const char* value) {
    return ReadDriveArgument(value, true).drive < 0 ? "needs a drive letter C to Z, or X=DIR" : nullptr;
}

// "a, b, c or d": the names of a table's rows, each after `prefix`.
template <typename Row, size_t N>
std::string NameList(const Row (&rows)[N], const char* prefix) {
    std::string list;
    for (size_t i = 0; i < N; ++i) {
        list += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + prefix + rows[i].name;
    }
    return list;
}

// The width of the help's second column that a help text made here is
// broken to.
constexpr size_t kHelpTextWidth = 64;

// `text` broken at its blanks into lines of at most kHelpTextWidth
// characters.
std::string Wrapped(const std::string& text) {
    std::string lines;
    std::string line;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > kHelpTextWidth) {
            lines += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return lines + line;
}

// --describe's help, its fields from the description's tables.
std::string DescribeHelp() {
    return "set a text of this computer's description (at most " + std::to_string(kTextLength) +
           " characters);\n" +
           Wrapped("FIELD is " + NameList(kGeneralTexts, "") + ", or " + NameList(kDriveTexts, "X:") +
                   " of drive X (C to Z), which also makes drive X described");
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

const char* CheckDriveLetter(const char* value) {
    return ReadDriveArgument(value, false).drive < 0 ? "needs a drive letter C to Z" : nullptr;
}

// Ticks drive X; X=DIR also makes DIR its folder, X alone the drive's own
// (the current folder on Linux).
void TickDrive(const char* value) {
    const DriveArgument argument = ReadDriveArgument(value, true);
    const char letter = DriveLetter(argument.drive);
    testSelection.testDrives[letter - 'A'] = true;
    SetDriveFolder(letter, argument.folder);
}

// Runs the ticked tests: korvanti-cli measures them as the settings so far
// say, then the run stores their scores and runs the drives.
// One piece of the machine check's probe: a short stretch of Dhrystone.
void ProbePiece() { RunDhrystone(2000); }

void Run(CliContext& context) {
    const std::time_t startedAt = std::time(nullptr);
    // A measured run first looks at the machine itself: each processor's
    // speed at the same code, and the steal time over the run.
    MachinePlatform& machine = TheMachinePlatform();
    const std::vector<ScheduledTest> tests = ScheduledTests(testSelection);
    const bool measured = !tests.empty() && (context.settings.minSeconds > 0.0 || context.settings.repeat > 1 ||
                                             context.settings.untilPercent > 0.0);
    MachineCheck check;
    uint64_t stealBefore = 0;
    uint64_t totalBefore = 0;
    bool stealKnown = false;
    if (measured) {
        check = ProbeProcessors(machine, ProbePiece);
        stealKnown = machine.ReadStealTicks(stealBefore, totalBefore);
    }
    CopiesRunner copies(ThisProgramPath());
    const std::vector<uint32_t> scores =
        context.measure.MeasureRun(context.settings, tests, &context.progress, &copies);
    copies.Stop();
    context.fleet.ranAt = startedAt;
    context.fleet.thisFile.clear();
    uint64_t stealAfter = 0;
    uint64_t totalAfter = 0;
    if (stealKnown && machine.ReadStealTicks(stealAfter, totalAfter)) {
        check.stealPercent = StealPercent(stealBefore, totalBefore, stealAfter, totalAfter);
    }
    context.measure.SetMachineCheck(check);
    StoreMeasuredRun(testSelection, scores, resultTable, reportText, context.view);
    context.progress.Clear();
    for (const std::string& line : UntilNotReachedLines(context.measure)) {
        context.view.Note(line);
    }
    // Each test's own failures with copies, after the run.
    for (const TestMeasurement& test : context.measure.measurements()) {
        if (!test.copiesErrors.empty()) {
            context.view.ShowError(("korvanti-cli: " + std::to_string(test.copiesErrors.size()) + " of " +
                                    std::to_string(test.copiesErrors.size() + test.copiesScores.size()) +
                                    " measurements of " + TestName(test.code) +
                                    " with copies failed: " + test.copiesErrors.back())
                                       .c_str());
        }
    }
}

// N copies, or "all": one per processor this process may run on. More than
// that runs, with a note that the copies then share processors.
void SetCopies(CliContext& context, const char* value) {
    const int usable = UsableProcessorCount();
    context.settings.copies = std::strcmp(value, "all") == 0 ? usable : std::atoi(value);
    if (context.settings.copies > usable) {
        context.view.Note("korvanti-cli: note: " + std::to_string(context.settings.copies) + " copies on " +
                          std::to_string(usable) + " processor" + (usable == 1 ? "" : "s") +
                          " this process may use: copies will share processors");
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

// A decimal number above 0 and at most `most`: what --until and --max-time
// take. Neither 0 nor a negative one means anything there.
bool IsPositiveUpTo(const char* value, double most) {
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    return end != value && *end == '\0' && number > 0.0 && number <= most;
}

// PERCENT: above 0 and at most 100 (beyond, any interval fits).
const char* CheckUntil(const char* value) {
    return IsPositiveUpTo(value, 100.0) ? nullptr : "needs a percentage above 0 and at most 100";
}

// SECONDS: above 0 and at most a day.
const char* CheckMaxTime(const char* value) {
    return IsPositiveUpTo(value, 86400.0) ? nullptr : "needs a number of seconds above 0 and at most 86400";
}

// The fewest first rounds of --until as the help states them.
std::string UntilHelp() {
    return "after the first --repeat rounds (at least " + std::to_string(kUntilLeastMeasurements) +
           "), later runs measure\n"
           "each test again, round by round, until the interval of its median\n"
           "lies within PERCENT of the median, or --max-time has passed";
}

// The default of --max-time as the help states it.
std::string MaxTimeHelp() {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", kDefaultMaxSeconds);
    return std::string("--until stops measuring after SECONDS, the tests whose interval\n"
                       "is not yet within PERCENT named on stderr (default: ") +
           seconds + ")";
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

// A result file is binary: it never goes to stdout, and "-" names no file
// of it ("./-" does).
const char* CheckResultFileName(const char* value) {
    return std::strcmp(value, "-") == 0 ? "cannot be stdout: a result file is binary (./- names a file -)"
                                        : nullptr;
}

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
    WriteDocument(context, target, HtmlPage(page));
}

// The commands besides the tests' own options, in the order --help lists
// them after those.
const CliOption kCommands[] = {
    {"--all", false, [](CliContext&, const char*) { TickAllTests(); },
     "tick all " + TestCountText() + " processor and memory tests"},
    {"--drive", true, [](CliContext&, const char* value) { TickDrive(value); },
     "tick drive X (C to Z) for the disk test, its test file in DIR;\n"
     "without DIR in the current folder (Windows: drive X's current folder)",
     "X[=DIR]", CheckDrive},
    {"--long", false,
     [](CliContext&, const char*) { ToggleLongTests(testSelection); },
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
    {"--until", true,
     [](CliContext& context, const char* value) { context.settings.untilPercent = std::strtod(value, nullptr); },
     UntilHelp(),
     "PERCENT", CheckUntil},
    {"--max-time", true,
     [](CliContext& context, const char* value) { context.settings.maxSeconds = std::strtod(value, nullptr); },
     MaxTimeHelp(), "SECONDS", CheckMaxTime},
    {"--copies", true,
     [](CliContext& context, const char* value) { SetCopies(context, value); },
     "later runs measure each processor and memory test again with N\n"
     "copies at once (all: one per processor this process may use); the report is then\n"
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
     "Save as...: this computer's scores and description to a result file", "FILE", CheckResultFileName},
    {"--export", true,
     [](CliContext& context, const char* value) {
         if (std::strcmp(value, "-") == 0) {
             WriteDocument(context, value, ExportBytes(reportText));
             return;
         }
         context.view.Choose(value);
         ExportCommand(TheProgramData(), context.view);
     },
     "Export...: the report as it stands now to a text file, or to\n"
     "stdout for - (the report is then not printed again)"},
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
    {"--missing", true, [](CliContext& context, const char* value) { SetFleetMissingReason(context, value); },
     "why the next --add's file may not exist (a script that gathers the\n"
     "files knows): when it does not, it is listed as not read with WHY",
     "WHY", CheckMissingReason},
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
     DescribeHelp(), "FIELD=TEXT", CheckDescription},
    {"--detect", false,
     [](CliContext&, const char*) {
         DetectDescription(descriptionStore.thisMachine, TheSystemFacts(), testSelection.testDrives, DriveFolder);
     },
     "fill this computer's empty texts from the system: cpu, cache-size,\n"
     "ram-size, os, and X:harddisk of each drive ticked so far (its model)"},
    {"--forget-drive", true,
     [](CliContext&, const char* value) { ForgetDrive(descriptionStore.thisMachine, ReadDriveArgument(value, false).drive); },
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
            CliOption option{test.option, false, nullptr, std::string("tick (or untick) the ") + test.helpName + " test"};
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
