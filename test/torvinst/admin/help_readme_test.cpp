// The installer's help says what the README's tables say: its switches and
// the silent install's exit codes, row for row and word for word (the
// README's code marks aside).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "switches.h"

using namespace torvinst;

namespace {

// The cells of each row of the table whose heading line is `heading`, code
// marks (`) removed.
std::vector<std::vector<std::string>> readmeTable(const std::string& heading) {
    std::ifstream readme(TORVINST_README);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(readme, line) && line != heading) {
    }
    std::getline(readme, line);  // the |---| line
    while (std::getline(readme, line) && line.rfind("| ", 0) == 0) {
        std::string plain;
        for (char c : line)
            if (c != '`') plain += c;
        std::vector<std::string> cells;
        const std::string inner = plain.substr(2, plain.size() - 4);  // without "| " and " |"
        for (size_t start = 0;;) {
            const size_t bar = inner.find(" | ", start);
            cells.push_back(inner.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 3;
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(InstallerHelp, MatchesTheReadmesTablesRowForRow) {
    const auto switches = readmeTable("| Switch | What it does |");
    ASSERT_EQ(switches.size(), std::size(kSwitchHelp));
    for (size_t i = 0; i < switches.size(); ++i) {
        ASSERT_EQ(switches[i].size(), 2u) << i;
        EXPECT_EQ(switches[i][0], kSwitchHelp[i].name);
        EXPECT_EQ(switches[i][1], kSwitchHelp[i].text);
    }
    const auto codes = readmeTable("| Exit code | `torvinst.exe /S` | `uninstall.exe` |");
    ASSERT_EQ(codes.size(), std::size(kExitCodeHelp));
    for (size_t i = 0; i < codes.size(); ++i) {
        ASSERT_EQ(codes[i].size(), 3u) << i;
        EXPECT_EQ(codes[i][0], kExitCodeHelp[i].name);
        EXPECT_EQ(codes[i][1], kExitCodeHelp[i].text);
    }
    // The box shows every row.
    const std::string help = installerHelp();
    const auto shows = [&](const HelpRow& row) {
        EXPECT_NE(help.find(std::string(row.name) + "\t" + row.text), std::string::npos) << row.name;
    };
    for (const HelpRow& row : kSwitchHelp) shows(row);
    for (const HelpRow& row : kExitCodeHelp) shows(row);
}

TEST(InstallerHelp, IsAskedForByItsThreeSwitchesOnly) {
    for (const char* line : {"/?", "/h", "/HELP", "/S /help", "\"/?\""})
        EXPECT_TRUE(parseSwitches(line, SwitchSet::installer).help) << line;
    for (const char* line : {"/HELPS", "/??", "/H=1"}) {
        const Switches s = parseSwitches(line, SwitchSet::installer);
        EXPECT_FALSE(s.help) << line;
        EXPECT_EQ(s.bad, line);
    }
    EXPECT_EQ(parseSwitches("/?", SwitchSet::uninstaller).bad, "/?");
}

}  // namespace
