#include "description_report.h"

#include <cstdio>
#include <cstring>

#include "performance_report.h"

namespace korvanti {

namespace {

// Report lines of the general texts, by text index; -1 for the OS.
constexpr int kGeneralLine[kGeneralTextCount] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};
constexpr int kFirstDriveLine = 15;
constexpr int kDriveBlockStep = 5;  // four lines and an empty one
constexpr int kDriveBlockLines = 4;

// A text as a terminated string even should its field lack the NUL.
struct Text {
    char text[kTextSize];
    explicit Text(const char (&field)[kTextSize]) {
        std::memcpy(text, field, kTextSize);
        text[kTextLength] = '\0';
    }
};

// The drive block's lines, one per text of the entry.
struct DriveLine {
    const char* label;
    DriveText text;
};
constexpr DriveLine kDriveLines[kDriveBlockLines] = {
    {"Driveletter", &DriveEntry::letter},
    {"Harddisk", &DriveEntry::harddisk},
    {"Controller", &DriveEntry::controller},
    {"Driver", &DriveEntry::driver},
};

// "%-16s:  %-35s  %-35s" and its one-sided forms. `mine` or `theirs` is
// nullptr when that computer has no entry here; the other computer's column
// then stands alone in column 56.
void WriteLine(char (&line)[kReportLineLength], const char* label, const char* mine, const char* theirs) {
    if (mine != nullptr && theirs != nullptr) {
        std::snprintf(line, kReportLineLength, "%-16s:  %-35s  %-35s", label, mine, theirs);
    } else if (mine != nullptr) {
        std::snprintf(line, kReportLineLength, "%-16s:  %-35s", label, mine);
    } else {
        std::snprintf(line, kReportLineLength, "%-16s:                                       %-35s", label, theirs);
    }
}

// The described drives of one computer, in letter order.
struct DescribedDrives {
    int drive[kDescribedDriveCount];
    int count = 0;
    explicit DescribedDrives(const MachineDescription& machine) {
        for (int d = 0; d < kDescribedDriveCount; ++d) {
            if (DriveInUse(machine, d)) {
                drive[count++] = d;
            }
        }
    }
};

}  // namespace

std::vector<DescriptionLine> DescriptionViewLines(const DescriptionStore& store) {
    std::vector<DescriptionLine> lines;
    // A line of the view; a text of nullptr: that computer has none there.
    const auto add = [&lines](int line, const char* label, const char* mine, const char* theirs) {
        lines.push_back({line, label, mine != nullptr, mine != nullptr ? mine : "", theirs != nullptr,
                         theirs != nullptr ? theirs : ""});
    };
    for (int i = 0; i < kGeneralTextCount; ++i) {
        if (kGeneralLine[i] >= 0) {
            add(kGeneralLine[i], kGeneralTexts[i].reportLabel, Text(store.thisMachine.texts[i]).text,
                Text(store.otherMachine.texts[i]).text);
        }
    }

    const DescribedDrives mine(store.thisMachine);
    const DescribedDrives theirs(store.otherMachine);
    const int blocks = mine.count > theirs.count ? mine.count : theirs.count;
    for (int k = 0; k < blocks; ++k) {
        const int first = kFirstDriveLine + k * kDriveBlockStep;
        if (first + kDriveBlockLines > kReportLines) {
            break;  // the 18th block and later find no room
        }
        const DriveEntry* left = k < mine.count ? &store.thisMachine.drives[mine.drive[k]] : nullptr;
        const DriveEntry* right = k < theirs.count ? &store.otherMachine.drives[theirs.drive[k]] : nullptr;
        for (int row = 0; row < kDriveBlockLines; ++row) {
            const DriveLine& line = kDriveLines[row];
            static const char kNoText[kTextSize] = {};
            const Text leftText(left != nullptr ? left->*line.text : kNoText);
            const Text rightText(right != nullptr ? right->*line.text : kNoText);
            add(first + row, line.label, left != nullptr ? leftText.text : nullptr,
                right != nullptr ? rightText.text : nullptr);
        }
    }
    return lines;
}

void BuildDescriptionReport(const DescriptionStore& store, ReportText& report) {
    ClearLines(report);
    report.showingDescription = true;
    for (const DescriptionLine& line : DescriptionViewLines(store)) {
        WriteLine(report.line[line.line], line.label, line.hasThis ? line.thisText.c_str() : nullptr,
                  line.hasOther ? line.otherText.c_str() : nullptr);
    }
}

void ToggleDescriptionView(const ResultTable& table, const DescriptionStore& store, ReportText& report) {
    if (report.showingDescription) {
        BuildPerformanceReport(table, report);
    } else {
        BuildDescriptionReport(store, report);
    }
}

}  // namespace korvanti
