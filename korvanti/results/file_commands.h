// The commands that open, save and export files and switch the view:
// "Load...", "Compare...", "Save as...", "Export..." and "Show
// Description/Results". The main window and korvanti-cli both run them; they
// differ only in the view, which chooses the file and shows the messages.
#pragma once
#include <string>

#include "description_store.h"
#include "result_file.h"
#include "result_table.h"
#include "run_view.h"

namespace korvanti {

// A file chooser as a command opens it.
struct FileChoice {
    bool save;                // the save form, else the open form
    const char* title;
    const char* filter;       // display text and pattern, each NUL-ended; a second NUL ends the list
    const char* initialName;
};
extern const FileChoice kLoadChoice;
extern const FileChoice kCompareChoice;
extern const FileChoice kSaveChoice;
extern const FileChoice kExportChoice;

// What the file commands need of the window (or the console).
class FileCommandView : public RunView {
public:
    // Shows the chooser; false when the user cancels, else `path` is the file.
    virtual bool ChooseFile(const FileChoice& choice, std::string& path) = 0;
};

// The data the commands read and change.
struct ProgramData {
    ResultTable& table;
    DescriptionStore& store;
    ReportText& report;
};
// The program-wide instances.
ProgramData TheProgramData();

// "Load..." (this computer) and "Compare..." (the other computer): the side's
// scores are cleared first, then the chosen file is read into the side; the
// report is rebuilt and repainted whatever happened.
void OpenResultsCommand(const ProgramData& data, Side side, FileCommandView& view);
// "Save as...": this computer's scores and description into the chosen file.
void SaveAsCommand(const ProgramData& data, FileCommandView& view);
// "Export...": the report lines on screen into the chosen text file.
void ExportCommand(const ProgramData& data, FileCommandView& view);
// Saves `bytes` as the file `path` (replacing it only once they are all
// written) and tells the user when it could not, as "Save as..." does.
void SaveBytes(const std::string& path, const std::string& bytes, RunView& view);

// "Show Description/Results": switches the view and repaints.
void ShowDescriptionCommand(const ProgramData& data, RunView& view);

extern const char* const kCannotSaveMessage;        // "Cannot save file!"
extern const char* const kCannotOpenMessage;        // "Couldn't open file!"
extern const char* const kNotKorvantiFileMessage;   // "This is not a Korvanti file!"

}  // namespace korvanti
