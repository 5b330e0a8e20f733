/*
 * Formats what korvanti-cli prints on stdout after a run. That covers the exported report lines
 * and the spread of each test's repeated measurements with the median's interval. It also covers
 * notes for tests that --until left short, machine notes, and the comparison with N copies at
 * once. Each section reads the last run's RepeatedMeasure and returns early when it has nothing to
 * show. Intervals that do not reach the target are marked "*", and one note per distinct
 * measurement count follows the table.
 */
#include "report_printing.h"

#include <cinttypes>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "performance_report.h"
#include "statistics.h"
#include "text_export.h"

namespace korvanti {

namespace {

// The interval's column: "+-4.0 %", and "*" after it when the interval does
// not reach 95 % (too few measurements; the note under the table says so).
std::string IntervalCell(const MedianScoreInterval& interval, uint64_t median) {
    char cell[40];
    // "%%" prints a literal percent sign: 4.0 with an interval short of the target gives "+-4.0
    // %*".
    std::snprintf(cell, sizeof cell, "+-%.1f %%%s", interval.PlusMinusPercent(median),
                  interval.reachesTarget ? "" : "*");
    return cell;
}

// Under a table whose intervals of `count` measurements are marked "*": what
// they are instead.
void PrintIntervalNote(std::ostream& out, int count) {
    // The note gives the coverage that min and max give for this count, and how many measurements
    // the confidence level needs.
    const statistics::MedianRanks ranks = statistics::MedianIntervalRanks(count);
    char line[200];
    std::snprintf(line, sizeof line,
                  "* [min, max] of %d measurement%s: it holds the median with %s %%; %.0f %% needs %d measurements",
                  count, count == 1 ? "" : "s", CoveragePercentText(ranks.coverage).c_str(),
                  100.0 * statistics::kConfidence, FewestMeasurementsForInterval());
    out << line << '\n';
}

}  // namespace

void PrintReport(std::ostream& out, const ReportText& report) {
    const int count = ExportedLineCount(report);
    for (int i = 0; i < count; ++i) {
        out << report.line[i] << '\n';
    }
}

void PrintSpread(std::ostream& out, const RepeatedMeasure& measure) {
    const MeasureSettings& settings = measure.settings();
    // Nothing is printed when no test was measured, or when the run took one measurement with no
    // minimum time, which is how the menu measures.
    if (measure.measurements().empty() || (settings.repeat <= 1 && !(settings.minSeconds > 0.0))) {
        return;
    }
    const bool until = settings.untilPercent > 0.0;
    char line[160];
    // MeasurementCounts is text, so the plural is chosen by comparing it with "1".
    const std::string counts = measure.MeasurementCounts();
    std::snprintf(line, sizeof line, "Each score is the median of %s measurement%s", counts.c_str(),
                  counts == "1" ? "" : "s");
    out << " \n" << line;
    if (settings.minSeconds > 0.0) {
        std::snprintf(line, sizeof line, ", each lasting at least %g s", settings.minSeconds);
        out << line;
    }
    if (until) {
        std::snprintf(line, sizeof line, ",\nmeasured until the interval of each median lay within %g %% of it", settings.untilPercent);
        out << line;
    }
    out << ":\n";
    // With more than one measurement, the median's interval: +- percent of it.
    const bool intervals = settings.repeat > 1;
    std::snprintf(line, sizeof line, "%-26s %10s %10s %10s %8s %7s", "", "min", "median", "max", "spread",
                  "factor");
    out << line << (intervals ? "   interval" : "") << '\n';
    // A set keeps each count once and in ascending order, so tests with the same count share one
    // note.
    std::set<int> marked;  // the counts of measurements whose intervals are marked "*"
    for (const TestMeasurement& test : measure.measurements()) {
        std::snprintf(line, sizeof line, "%-26s %10u %10u %10u %6.1f %% %7d", TestName(test.code).c_str(),
                      static_cast<unsigned>(test.Min()), static_cast<unsigned>(test.Median()),
                      static_cast<unsigned>(test.Max()), test.SpreadPercent(), static_cast<int>(test.factor));
        out << line;
        if (intervals) {
            const MedianScoreInterval interval = test.Interval();
            if (!interval.reachesTarget) {
                marked.insert(static_cast<int>(test.scores.size()));
            }
            std::snprintf(line, sizeof line, " %10s", IntervalCell(interval, test.Median()).c_str());
            out << line;
        }
        out << '\n';
    }
    for (int count : marked) {
        PrintIntervalNote(out, count);
    }
}

std::vector<std::string> UntilNotReachedLines(const RepeatedMeasure& measure) {
    std::vector<std::string> lines;
    const MeasureSettings& settings = measure.settings();
    for (const TestMeasurement* test : measure.UntilNotReached()) {
        const MedianScoreInterval interval = test->Interval();
        // Percentages are signed and relative to the median: an interval of 95 to 110 around a
        // median of 100 gives -5.0 % to +10.0 %. A zero median prints 0 instead of dividing.
        const double median = test->Median();
        const double low = static_cast<double>(interval.low);
        const double high = static_cast<double>(interval.high);
        char line[300];
        std::snprintf(line, sizeof line,
                      "korvanti-cli: note: %s not within %g %% of its median after %g s: its interval %.0f to %.0f "
                      "(%+.1f %% to %+.1f %%) from %zu measurements",
                      TestName(test->code).c_str(), settings.untilPercent, settings.maxSeconds, low, high,
                      median > 0.0 ? 100.0 * (low - median) / median : 0.0,
                      median > 0.0 ? 100.0 * (high - median) / median : 0.0, test->scores.size());
        lines.push_back(line);
    }
    return lines;
}

void PrintMachineNote(std::ostream& out, const RepeatedMeasure& measure) {
    const std::vector<std::string> lines = MachineNoteLines(measure.machine());
    if (lines.empty()) {
        return;
    }
    out << " \n";
    for (const std::string& line : lines) {
        out << line << '\n';
    }
}

// Only tests whose measured score the table still shows are listed. If none remain, or at most one
// copy ran, the section is empty.
void PrintCopiesSection(std::ostream& out, const RepeatedMeasure& measure, const ResultTable& table) {
    const int copies = measure.settings().copies;
    std::vector<const TestMeasurement*> shown;
    for (const TestMeasurement& test : measure.measurements()) {
        if (TableShowsMeasured(table, test)) {
            shown.push_back(&test);
        }
    }
    if (copies <= 1 || shown.empty()) {
        return;
    }
    char line[200];
    std::snprintf(line, sizeof line, "%d copies at once", copies);
    out << " \n" << line << ":\n";
    std::snprintf(line, sizeof line, "%d copies", copies);
    const std::string copiesHeading = line;
    std::snprintf(line, sizeof line, "%-26s %10s %12s %8s", "", "single", copiesHeading.c_str(), "scaling");
    // With more than one measurement, the N-copy median's interval.
    const bool intervals = measure.settings().repeat > 1;
    out << line << (intervals ? "     interval" : "") << '\n';
    bool flagged = false;
    std::set<int> marked;  // the counts of measurements whose intervals are marked "*"
    for (const TestMeasurement* test : shown) {
        if (test->HasCopies()) {
            // "!" marks a scaling above the copy count. The interval cell then drops two spaces so
            // the column still lines up after the " !".
            const bool above = test->ScalingAbove(copies);
            flagged = flagged || above;
            std::snprintf(line, sizeof line, "%-26s %10u %12" PRIu64 " %8.2f%s", TestName(test->code).c_str(),
                          static_cast<unsigned>(test->Median()), test->CopiesMedian(), test->Scaling(),
                          above ? " !" : "");
            out << line;
            if (intervals) {
                const MedianScoreInterval interval = test->CopiesInterval();
                if (!interval.reachesTarget) {
                    marked.insert(static_cast<int>(test->copiesScores.size()));
                }
                std::snprintf(line, sizeof line, "%s %10s", above ? "" : "  ",
                              IntervalCell(interval, test->CopiesMedian()).c_str());
                out << line;
            }
        } else {
            // A test whose copies gave no score keeps its single median and shows "n/a". Three
            // spaces of padding line it up with the interval column.
            std::snprintf(line, sizeof line, "%-26s %10u %12s %8s", TestName(test->code).c_str(),
                          static_cast<unsigned>(test->Median()), "n/a", "n/a");
            out << line << (intervals ? "   " : "");
            if (intervals) {
                std::snprintf(line, sizeof line, "%10s", "n/a");
                out << line;
            }
        }
        out << '\n';
    }
    for (int count : marked) {
        PrintIntervalNote(out, count);
    }
    // The explanation of "!" is printed once, after any interval notes, when at least one test was
    // marked.
    if (flagged) {
        std::snprintf(line, sizeof line,
                      "! a scaling above %d: more than %d copies can give; something besides sharing moved it", copies,
                      copies);
        out << line << '\n';
    }
    for (const TestMeasurement* test : shown) {
        if (!test->copiesErrors.empty()) {
            // Failures are counted against all measurements with copies, failed or scored, and
            // only the last error text is printed.
            const size_t all = test->copiesErrors.size() + test->copiesScores.size();
            std::snprintf(line, sizeof line, "%s: %zu of %zu measurements with copies failed: ",
                          TestName(test->code).c_str(), test->copiesErrors.size(), all);
            out << line << test->copiesErrors.back() << '\n';
        }
    }
}

}  // namespace korvanti
