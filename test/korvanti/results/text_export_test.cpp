/*
 * Tests how ExportBytes writes a ReportText: each line ends in CR LF, and lines are written up to
 * the last one holding text. The reports come from BuildPerformanceReport or
 * BuildDescriptionReport, or are written straight into report.line.
 */
#include "text_export.h"

#include <gtest/gtest.h>

#include <string>

#include "description_report.h"
#include "description_samples.h"
#include "performance_report.h"
#include "result_lists.h"

namespace korvanti {
namespace {

using testing::Fill;

TEST(TextExport, WritesTheReportLinesWithCrLf) {
    ResultTable table{};
    ReportText report{};
    Fill(table.thisComputer, {{'d', 1234u}});
    Fill(table.otherComputer, {{'d', 600u}});
    BuildPerformanceReport(table, report);
    const std::string bytes = ExportBytes(report);
    EXPECT_EQ(bytes,
              "                                this      other              relative\r\n"
              "                            computer   computer           performance\r\n"
              " \r\n"
              "Dhrystone 2.1 Performance       1234        600  MIPS     205 percent\r\n"
              "Total                                                     205 percent\r\n");
    // Five lines, each ending in the two bytes CR LF.
    EXPECT_EQ(bytes.size(), 287u);

    // Both lists empty: the three header lines.
    Fill(table.thisComputer, {});
    Fill(table.otherComputer, {});
    BuildPerformanceReport(table, report);
    EXPECT_EQ(ExportedLineCount(report), 3);
    // The last line kept is the header's blank line, a single space, so the file ends in space,
    // CR, LF.
    EXPECT_EQ(ExportBytes(report).substr(ExportBytes(report).size() - 3), " \r\n");

    // Nothing on screen: an empty file.
    ClearLines(report);
    // After ClearLines no line holds text, so not even a CR LF is written.
    EXPECT_EQ(ExportBytes(report), "");
}

TEST(TextExport, WritesEveryLineUpToTheLastOneThatHoldsText) {
    ReportText report{};
    std::snprintf(report.line[1], kReportLineLength, "%-91s", "x");  // trailing blanks stay
    std::snprintf(report.line[4], kReportLineLength, "last");
    EXPECT_EQ(ExportBytes(report), "\r\n" + std::string("x") + std::string(90, ' ') + "\r\n\r\n\r\nlast\r\n");

    // A line of 255 characters without its NUL is written with 255.
    std::memset(report.line[99], 'z', kReportLineLength);
    // Line index 99 is the hundredth line, so it sets the count.
    EXPECT_EQ(ExportedLineCount(report), 100);
    const std::string bytes = ExportBytes(report);
    // 257 bytes are the 255 'z' characters plus CR and LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 257), std::string(255, 'z') + "\r\n");
}

TEST(TextExport, TheDescriptionViewIsExportedWhole) {
    DescriptionStore store{};
    store.thisMachine = testing::WorkedExampleMachine();
    ReportText report{};
    BuildDescriptionReport(store, report);
    const std::string bytes = ExportBytes(report);
    EXPECT_EQ(ExportedLineCount(report), 19);  // up to the Driver line of drive C
    EXPECT_EQ(bytes.substr(0, 4), "\r\n\r\n");
    EXPECT_NE(bytes.find("Brand           :  Generic"), std::string::npos);
    EXPECT_NE(bytes.find("Driver          :  32-bit"), std::string::npos);
}

}  // namespace
}  // namespace korvanti
