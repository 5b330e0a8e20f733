/*
 * Builds the fixed-width performance report from the two result lists of a ResultTable, and
 * exposes the comparisons it rests on. CompareTests pairs each test with this computer's score and
 * the other computer's score and, where it can, a percentage. TotalPercent averages those
 * percentages, and CompareDrives finds where drive groups start. BuildPerformanceReport clears the
 * report, then writes the header, one line per test, the Total and the drive blocks. Every line
 * goes through a LineWriter, which drops lines once the report's kReportLines are used.
 */
#include "performance_report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "decimal_text.h"

namespace korvanti {

namespace {

// Label and unit carry their padding, so the report's columns line up without width specifiers for
// them.
struct TestLine {
    char code;
    const char* label;  // 26 columns
    const char* unit;   // 9 columns
};

// The tests in the fixed order in which their cells stand in a list.
constexpr TestLine kTestLines[] = {
    {'d', "Dhrystone 2.1 Performance ", "MIPS     "},
    {'w', "Whetstone Performance     ", "MFLOPS   "},
    {'q', "Eight queens problem      ", "pps      "},
    {'c', "Matrix operations         ", "k ops    "},
    {'n', "Number crunch performance ", "k ops    "},
    {'f', "Floating point performance", "k ops    "},
    {'m', "Memory throughput         ", "kB/sec   "},
};

// The seven score lines of a drive group, in group order.
constexpr const char* kDriveLabels[kDriveGroupCells] = {
    "Read max                  ", "Read average              ", "Read min                  ",
    "Write max                 ", "Write average             ", "Write min                 ",
    "CPU usage                 ",
};
constexpr const char* kDriveUnits[kDriveGroupCells] = {
    "kB/sec ", "kB/sec ", "kB/sec ", "kB/sec ", "kB/sec ", "kB/sec ", "percent ",
};

// A drive block starts only while the output line is below this one, so the
// nine lines of the last block end at line 98 at the latest.
constexpr int kDriveSectionEnd = 91;

// A cell's value as a terminated string even if the stored text lacks its NUL.
struct ValueText {
    // One byte longer than the stored value, so a value that fills all of its bytes still ends in
    // a NUL.
    char text[sizeof(ResultCell::value) + 1];
    explicit ValueText(const ResultCell& cell) {
        std::memcpy(text, cell.value, sizeof cell.value);
        text[sizeof cell.value] = '\0';
    }
};

bool IsDriveCode(char c) { return c >= 'A' && c <= 'Z'; }

class LineWriter {
public:
    explicit LineWriter(ReportText& report) : report_(report) {}
    // The index of the next line to be written; BuildPerformanceReport checks it against
    // kDriveSectionEnd.
    int current() const { return next_; }

