#include "console_view.h"

#include "performance_report.h"

namespace korvanti {

void ConsoleProgress::FindingFactor(char code, int32_t factor) {
    Show(TestName(code) + ": finding the loop count, x" + std::to_string(factor));
}

namespace {

// "measurement 2 of 5", or in --until's further rounds (count 0)
// "measurement 7, until its interval fits".
std::string MeasurementText(int index, int count) {
    return "measurement " + std::to_string(index) +
           (count > 0 ? " of " + std::to_string(count) : ", until its interval fits");
}

}  // namespace

void ConsoleProgress::Measuring(char code, int index, int count) {
    Show(TestName(code) + ": " + MeasurementText(index, count));
}

void ConsoleProgress::MeasuringCopies(char code, int copies, int index, int count) {
    Show(TestName(code) + ": " + std::to_string(copies) + " copies, " + MeasurementText(index, count));
}

void ConsoleProgress::Show(const std::string& text) {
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

void ConsoleProgress::Clear() {
    if (shown_ > 0) {
        err_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
        shown_ = 0;
    }
}

bool ConsoleView::ChooseFile(const FileChoice&, std::string& path) {
    path = chosen_;
    return true;
}

void ConsoleView::DiskTestStarting(char drive) { progress_.Show(std::string("Drive ") + drive + ": disk test"); }

// korvanti-cli shows no message box, not even on Windows: the disk test's
// messages come with their caption and the system's reason.
void ConsoleView::ShowDiskError(const char* text, const char* caption, const char* reason) {
    std::string line = std::string(caption) + ": " + text;
    if (reason != nullptr && *reason != '\0') {
        line += std::string(" (") + reason + ")";
    }
    ShowError(line.c_str());
}

void ConsoleView::Note(const std::string& text) {
    progress_.Clear();
    err_ << text << '\n';
}

void ConsoleView::ShowError(const char* text) {
    progress_.Clear();
    // One line, and no control character of a name or a file's text (an
    // escape sequence in the name of a file someone else put in a folder
    // that --add reads) reaches the terminal: each shows as a blank.
    std::string line(text);
    for (char& c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    err_ << line << '\n';
    shown_ = true;
}

}  // namespace korvanti
