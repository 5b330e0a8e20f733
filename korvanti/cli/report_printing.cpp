#include "report_printing.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "performance_report.h"
#include "text_export.h"

namespace korvanti {

void PrintReport(std::ostream& out, const ReportText& report) {
    const int count = ExportedLineCount(report);
    for (int i = 0; i < count; ++i) {
        out << report.line[i] << '\n';
    }
}

void PrintSpread(std::ostream& out, const RepeatedMeasure& measure) {
    const MeasureSettings& settings = measure.settings();
    if (measure.measurements().empty() || (settings.repeat <= 1 && !(settings.minSeconds > 0.0))) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "Each score is the median of %d measurement%s", settings.repeat,
                  settings.repeat == 1 ? "" : "s");
    out << " \n" << line;
    if (settings.minSeconds > 0.0) {
        std::snprintf(line, sizeof line, ", each lasting at least %g s", settings.minSeconds);
        out << line;
    }
    out << ":\n";
    std::snprintf(line, sizeof line, "%-26s %10s %10s %10s %8s %7s", "", "min", "median", "max", "spread",
                  "factor");
    out << line << '\n';
    for (const TestMeasurement& test : measure.measurements()) {
        std::snprintf(line, sizeof line, "%-26s %10u %10u %10u %6.1f %% %7d", TestName(test.code).c_str(),
                      static_cast<unsigned>(test.Min()), static_cast<unsigned>(test.Median()),
                      static_cast<unsigned>(test.Max()), test.SpreadPercent(), static_cast<int>(test.factor));
        out << line << '\n';
    }
}

void PrintCopiesSection(std::ostream& out, const RepeatedMeasure& measure) {
    const int copies = measure.settings().copies;
    if (copies <= 1 || measure.measurements().empty()) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%d copies at once", copies);
    out << " \n" << line << ":\n";
    std::snprintf(line, sizeof line, "%d copies", copies);
    const std::string copiesHeading = line;
    std::snprintf(line, sizeof line, "%-26s %10s %12s %8s", "", "single", copiesHeading.c_str(), "scaling");
    out << line << '\n';
    for (const TestMeasurement& test : measure.measurements()) {
        std::snprintf(line, sizeof line, "%-26s %10u %12" PRIu64 " %8.2f", TestName(test.code).c_str(),
                      static_cast<unsigned>(test.Median()), test.CopiesMedian(), test.Scaling());
        out << line << '\n';
    }
}

}  // namespace korvanti
