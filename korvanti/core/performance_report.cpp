#include "performance_report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "decimal_text.h"
#include "fixed_text.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

// The seven score lines of a drive group, in group order. The report pads
// the labels to 26 columns, as the tests' labels, and ends each unit with a
// blank.
constexpr const char* kDriveLabels[kDriveGroupCells] = {
    "Read max", "Read average", "Read min", "Write max", "Write average", "Write min", "CPU usage",
};
constexpr const char* kDriveUnits[kDriveGroupCells] = {
    "kB/sec", "kB/sec", "kB/sec", "kB/sec", "kB/sec", "kB/sec", "percent",
};

// A drive block starts only while the output line is below this one, so the
// nine lines of the last block end at line 98 at the latest.
constexpr int kDriveSectionEnd = 91;

bool IsDriveCode(char c) { return c >= 'A' && c <= 'Z'; }

class LineWriter {
public:
    explicit LineWriter(ReportText& report) : report_(report) {}
    int current() const { return next_; }

    // Formats into the next line; a report of 100 lines never goes beyond them.
    template <typename... Args>
    void add(const char* format, Args... args) {
        if (next_ >= kReportLines) {
            return;
        }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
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
        const std::string mine = FieldText(table.thisComputer[k + r].value);
        const std::string theirs = FieldText(table.otherComputer[k + r].value);
        if (hasThis && hasOther) {
            out.add("%-26s%10s %10s  %s ", kDriveLabels[r], mine.c_str(), theirs.c_str(), kDriveUnits[r]);
        } else if (hasThis) {
            out.add("%-26s%10s  %s ", kDriveLabels[r], mine.c_str(), kDriveUnits[r]);
        } else {
            out.add("%-26s%10s %10s  %s ", kDriveLabels[r], " ", theirs.c_str(), kDriveUnits[r]);
        }
    }
}

}  // namespace

std::vector<TestComparison> CompareTests(const ResultTable& table) {
    std::vector<TestComparison> rows;
    int cursor = 0;
    // The tests in the catalogue's order, in which their cells stand in a list.
    for (size_t t = 0; t < kTestCount; ++t) {
        TestComparison row;
        row.code = kTestCatalogue[t].code;
        // This computer's scores count only in the list's own order, as the
        // report has always read them.
        if (cursor < kCellCount && table.thisComputer[cursor].code[0] == row.code) {
            row.hasThis = true;
            row.thisValue = FieldText(table.thisComputer[cursor].value);
            ++cursor;
        }
        for (const ResultCell& cell : table.otherComputer) {
            if (cell.code[0] == row.code) {
                row.hasOther = true;
                row.otherValue = FieldText(cell.value);
                break;
            }
        }
        if (!row.hasThis && !row.hasOther) {
            continue;
        }
        const uint64_t otherScore = row.hasOther ? ReadScore(row.otherValue.c_str()) : 0;
        // A counterpart that reads as 0 gives no percentage and stays out of
        // the Total; so does a side whose digits go beyond the 32 bits of a
        // score, rather than being wrapped into another number. Scores are
        // unsigned 32-bit values, so the product with 100 is taken in 64 bits
        // and never turns negative.
        const bool fit = ScoreDigitsFit(row.thisValue.c_str()) && ScoreDigitsFit(row.otherValue.c_str());
        if (row.hasThis && otherScore != 0 && fit) {
            row.hasPercent = true;
            row.percent = ReadScore(row.thisValue.c_str()) * UINT64_C(100) / otherScore;
        }
        rows.push_back(row);
    }
    return rows;
}

bool TotalPercent(const std::vector<TestComparison>& rows, uint64_t& total) {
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

std::vector<DriveComparison> CompareDrives(const ResultTable& table) {
    std::vector<DriveComparison> groups;
    for (int k = 0; k + kDriveGroupCells <= kCellCount; ++k) {
        const char mine = table.thisComputer[k].code[0];
        const char theirs = table.otherComputer[k].code[0];
        if (IsDriveCode(mine) || IsDriveCode(theirs)) {
            groups.push_back({k, IsDriveCode(mine) ? mine : '\0', IsDriveCode(theirs) ? theirs : '\0'});
        }
    }
    return groups;
}

const char* DriveLineLabel(int row) { return kDriveLabels[row]; }
const char* DriveLineUnit(int row) { return kDriveUnits[row]; }

void BuildPerformanceReport(const ResultTable& table, ReportText& report) {
    report.showingDescription = false;
    ClearLines(report);

    LineWriter out(report);
    out.add("%s", "                                this      other              relative");
    out.add("%s", "                            computer   computer           performance");
    out.add("%s", " ");

    const std::vector<TestComparison> rows = CompareTests(table);
    for (const TestComparison& row : rows) {
        if (row.hasThis) {
            const TestRow& test = *FindTestByCode(row.code);
            out.add("%-26s%10s %10s  %-9s%3" PRIu64 " percent", test.label, row.thisValue.c_str(),
                    row.hasOther ? row.otherValue.c_str() : "n/a", test.unit, row.percent);
        }
    }
    uint64_t total = 0;
    if (TotalPercent(rows, total)) {
        out.add("Total                                                     %3" PRIu64 " percent", total);
    }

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

std::string TestName(char code) {
    const TestRow* test = FindTestByCode(code);
    return test != nullptr ? test->label : "";
}

}  // namespace korvanti