    // Formats into the next line; a report of 100 lines never goes beyond them.
    template <typename... Args>
    void add(const char* format, Args... args) {
        // Lines past the last one are dropped silently, so callers need no bounds check of their
        // own.
        if (next_ >= kReportLines) {
            return;
        }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
        // snprintf cuts each line to kReportLineLength bytes, NUL included.
        std::snprintf(report_.line[next_], kReportLineLength, format, args...);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        ++next_;
    }

private:
    ReportText& report_;
    int next_ = 0;
};

// Writes nine lines: a blank line, a heading with the drive letter or letters, and the seven rows
// of the group. k is the group's first cell, whose code holds the letter, and the next six cells
// hold the rest of the group. When only the other computer has a group at k, this computer's
// column is filled with a blank, so the other's values still stand in the second column.
void WriteDriveBlock(LineWriter& out, const ResultTable& table, int k, bool hasThis, bool hasOther) {
    out.add("%s", " ");
    if (hasThis && hasOther) {
        out.add("                             Drive %c    Drive %c", table.thisComputer[k].code[0],
                table.otherComputer[k].code[0]);
    } else if (hasThis) {
        out.add("                             Drive %c        ", table.thisComputer[k].code[0]);
    } else {
        out.add("                                        Drive %c", table.otherComputer[k].code[0]);
    }
    for (int r = 0; r < kDriveGroupCells; ++r) {
        const ValueText mine(table.thisComputer[k + r]);
        const ValueText theirs(table.otherComputer[k + r]);
        if (hasThis && hasOther) {
            out.add("%s%10s %10s  %s", kDriveLabels[r], mine.text, theirs.text, kDriveUnits[r]);
        } else if (hasThis) {
            out.add("%s%10s  %s", kDriveLabels[r], mine.text, kDriveUnits[r]);
        } else {
            out.add("%s%10s %10s  %s", kDriveLabels[r], " ", theirs.text, kDriveUnits[r]);
        }
    }
}

}  // namespace

TestComparisons CompareTests(const ResultTable& table) {
    // Ties the table's length to kTestLineCount, the capacity of the rows of TestComparisons.
    static_assert(sizeof kTestLines / sizeof kTestLines[0] == kTestLineCount, "one comparison per test");
    TestComparisons comparisons;
    // Index into thisComputer. It moves on only when the cell under it matches the current test.
    // For a list 'd','q', 'd' matches at 0, 'w' finds 'q' at 1 and is skipped, and 'q' then
    // matches at 1.
    int cursor = 0;
    for (const TestLine& test : kTestLines) {
        TestComparison row{test.code, false, false, "", "", false, 0};
        // This computer's scores count only in the list's own order, as the
        // report has always read them.
        if (cursor < kCellCount && table.thisComputer[cursor].code[0] == test.code) {
            row.hasThis = true;
            std::memcpy(row.thisValue, ValueText(table.thisComputer[cursor]).text, sizeof row.thisValue);
            ++cursor;
        }
        // The other list is searched whole, and its first cell with the code wins.
        for (const ResultCell& cell : table.otherComputer) {
            if (cell.code[0] == test.code) {
                row.hasOther = true;
                std::memcpy(row.otherValue, ValueText(cell).text, sizeof row.otherValue);
                break;
            }
        }
        // A test found in neither list gets no row, so count can be less than the number of tests.
        if (!row.hasThis && !row.hasOther) {
            continue;
        }
        const uint64_t otherScore = row.hasOther ? ReadScore(row.otherValue) : 0;
        // A counterpart that reads as 0 gives no percentage and stays out of
        // the Total. Scores are unsigned 32-bit values, so the product with
        // 100 is taken in 64 bits and never turns negative.
        if (row.hasThis && otherScore != 0) {
            row.hasPercent = true;
            // The division truncates. 150 against 100 gives 150 percent, and 2 against 3 gives 200
            // / 3 = 66.
            row.percent = ReadScore(row.thisValue) * UINT64_C(100) / otherScore;
        }
        comparisons.rows[comparisons.count++] = row;
    }
    return comparisons;
}

// A plain average of the rows that have a percentage, truncated: 150 and 67 give 217 / 2 = 108.
// With none, the result is false and total is 0.
bool TotalPercent(const TestComparisons& rows, uint64_t& total) {
    uint64_t sum = 0;
    uint64_t count = 0;
    for (const TestComparison& row : rows) {
        if (row.hasPercent) {
            sum += row.percent;
            ++count;
        }
    }
    total = count > 0 ? sum / count : 0;
    return count > 0;
}

DriveComparisons CompareDrives(const ResultTable& table) {
    DriveComparisons comparisons;
    // k runs to the last start at which a whole group still fits. A group is recorded wherever
    // either list has a letter 'A'..'Z' at k. Later cells of a group carry ' ', so they never
    // match. A side with no letter gets '\0', which WriteDriveBlock reads as that side missing.
    for (int k = 0; k + kDriveGroupCells <= kCellCount; ++k) {
        const char mine = table.thisComputer[k].code[0];
        const char theirs = table.otherComputer[k].code[0];
        if (IsDriveCode(mine) || IsDriveCode(theirs)) {
            comparisons.groups[comparisons.count++] = {k, IsDriveCode(mine) ? mine : '\0',
                                                       IsDriveCode(theirs) ? theirs : '\0'};
        }
    }
    return comparisons;
}

const char* DriveLineLabel(int row) { return kDriveLabels[row]; }
const char* DriveLineUnit(int row) { return kDriveUnits[row]; }
const char* TestLineUnit(char code) {
    for (const TestLine& test : kTestLines) {
        if (test.code == code) {
            return test.unit;
        }
    }
    return nullptr;
}

void BuildPerformanceReport(const ResultTable& table, ReportText& report) {
    // Cleared because the report's lines now hold scores and not the description.
    report.showingDescription = false;
    ClearLines(report);

    LineWriter out(report);
    out.add("%s", "                                this      other              relative");
    out.add("%s", "                            computer   computer           performance");
    out.add("%s", " ");

    const TestComparisons rows = CompareTests(table);
    // Only tests this computer scored get a line, with "n/a" when the other list lacks the test. A
    // test only the other list has gets no line and no percentage.
    for (const TestComparison& row : rows) {
        if (row.hasThis) {
            out.add("%s%10s %10s  %s%3" PRIu64 " percent", TestLineLabel(row.code), row.thisValue,
                    row.hasOther ? row.otherValue : "n/a", TestLineUnit(row.code), row.percent);
        }
    }
    uint64_t total = 0;
    if (TotalPercent(rows, total)) {
        out.add("Total                                                     %3" PRIu64 " percent", total);
    }

    // Drive blocks start only below kDriveSectionEnd. The check is repeated after each block, so
    // the last block begins below that line.
    if (out.current() < kDriveSectionEnd) {
        for (const DriveComparison& group : CompareDrives(table)) {
            WriteDriveBlock(out, table, group.first, group.thisLetter != '\0', group.otherLetter != '\0');
            if (out.current() >= kDriveSectionEnd) {
                break;
            }
        }
    }
}

void BuildPerformanceReport() { BuildPerformanceReport(resultTable, reportText); }

const char* TestLineLabel(char code) {
    for (const TestLine& test : kTestLines) {
        if (test.code == code) {
            return test.label;
        }
    }
    return nullptr;
}

// Removes the label's trailing blanks. For an unknown code the name is empty, find_last_not_of
// gives npos, and npos + 1 wraps to 0, so erase(0) leaves it empty.
std::string TestName(char code) {
    const char* label = TestLineLabel(code);
    std::string name = label != nullptr ? label : "";
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

}  // namespace korvanti
