/*
 * Runs the file and view commands on the program-wide table, store and report, leaving every file
 * choice and every message to the view, so the same code serves a window and a console. Load and
 * Compare clear one side, read the chosen result file into that side's cells and description, then
 * rebuild and repaint the performance report. Save as and Export build their bytes first and pass
 * them through SaveChosenFile to SaveBytes, which turns SaveFile's status into a message. The
 * description toggle rebuilds the report lines and repaints.
 */
#include "file_commands.h"

#include "description_report.h"
#include "performance_report.h"
#include "save_file.h"
#include "text_export.h"

namespace korvanti {

namespace {

// Each display text and pattern ends in a NUL, and the literal's own closing NUL makes the second
// NUL that ends the list.
const char kResultFilter[] = "Korvanti Files (*.kvr) \0*.kvr\0All files (*.*)\0*.*\0";
const char kTextFilter[] = "Text Files (*.txt) \0*.txt\0All files (*.*)\0*.*\0";

// Called in this order after every command that changes the report lines.
void Repaint(RunView& view) {
    view.FullRedraw();
    view.RepaintNow();
}

// Saves `bytes` as the chosen file and tells the user when it could not.
void SaveChosenFile(const FileChoice& choice, const std::string& bytes, FileCommandView& view) {
    std::string path;
    // A cancelled chooser writes nothing and shows no message.
    if (view.ChooseFile(choice, path)) {
        SaveBytes(path, bytes, view);
    }
}

}  // namespace

const FileChoice kLoadChoice = {false, "Korvanti open file...", kResultFilter, "*.kvr"};
const FileChoice kCompareChoice = {false, "Korvanti compare file...", kResultFilter, "*.kvr"};
const FileChoice kSaveChoice = {true, "Korvanti save file...", kResultFilter, "*.kvr"};
const FileChoice kExportChoice = {true, "Korvanti export file...", kTextFilter, "*.txt"};

const char* const kCannotSaveMessage = "Cannot save file!";
const char* const kCannotOpenMessage = "Couldn't open file!";
const char* const kNotKorvantiFileMessage = "This is not a Korvanti file!";

void SaveBytes(const std::string& path, const std::string& bytes, RunView& view) {
    const SaveResult result = SaveFile(path.c_str(), bytes);
    // kSaved is silent; kCannotCreate gets the short message without a reason, while the two
    // part-way failures name the path and the system's reason and tell whether the old file is
    // intact.
    switch (result.status) {
    case SaveResult::kSaved:
        break;
    case SaveResult::kCannotCreate:
        view.ShowError(kCannotSaveMessage);
        break;
    case SaveResult::kFailed:
        view.ShowError(("Could not save \"" + path + "\": " + result.reason +
                        "\nA file of that name that was there before is unchanged.")
                           .c_str());
        break;
    case SaveResult::kFailedInPlace:
        view.ShowError(("Could not save \"" + path + "\": " + result.reason +
                        "\nThe file was being written in place and may now be incomplete.")
                           .c_str());
        break;
    }
}

// The fields are references, so commands given this change the global instances themselves.
ProgramData TheProgramData() { return {resultTable, descriptionStore, reportText}; }

void OpenResultsCommand(const ProgramData& data, Side side, FileCommandView& view) {
    // Cleared before the chooser opens: a cancelled Load or Compare leaves
    // that side without scores.
    CellList& cells = CellsOf(data.table, side);
    ClearCells(cells);
    std::string path;
    // The side decides only the chooser's title; both open result files.
    if (view.ChooseFile(side == Side::kThisComputer ? kLoadChoice : kCompareChoice, path)) {
        // Reads into the cells just cleared; on a read error or a bad drive block, what was read
        // before it stays, and a file too long is reported as cannot open.
        const FileReadResult result = ReadResultFile(path.c_str(), cells, DescriptionOf(data.store, side));
        switch (result.status) {
        case FileReadResult::kRead:
            break;
        case FileReadResult::kCannotOpen:
            view.ShowError(kCannotOpenMessage);
            break;
        case FileReadResult::kNotKorvantiFile:
            view.ShowError(kNotKorvantiFileMessage);
            break;
        case FileReadResult::kReadError:
            view.ShowError(("Could not read \"" + path + "\": " + result.reason).c_str());
            break;
        }
    }
    // Whatever happened, the screen shows the table as it now is.
    BuildPerformanceReport(data.table, data.report);
    Repaint(view);
}

void SaveAsCommand(const ProgramData& data, FileCommandView& view) {
    // Only this computer's side is saved; the compared computer's scores and description are never
    // written.
    SaveChosenFile(kSaveChoice, ResultFileBytes(data.table.thisComputer, data.store.thisMachine), view);
}

void ExportCommand(const ProgramData& data, FileCommandView& view) {
    // Exports whichever view the report holds, description or scores.
    SaveChosenFile(kExportChoice, ExportBytes(data.report), view);
}

void ShowDescriptionCommand(const ProgramData& data, RunView& view) {
    // The report's own flag decides which view is built next.
    ToggleDescriptionView(data.table, data.store, data.report);
    Repaint(view);
}

}  // namespace korvanti
