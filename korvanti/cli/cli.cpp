/*
 * Runs korvanti-cli: the whole command line is checked first, then each option is applied in order
 * to one shared context, and at the end the report goes to stdout unless a command has already
 * written there.
 */
#include "cli.h"

#include "cli_options.h"
#include "console_view.h"
#include "report_printing.h"
#include "result_table.h"

namespace korvanti {

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    if (!CheckCommandLine(argc, argv, err)) {
        return 2;
    }
    ConsoleProgress progress(err, errIsTerminal);
    ConsoleView view(err, progress);
    CliContext context(view, progress, out);
    // With no arguments it acts as "--all --run".
    if (argc <= 1) {
        ApplyOption(*FindCliOption("--all"), context, nullptr);
        ApplyOption(*FindCliOption("--run"), context, nullptr);
    }
    for (int i = 1; i < argc; ++i) {
        // CheckCommandLine has already found every name and every needed value, so the lookup is
        // not null and argv[++i] stays below argc.
        const CliOption& option = *FindCliOption(argv[i]);
        ApplyOption(option, context, option.takesValue ? argv[++i] : nullptr);
    }
    if (context.reportToOut && context.fleet.used) {
        PrintFleetReport(context, out);
        PrintSpread(out, context.measure);
        PrintMachineNote(out, context.measure);
        PrintCopiesSection(out, context.measure, resultTable);
    } else if (context.reportToOut) {
        PrintReport(out, reportText);
        PrintSpread(out, context.measure);
        PrintMachineNote(out, context.measure);
        PrintCopiesSection(out, context.measure, resultTable);
    }
    // Exit 1 when an error line was shown or an --add file was skipped.
    return view.shown() || !context.fleet.skipped.empty() ? 1 : 0;
}

}  // namespace korvanti
