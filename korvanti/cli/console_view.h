// korvanti-cli's view: what the window shows in message boxes goes to stderr,
// one line each, and while a run goes on, a progress line on a terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "file_commands.h"
#include "repeated_measure.h"

namespace korvanti {

// Which test a run is measuring, on one line of stderr that each step
// overwrites; only when stderr is a terminal, so that logs stay clean.
class ConsoleProgress : public MeasureProgress {
public:
    ConsoleProgress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    void FindingFactor(char code, int32_t factor) override;
    void Measuring(char code, int index, int count) override;
    void MeasuringCopies(char code, int copies, int index, int count) override;
    // Shows "korvanti-cli: TEXT" in place of the line shown before.
    void Show(const std::string& text);
    // Blanks the line, before a message or when the run has ended.
    void Clear();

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
    // The file the next command's chooser answers with.
    void Choose(const char* path) { chosen_ = path; }
    bool ChooseFile(const FileChoice&, std::string& path) override;
    void FullRedraw() override {}
    void RepaintNow() override {}
    void DiskTestStarting(char drive) override;
    void ShowDiskError(const char* text, const char* caption, const char* reason) override;
    void ShowError(const char* text) override;
    // A line on stderr that is not a failure: the exit status stays.
    void Note(const std::string& text);
    // Whether a message was shown.
    bool shown() const { return shown_; }

private:
    std::ostream& err_;
    ConsoleProgress& progress_;
    std::string chosen_;
    bool shown_ = false;
};

}  // namespace korvanti
