/*
 * Checks the side-by-side description report: BuildDescriptionReport fills the report text from
 * both machines' descriptions, and ToggleDescriptionView switches between that report and the
 * performance report. Each expected line is built from the layout the report must use: a
 * 16-character label, then a 35-character column for this computer and one for the other. Whole
 * reports are compared line for line against Expected. Before each build the fixture plants stale
 * text and clears the flag, so both the emptying of unused lines and the setting of
 * showingDescription are checked.
 */
#include "description_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_samples.h"
#include "performance_report.h"
#include "result_lists.h"

namespace korvanti {
namespace {

using testing::Describe;
using testing::Drive4;
using ::testing::ElementsAreArray;

// Pads with spaces up to width; std::max keeps a longer text whole, so an over-long value widens
// its line instead of being cut.
std::string Pad(std::string text, size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// A two-column line, a this-computer line and an other-computer line.
std::string Both(const std::string& label, const std::string& mine, const std::string& theirs) {
    // This computer's text starts at column 19 and the other's at 16 + 3 + 35 + 2 = 56; with both
    // texts empty the line is 91 characters.
    return Pad(label, 16) + ":  " + Pad(mine, 35) + "  " + Pad(theirs, 35);
}
// Ends after this computer's column, so the line is 16 + 3 + 35 = 54 characters, with no spaces
// for the other column.
std::string Mine(const std::string& label, const std::string& mine) { return Pad(label, 16) + ":  " + Pad(mine, 35); }
// The 39 spaces are the 2 after the colon, the 35 of the empty first column and the 2 between
// columns, so the other text still starts at column 56, exactly as Both gives with an empty first
// text.
std::string Theirs(const std::string& label, const std::string& theirs) {
    return Pad(label, 16) + ":" + std::string(39, ' ') + Pad(theirs, 35);
}

// All 100 lines of the report.
std::vector<std::string> AllLines(const ReportText& report) {
    std::vector<std::string> lines;
    // Each line is taken up to its first NUL.
    for (const auto& line : report.line) {
        lines.emplace_back(line);
    }
    return lines;
}

// The eleven labels of the general section, in the order of the description's first eleven texts;
// the twelfth text has no label because the report leaves it out.
const char* const kLabels[] = {"Brand",          "Model",      "Motherboard", "CPU",      "Internal clock",
                               "External clock", "Cache size", "Cache type",  "RAM size", "RAM type",
                               "RAM speed"};

// The lines the report should hold: the general lines of both texts, then
// `drives` from line 15, the rest empty.
std::vector<std::string> Expected(const std::vector<std::string>& mine, const std::vector<std::string>& theirs,
                                  const std::vector<std::string>& drives) {
    // Every line starts empty, so any line not set below must come out empty, including the last
    // line where Build plants stale text.
    std::vector<std::string> lines(kReportLines);
    const int at[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int i = 0; i < 11; ++i) {
        lines[at[i]] = Both(kLabels[i], i < static_cast<int>(mine.size()) ? mine[i] : "",
                            i < static_cast<int>(theirs.size()) ? theirs[i] : "");
    }
    for (size_t i = 0; i < drives.size(); ++i) {
        lines[15 + i] = drives[i];
    }
    return lines;
}

class DescriptionReportTest : public ::testing::Test {
protected:
    // Rebuilds the report from the two descriptions; the stale last line and the cleared flag let
    // each test see that the build empties what it does not fill and turns the description view
    // on.
    std::vector<std::string> Build(const MachineDescription& mine, const MachineDescription& theirs) {
        store.thisMachine = mine;
        store.otherMachine = theirs;
        std::snprintf(report.line[99], sizeof report.line[99], "left over");
        report.showingDescription = false;
        BuildDescriptionReport(store, report);
        EXPECT_TRUE(report.showingDescription);
        return AllLines(report);
    }
    DescriptionStore store{};
    ReportText report{};
};

TEST_F(DescriptionReportTest, EmptyDescriptionsGiveTheLabelsAlone) {
    const auto lines = Build({}, {});
    EXPECT_THAT(lines, ElementsAreArray(Expected({}, {}, {})));
    EXPECT_EQ(lines[2], "Brand           :  " + std::string(72, ' '));
    EXPECT_EQ(lines[13].size(), 91u);
}

TEST_F(DescriptionReportTest, GeneralTextsSideBySideWithoutTheOs) {
    // The twelfth text of each side contains "OS", which no label does.
    const std::vector<std::string> mine = {"Generic", "Tower 133", "", "586", "133 MHz", "66 MHz", "256 kB",
                                           "write-back", "32 MB", "EDO", "60 ns", "MY OS"};
    // The other side has a Motherboard text beside an empty one and a CPU text five characters
    // wider than a column.
    const std::vector<std::string> theirs = {"Other", "", "Board", std::string(40, 'c'), "", "", "", "", "", "", "",
                                             "THEIR OS"};
    const auto lines = Build(Describe(mine), Describe(theirs));
    EXPECT_THAT(lines, ElementsAreArray(Expected(mine, theirs, {})));
    // A 40-character text pushes the other column 5 places to the right.
    EXPECT_EQ(lines[6], "CPU             :  586" + std::string(32, ' ') + "  " + std::string(40, 'c'));
    // A line containing "OS" would mean that a twelfth text was printed.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("OS"), std::string::npos) << line;
    }
}

// Blocks are paired by their position among each side's described drives, not by drive letter;
// when one side has fewer drives, its column is left empty.
TEST_F(DescriptionReportTest, DriveBlocksArePairedByPositionNotByLetter) {
    const Drive4 c = {"C", "1.2 GB", "PCI EIDE", "32-bit"};
    const Drive4 d = {"D", "540 MB", "ISA", "DOS"};
    const Drive4 e = {"E", "2 GB", "PCI SCSI", "32-bit"};
    // The worked example: C and D against E.
    EXPECT_THAT(Build(Describe({}, {c, d}), Describe({}, {e})),
                ElementsAreArray(Expected({}, {}, {
                    "Driveletter     :  C                                    E                                  ",
                    "Harddisk        :  1.2 GB                               2 GB                               ",
                    "Controller      :  PCI EIDE                             PCI SCSI                           ",
                    "Driver          :  32-bit                               32-bit                             ",
                    "",
                    "Driveletter     :  D                                  ",
                    "Harddisk        :  540 MB                             ",
                    "Controller      :  ISA                                ",
                    "Driver          :  DOS                                ",
                })));
    EXPECT_EQ(std::string(report.line[20]).size(), 54u);

    // C against C, D and E: the other computer's blocks stand in column 56.
    EXPECT_THAT(Build(Describe({}, {c}), Describe({}, {c, d, e})),
                ElementsAreArray(Expected({}, {}, {
                    Both("Driveletter", "C", "C"), Both("Harddisk", "1.2 GB", "1.2 GB"),
                    Both("Controller", "PCI EIDE", "PCI EIDE"), Both("Driver", "32-bit", "32-bit"), "",
                    Theirs("Driveletter", "D"), Theirs("Harddisk", "540 MB"), Theirs("Controller", "ISA"),
                    Theirs("Driver", "DOS"), "",
                    Theirs("Driveletter", "E"), Theirs("Harddisk", "2 GB"), Theirs("Controller", "PCI SCSI"),
                    Theirs("Driver", "32-bit"),
                })));
    EXPECT_EQ(std::string(report.line[20]).find('D', 1), 56u);

    // C, D (no longer described, texts kept) and F against Z.
    MachineDescription mine = Describe({}, {c, d, {"F", "f", "g", "h"}});
    // Once D is forgotten, the report passes over its entry, so F becomes this computer's second
    // block and has nothing beside it.
    ForgetDrive(mine, DriveIndex('D'));
    EXPECT_THAT(Build(mine, Describe({}, {{"Z", "z1", "z2", "z3"}})),
                ElementsAreArray(Expected({}, {}, {
                    Both("Driveletter", "C", "Z"), Both("Harddisk", "1.2 GB", "z1"),
                    Both("Controller", "PCI EIDE", "z2"), Both("Driver", "32-bit", "z3"), "",
                    Mine("Driveletter", "F"), Mine("Harddisk", "f"), Mine("Controller", "g"), Mine("Driver", "h"),
                })));
}

TEST_F(DescriptionReportTest, SeventeenBlocksFitAndFurtherOnesAreDropped) {
    std::vector<Drive4> all;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        all.push_back({std::string(1, letter), "disk", "ctl", "drv"});
    }
    // The other side has only C, so from the second block on each line shows this computer's
    // column alone.
    const auto lines = Build(Describe({}, all), Describe({}, {all[0]}));
    EXPECT_EQ(lines[95], Mine("Driveletter", "S"));  // the 17th described drive
    EXPECT_EQ(lines[98], Mine("Driver", "drv"));
    EXPECT_EQ(lines[99], "");
    EXPECT_EQ(lines[15], Both("Driveletter", "C", "C"));
}

TEST_F(DescriptionReportTest, TheToggleSwitchesBetweenBothReports) {
    ResultTable table{};
    testing::Fill(table.thisComputer, {{'d', 1234u}});
    testing::Fill(table.otherComputer, {{'d', 600u}});
    ReportText alone{};
    // The performance report built on its own from the same table is the reference for what the
    // second toggle must restore.
    BuildPerformanceReport(table, alone);

    store.thisMachine = Describe({"Mine"});
    // On the first toggle the description view appears; the 23-character prefix is the
    // 16-character label, ":  " and this computer's Brand.
    ToggleDescriptionView(table, store, report);
    EXPECT_TRUE(report.showingDescription);
    EXPECT_EQ(std::string(report.line[2]).substr(0, 23), "Brand           :  Mine");
    ToggleDescriptionView(table, store, report);
    EXPECT_FALSE(report.showingDescription);
    // Toggling back rebuilds the performance report over the description text and leaves no
    // description line behind.
    EXPECT_THAT(AllLines(report), ElementsAreArray(AllLines(alone)));
}

}  // namespace
}  // namespace korvanti
