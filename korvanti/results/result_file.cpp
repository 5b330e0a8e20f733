#include "result_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "decimal_text.h"
#include "save_file.h"

namespace korvanti {

namespace {

constexpr int kRecordSize = 12;
constexpr int kValueWidth = 10;
const char kLineBreak[] = "\r\n";
const char kEndOfResults[] = "x           ";  // x and eleven blanks

// The file's characters: CR LF and a lone LF both read as one '\n'; any other
// byte, a lone CR included, as itself.
class CharReader {
public:
    explicit CharReader(ByteSource& source) : source_(source) {}

    int Get() {
        int c = pending_;
        if (c == kNothing) {
            c = source_.Next();
        } else {
            pending_ = kNothing;
        }
        if (c == '\r') {
            const int next = source_.Next();
            if (next == '\n') {
                return '\n';
            }
            pending_ = next;
        }
        return c;
    }

private:
    static constexpr int kNothing = -100;
    ByteSource& source_;
    int pending_ = kNothing;
};

// One line of the file without its line break, its first 63 characters kept.
struct Line {
    enum Status { kLine, kEnd, kError } status = kEnd;
    char text[kTextSize] = {};
    int length = 0;
};

Line ReadLine(CharReader& in) {
    Line line;
    for (;;) {
        const int c = in.Get();
        if (c == ByteSource::kError) {
            line.status = Line::kError;
            return line;
        }
        if (c == ByteSource::kEnd) {
            return line;  // kEnd when nothing at all was read
        }
        line.status = Line::kLine;
        if (c == '\n') {
            return line;
        }
        if (line.length < kTextLength) {
            line.text[line.length++] = static_cast<char>(c);
        }
    }
}

// The next text line into `field`; a line missing at the end is empty.
bool ReadTextLine(CharReader& in, char (&field)[kTextSize]) {
    const Line line = ReadLine(in);
    if (line.status == Line::kError) {
        return false;
    }
    std::memcpy(field, line.text, kTextSize);
    return true;
}

void AppendText(std::string& out, const char (&field)[kTextSize]) {
    out.append(field, strnlen(field, kTextLength));
}

}  // namespace

CellList& CellsOf(ResultTable& table, Side side) {
    return side == Side::kThisComputer ? table.thisComputer : table.otherComputer;
}

MachineDescription& DescriptionOf(DescriptionStore& store, Side side) {
    return side == Side::kThisComputer ? store.thisMachine : store.otherMachine;
}

char CheckLetter(const char (&valueText)[kValueWidth]) {
    char text[kValueWidth + 1];
    std::memcpy(text, valueText, kValueWidth);
    text[kValueWidth] = '\0';
    return static_cast<char>('A' + ReadScore(text) % 9u);
}

std::string ResultFileBytes(const CellList& cells, const MachineDescription& machine) {
    std::string out;
    for (const ResultCell& cell : cells) {
        if (cell.code[0] == '\0') {
            break;
        }
        char value[kValueWidth];
        std::memcpy(value, cell.value, kValueWidth);
        out += cell.code[0];
        out.append(value, kValueWidth);
        out += CheckLetter(value);
    }
    out += kLineBreak;
    out += kEndOfResults;
    for (const auto& text : machine.texts) {
        out += kLineBreak;
        AppendText(out, text);
    }
    for (int drive = 0; drive < kDescribedDriveCount; ++drive) {
        if (!DriveInUse(machine, drive)) {
            continue;
        }
        const DriveEntry& entry = machine.drives[drive];
        for (const auto* text : {&entry.letter, &entry.harddisk, &entry.controller, &entry.driver}) {
            out += kLineBreak;
            AppendText(out, *text);
        }
    }
    return out;
}

ReadOutcome ReadResults(ByteSource& source, CellList& cells, MachineDescription& machine) {
    CharReader in(source);

    // Records: chunks of up to 12 characters, each ending early after a line
    // break; the first chunk that is no record ends the section.
    for (int i = 0;; ++i) {
        char chunk[kRecordSize];
        int length = 0;
        while (length < kRecordSize) {
            const int c = in.Get();
            if (c == ByteSource::kError) {
                return ReadOutcome::kReadError;
            }
            if (c == ByteSource::kEnd) {
                break;
            }
            chunk[length++] = static_cast<char>(c);
            if (c == '\n') {
                break;
            }
        }
        if (length == 0) {
            return ReadOutcome::kRead;  // the file ends with its records
        }
        char value[kValueWidth];
        std::memcpy(value, chunk + 1, kValueWidth);
        if (length < kRecordSize || chunk[kRecordSize - 1] != CheckLetter(value)) {
            break;
        }
        cells[i].code[0] = chunk[0];
        std::memcpy(cells[i].value, value, kValueWidth);
        cells[i].value[kValueWidth] = '\0';
        if (i == kCellCount - 1) {
            return ReadOutcome::kRead;  // a full list: the description is not read
        }
    }

    // The rest of the line that ended the records: the end-of-results line
    // in a file of ours.
    if (ReadLine(in).status == Line::kError) {
        return ReadOutcome::kReadError;
    }
    for (auto& text : machine.texts) {
        if (!ReadTextLine(in, text)) {
            return ReadOutcome::kReadError;
        }
    }
    for (;;) {
        const Line first = ReadLine(in);
        if (first.status == Line::kError) {
            return ReadOutcome::kReadError;
        }
        if (first.status == Line::kEnd) {
            return ReadOutcome::kRead;
        }
        const int drive = first.length > 0 ? DriveIndex(first.text[0]) : -1;
        if (drive < 0) {
            return ReadOutcome::kNotKorvantiFile;
        }
        DriveEntry& entry = machine.drives[drive];
        std::memcpy(entry.letter, first.text, kTextSize);
        for (auto* text : {&entry.harddisk, &entry.controller, &entry.driver}) {
            if (!ReadTextLine(in, *text)) {
                return ReadOutcome::kReadError;
            }
        }
    }
}

int FileSource::Next() {
    if (position_ == filled_) {
        if (end_ != 0) {
            return end_;
        }
        if (read_ >= kMaxResultFileBytes) {
            tooLong_ = true;
            end_ = kError;
            return end_;
        }
        errno = 0;
        filled_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        read_ += filled_;
        position_ = 0;
        if (filled_ == 0) {
            error_ = errno;
            end_ = std::ferror(file_) ? kError : kEnd;
            return end_;
        }
    }
    return buffer_[position_++];
}

FileReadResult ReadResultFile(const char* path, CellList& cells, MachineDescription& machine) {
    // A folder, a FIFO or a device is no result file, and is never waited on.
    std::string reason;
    std::FILE* file = OpenRegularFileForReading(path, reason);
    if (file == nullptr) {
        return {FileReadResult::kCannotOpen, reason};
    }
    FileSource source(file);
    const ReadOutcome outcome = ReadResults(source, cells, machine);
    std::fclose(file);
    if (source.tooLong()) {
        return {FileReadResult::kCannotOpen, "longer than any result file"};
    }
    switch (outcome) {
    case ReadOutcome::kRead:
        return {FileReadResult::kRead, {}};
    case ReadOutcome::kNotKorvantiFile:
        return {FileReadResult::kNotKorvantiFile, {}};
    case ReadOutcome::kReadError:
        break;
    }
    return {FileReadResult::kReadError, std::strerror(source.error())};
}

}  // namespace korvanti
