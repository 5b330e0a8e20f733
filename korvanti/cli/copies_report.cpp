/*
 * Prints and writes the per-test comparison of one copy against several copies run at once: a text
 * section after the report, and extra fields in each test's JSON object. Both read the copy count
 * from the measure settings, so a count of one or less adds no text section, and a count below one
 * adds no JSON fields.
 */
#include "copies_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "performance_report.h"

namespace korvanti {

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
    // The "N copies" heading is first copied into its own string, because the shared buffer is
    // overwritten when the header line is formatted.
    std::snprintf(line, sizeof line, "%-26s %10s %12s %8s", "", "single", copiesHeading.c_str(), "scaling");
    out << line << '\n';
    for (const TestMeasurement& test : measure.measurements()) {
        std::snprintf(line, sizeof line, "%-26s %10u %12" PRIu64 " %8.2f", TestLineLabel(test.code),
                      static_cast<unsigned>(test.Median()), test.CopiesMedian(), test.Scaling());
        out << line << '\n';
    }
}

void WriteCopiesFields(JsonWriter& json, const MeasureSettings& settings, const TestMeasurement& test) {
    if (settings.copies < 1) {
        return;
    }
    json.Key("copies");
    json.Number(static_cast<int32_t>(settings.copies));
    // With exactly one copy only "copies" is written; copiesMedian and scaling follow only for two
    // or more.
    if (settings.copies > 1) {
        json.Key("copiesMedian");
        json.Number(test.CopiesMedian());
        json.Key("scaling");
        json.Number(test.Scaling(), 2);
    }
}

}  // namespace korvanti
