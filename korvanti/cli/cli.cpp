#include "cli.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "copies.h"
#include "copies_report.h"
#include "description_store.h"
#include "disk_platform.h"
#include "file_commands.h"
#include "machine_detect.h"
#include "performance_report.h"
#include "repeated_measure.h"
#include "result_table.h"
#include "results_json.h"
#include "run_driver.h"
#include "system_facts.h"
#include "test_selection.h"
#include "text_export.h"

namespace korvanti {

namespace {

// Which test a run is measuring, on one line of stderr that each step
// overwrites; only when stderr is a terminal, so that logs stay clean.
class ConsoleProgress : public MeasureProgress {
public:
    ConsoleProgress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    void FindingFactor(char code, int32_t factor) override {
        Show(TestName(code) + ": finding the loop count, x" + std::to_string(factor));
    }
    void Measuring(char code, int index, int count) override {
        Show(TestName(code) + ": measurement " + std::to_string(index) + " of " + std::to_string(count));
    }
    void MeasuringCopies(char code, int copies, int index, int count) override {
        Show(TestName(code) + ": " + std::to_string(copies) + " copies, measurement " + std::to_string(index) +
             " of " + std::to_string(count));
    }
    // Blanks the line, before a message or when the run has ended.
    void Clear() {
        if (shown_ > 0) {
            err_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
            shown_ = 0;
        }
    }
    void Show(const std::string& text) {
        if (!enabled_) {
            return;
        }
        const std::string line = "korvanti-cli: " + text;
        err_ << '\r' << line;
        if (line.size() < shown_) {
            err_ << std::string(shown_ - line.size(), ' ') << '\r' << line;
        }
        err_ << std::flush;
        shown_ = line.size();
    }

private:
    std::ostream& err_;
    bool enabled_;
    size_t shown_ = 0;
};

// Shows what the window would put in message boxes: one line on stderr each.
// The file a command would ask for is the command's argument.
class ConsoleView : public FileCommandView {
public:
    ConsoleView(std::ostream& err, ConsoleProgress& progress) : err_(err), progress_(progress) {}
    void Choose(const char* path) { chosen_ = path; }
    bool ChooseFile(const FileChoice&, std::string& path) override {
        path = chosen_;
        return true;
    }
    void FullRedraw() override {}
    void RepaintNow() override {}
    void ShowError(const char* text) override {
        progress_.Clear();
        std::string line(text);
        for (char& c : line) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        err_ << line << '\n';
        shown_ = true;
    }
    bool shown() const { return shown_; }

private:
    std::ostream& err_;
    ConsoleProgress& progress_;
    std::string chosen_;
    bool shown_ = false;
};

struct Context {
    Context(ConsoleView& v, ConsoleProgress& p, std::ostream& o) : view(v), progress(p), out(o) {}
    ConsoleView& view;
    ConsoleProgress& progress;
    std::ostream& out;
    MeasureSettings settings;  // for the runs that follow
    RepeatedMeasure measure;
    bool reportToOut = true;  // false once help or JSON went to stdout
};

using Handler = void (*)(Context& context, const char* value);

struct Option {
    const char* name;
    bool takesValue;
    Handler handle;
    const char* help;
    const char* valueName = "FILE";  // how the help shows the value
    // Checks a value before anything runs: nullptr when it is good,
    // otherwise what is wrong with it.
    const char* (*check)(const char* value) = nullptr;
};

void Tick(bool TestSelection::*flag) {
    testSelection.*flag = !(testSelection.*flag);
}

// Ticks every processor and memory test of the run table (not the drives).
void TickAllTests() {
    const RunTable& table = ProgramRunTable();
    for (size_t i = 0; i < table.rowCount; ++i) {
        testSelection.*(table.rows[i].flag) = true;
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

// The disk test's error messages go to the console too (korvanti-cli shows
// no message box, not even on Windows), with the system's reason.
ConsoleView* diskErrorConsole = nullptr;
void ShowDiskErrorOnConsole(const char* text, const char* caption, const char* reason) {
    std::string line = std::string(caption) + ": " + text;
    if (reason != nullptr && *reason != '\0') {
        line += std::string(" (") + reason + ")";
    }
    diskErrorConsole->ShowError(line.c_str());
}

// The program's disk test, announced on the progress line.
ConsoleProgress* diskProgress = nullptr;
int RunDiskWithProgress(char drive, int32_t loops, DiskResults& results) {
    diskProgress->Show(std::string("Drive ") + drive + ": disk test");
    return ProgramRunTable().disk(drive, loops, results);
}

// Runs the ticked tests, measured as the settings so far say.
void Run(Context& context) {
    CopiesRunner copies(ThisProgramPath());
    context.measure.Start(context.settings, &context.progress, &copies);
    RunTable runTable = ProgramRunTable();
    if (runTable.disk != nullptr) {
        runTable.disk = RunDiskWithProgress;
    }
    diskProgress = &context.progress;
    RunCheckedTests(testSelection, resultTable, reportText, context.view, runTable, &context.measure);
    diskProgress = nullptr;
    copies.Stop();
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

void WriteJson(Context& context, const char* target) {
    const std::string json = ResultsJson(resultTable, descriptionStore, context.measure);
    if (std::strcmp(target, "-") == 0) {
        context.out << json;
        context.reportToOut = false;
    } else {
        SaveBytes(target, json, context.view);
    }
}

void PrintHelp(std::ostream& out);

const Option kOptions[] = {
    {"--dhrystone", false, [](Context&, const char*) { Tick(&TestSelection::dhrystone); },
     "tick (or untick) the Dhrystone test"},
    {"--whetstone", false, [](Context&, const char*) { Tick(&TestSelection::whetstone); },
     "tick (or untick) the Whetstone test"},
    {"--queens", false, [](Context&, const char*) { Tick(&TestSelection::eightQueens); },
     "tick (or untick) the Eight queens test"},
    {"--matrix", false, [](Context&, const char*) { Tick(&TestSelection::matrixOperations); },
     "tick (or untick) the Matrix operations test"},
    {"--crunch", false, [](Context&, const char*) { Tick(&TestSelection::numberCrunching); },
     "tick (or untick) the Number crunching test"},
    {"--fpu", false, [](Context&, const char*) { Tick(&TestSelection::floatingPointUnit); },
     "tick (or untick) the Floating point unit test"},
    {"--memory", false, [](Context&, const char*) { Tick(&TestSelection::memoryThroughput); },
     "tick (or untick) the Memory throughput test"},
    {"--all", false, [](Context&, const char*) { TickAllTests(); },
     "tick all seven processor and memory tests"},
    {"--drive", true, [](Context&, const char* value) { TickDrive(value); },
     "tick drive X (C to Z) for the disk test, its test file in DIR;\n"
     "without DIR in the current folder (Windows: drive X's current folder)",
     "X[=DIR]", CheckDrive},
    {"--long", false,
     [](Context&, const char*) { testSelection.longTestsFactor = testSelection.longTestsFactor == 1 ? 2 : 1; },
     "toggle Long tests (every loop count doubled)"},
    {"--min-time", true,
     [](Context& context, const char* value) { context.settings.minSeconds = std::strtod(value, nullptr); },
     "later runs measure each test for at least SECONDS: its loop count\n"
     "times a whole factor found by doubling (0: the menu's counts)",
     "SECONDS", CheckMinTime},
    {"--repeat", true,
     [](Context& context, const char* value) { context.settings.repeat = std::atoi(value); },
     "later runs measure each test N times and keep the median;\n"
     "the report is then followed by each test's min, median, max\n"
     "and factor", "N", CheckRepeat},
    {"--copies", true,
     [](Context& context, const char* value) {
         context.settings.copies = std::strcmp(value, "all") == 0 ? OnlineProcessorCount() : std::atoi(value);
     },
     "later runs measure each processor and memory test again with N\n"
     "copies at once (all: one per processor); the report is then\n"
     "followed by each test's single and N-copy score and their ratio",
     "N|all", CheckCopies},
    {"--run", false, [](Context& context, const char*) { Run(context); }, "run the ticked tests"},
    {"--load", true,
     [](Context& context, const char* value) {
         context.view.Choose(value);
         OpenResultsCommand(TheProgramData(), Side::kThisComputer, context.view);
     },
     "Load...: this computer's scores and description from a result file"},
    {"--compare", true,
     [](Context& context, const char* value) {
         context.view.Choose(value);
         OpenResultsCommand(TheProgramData(), Side::kOtherComputer, context.view);
     },
     "Compare...: the other computer's scores and description from a file"},
    {"--save", true,
     [](Context& context, const char* value) {
         context.view.Choose(value);
         SaveAsCommand(TheProgramData(), context.view);
     },
     "Save as...: this computer's scores and description to a result file"},
    {"--export", true,
     [](Context& context, const char* value) {
         context.view.Choose(value);
         ExportCommand(TheProgramData(), context.view);
     },
     "Export...: the report as it stands now to a text file"},
    {"--json", true, [](Context& context, const char* value) { WriteJson(context, value); },
     "the table, both descriptions and the last run's measurements as\n"
     "JSON to FILE, or to stdout for - (the report is then not printed)",
     "FILE", CheckFileName},
    {"--show-description", false,
     [](Context& context, const char*) { ShowDescriptionCommand(TheProgramData(), context.view); },
     "Show Description/Results: scores or both descriptions"},
    {"--describe", true, [](Context&, const char* value) { Describe(value); },
     "set a text of this computer's description (at most 63 characters);\n"
     "FIELD is brand, model, motherboard, cpu, internal-clock,\n"
     "external-clock, cache-size, cache-type, ram-size, ram-type,\n"
     "ram-speed or os, or X:harddisk, X:controller or X:driver of\n"
     "drive X (C to Z), which also makes drive X described",
     "FIELD=TEXT", CheckDescription},
    {"--detect", false,
     [](Context&, const char*) {
         DetectDescription(descriptionStore.thisMachine, TheSystemFacts(), testSelection.testDrives, DriveFolder);
     },
     "fill this computer's empty texts from the system: cpu, cache-size,\n"
     "ram-size, os, and X:harddisk of each drive ticked so far (its model)"},
    {"--forget-drive", true,
     [](Context&, const char* value) { ForgetDrive(descriptionStore.thisMachine, DriveOfArgument(value)); },
     "drive X no longer described (its texts kept, as Delete does)", "X", CheckDriveLetter},
    {"--help", false,
     [](Context& context, const char*) {
         PrintHelp(context.out);
         context.reportToOut = false;
     },
     "show this help"},
};

void PrintHelp(std::ostream& out) {
    out << "Usage: korvanti-cli [COMMAND...]\n"
           "Applies the menu's commands left to right, then prints the report.\n"
           "Without commands it ticks every processor and memory test and runs them.\n\n";
    for (const Option& option : kOptions) {
        std::string name = option.name;
        if (option.takesValue) {
            name += std::string(" ") + option.valueName;
        }
        out << "  " << name << std::string(name.size() < 22 ? 22 - name.size() : 1, ' ');
        // Help texts of more than one line go on in the same column.
        for (const char* c = option.help; *c != '\0'; ++c) {
            out << *c;
            if (*c == '\n') {
                out << std::string(24, ' ');
            }
        }
        out << '\n';
    }
}

const Option* FindOption(const char* name) {
    for (const Option& option : kOptions) {
        if (std::strcmp(option.name, name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

// The lines an export would write, with "\n" line breaks.
void PrintReport(std::ostream& out) {
    const int count = ExportedLineCount(reportText);
    for (int i = 0; i < count; ++i) {
        out << reportText.line[i] << '\n';
    }
}

// After the report, when the last run measured otherwise than the menu
// does: how far each test's measurements lay apart, and the factor used.
void PrintSpread(std::ostream& out, const RepeatedMeasure& measure) {
    const MeasureSettings& settings = measure.settings();
    if (measure.measurements().empty() || (settings.repeat <= 1 && !(settings.minSeconds > 0.0))) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "Each score is the median of %d measurement%s", settings.repeat,
                  settings.repeat == 1 ? "" : "s");
    out << " \n" << line;
    if (settings.minSeconds > 0.0) {
        std::snprintf(line, sizeof line, ", each lasting at least %g s", settings.minSeconds);
        out << line;
    }
    out << ":\n";
    std::snprintf(line, sizeof line, "%-26s %10s %10s %10s %8s %7s", "", "min", "median", "max", "spread",
                  "factor");
    out << line << '\n';
    for (const TestMeasurement& test : measure.measurements()) {
        std::snprintf(line, sizeof line, "%-26s %10u %10u %10u %6.1f %% %7d", TestLineLabel(test.code),
                      static_cast<unsigned>(test.Min()), static_cast<unsigned>(test.Median()),
                      static_cast<unsigned>(test.Max()), test.SpreadPercent(), static_cast<int>(test.factor));
        out << line << '\n';
    }
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    // Check the whole command line before anything runs.
    for (int i = 1; i < argc; ++i) {
        const Option* option = FindOption(argv[i]);
        if (option == nullptr) {
            err << "korvanti-cli: unknown argument '" << argv[i] << "' (see --help)\n";
            return 2;
        }
        if (option->takesValue) {
            if (i + 1 >= argc) {
                err << "korvanti-cli: " << option->name << " needs " << option->valueName << '\n';
                return 2;
            }
            ++i;
            if (const char* problem = option->check ? option->check(argv[i]) : nullptr) {
                err << "korvanti-cli: " << option->name << " '" << argv[i] << "' " << problem << '\n';
                return 2;
            }
        }
    }

    ConsoleProgress progress(err, errIsTerminal);
    ConsoleView view(err, progress);
    diskErrorConsole = &view;
    const DiskErrorDisplay previousDisplay = SetDiskErrorDisplay(&ShowDiskErrorOnConsole);
    Context context(view, progress, out);
    if (argc <= 1) {
        TickAllTests();
        Run(context);
    }
    for (int i = 1; i < argc; ++i) {
        const Option* option = FindOption(argv[i]);
        const char* value = option->takesValue ? argv[++i] : nullptr;
        option->handle(context, value);
    }
    SetDiskErrorDisplay(previousDisplay);
    diskErrorConsole = nullptr;
    if (context.reportToOut) {
        PrintReport(out);
        PrintSpread(out, context.measure);
        PrintCopiesSection(out, context.measure);
    }
    return view.shown() ? 1 : 0;
}

}  // namespace korvanti
