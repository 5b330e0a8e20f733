// korvanti-cli's options: one table, from which the command line is checked,
// the help text is made and each argument is applied. A test's option comes
// from its row of the test catalogue; the other commands are rows here.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "console_view.h"
#include "fleet_commands.h"
#include "repeated_measure.h"
#include "test_catalogue.h"

namespace korvanti {

// What the options act on besides the program's own data.
struct CliContext {
    CliContext(ConsoleView& v, ConsoleProgress& p, std::ostream& o) : view(v), progress(p), out(o) {}
    ConsoleView& view;
    ConsoleProgress& progress;
    std::ostream& out;
    MeasureSettings settings;  // for the runs that follow
    RepeatedMeasure measure;
    bool reportToOut = true;  // false once help or JSON went to stdout
    FleetState fleet;         // the machine set of --add
};

struct CliOption {
    const char* name;
    bool takesValue;
    void (*handle)(CliContext& context, const char* value);  // nullptr for a test's option
    std::string help;                // lines after the first go on in the help's second column
    const char* valueName = "FILE";  // how the help shows the value
    // Checks a value before anything runs: nullptr when it is good,
    // otherwise what is wrong with it.
    const char* (*check)(const char* value) = nullptr;
    const TestRow* test = nullptr;  // a test's option toggles its flag
};

// Every option: one per test of the catalogue, then the other commands.
const std::vector<CliOption>& CliOptions();
// The option called `name`, or nullptr.
const CliOption* FindCliOption(const char* name);

// Checks the whole command line (argv[1..argc-1]) before anything runs: true
// when every argument is an option with a good value, else false with one
// line on `err`.
bool CheckCommandLine(int argc, const char* const* argv, std::ostream& err);

// Applies `option` with `value` (nullptr for an option without one).
void ApplyOption(const CliOption& option, CliContext& context, const char* value);

// The help text: usage, then a line per option.
void PrintHelp(std::ostream& out);

}  // namespace korvanti
