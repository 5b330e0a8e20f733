// The switches of the installer and the uninstaller as launchers pass them.
#include "switches.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ascii_text.h"

using namespace torvinst;

namespace {

// Switch names match in any letter case. Spaces and tabs separate switches, and quotes around a
// whole switch are removed. /D= takes the rest of the line, trailing spaces aside, so a later /S
// is not seen. The first unknown switch goes to `bad`, and the switches after it are still read.
TEST(Switches, InstallerCommandLinesAsLaunchersPassThem) {
    const struct Row {
        const char* line;
        bool silent, noIcon;
        const char* log;
        bool hasFolder;
        const char* folder;
        const char* bad;
    } rows[] = {
        {"", false, false, "", false, "", ""},
        {"   ", false, false, "", false, "", ""},
        {"/S /D=C:\\Lumi Test", true, false, "", true, "C:\\Lumi Test", ""},
        {"/s /noicon /d=C:\\Lumi Test  ", true, true, "", true, "C:\\Lumi Test", ""},
        {"/S \"/D=C:\\Lumi Test\"", true, false, "", true, "C:\\Lumi Test", ""},
        {"\"/D=C:\\Lumi Test\" /NOICON", false, true, "", true, "C:\\Lumi Test", ""},
        {"/D=C:\\a /S", false, false, "", true, "C:\\a /S", ""},  // /D= runs to the end of the line
        {"/LOG=C:\\i.log /S", true, false, "C:\\i.log", false, "", ""},
        {"\"/Log=C:\\my logs\\i.log\"\t/S", true, false, "C:\\my logs\\i.log", false, "", ""},
        {"/S /SILENT", true, false, "", false, "", "/SILENT"},
        {"/X /S /Y", true, false, "", false, "", "/X"},  // the first unknown one, and /S still seen
        {"/D=", false, false, "", true, "", "/D="},
        {"/LOG= /S", true, false, "", false, "", "/LOG="},
        {"/NOICONS", false, false, "", false, "", "/NOICONS"},
        {"\"\"", false, false, "", false, "", "\"\""},
        {"\"/D=C:\\unclosed", false, false, "", true, "C:\\unclosed", ""},
        {"/PARENT=12", false, false, "", false, "", "/PARENT=12"},  // the uninstaller's only
    };
    // Every field is checked for every row, and a failure prints the row's line.
    for (const Row& r : rows) {
        const Switches s = parseSwitches(r.line, SwitchSet::installer);
        EXPECT_EQ(s.silent, r.silent) << r.line;
        EXPECT_EQ(s.noIcon, r.noIcon) << r.line;
        EXPECT_EQ(s.logFile, r.log) << r.line;
        EXPECT_EQ(s.hasFolder, r.hasFolder) << r.line;
        EXPECT_EQ(s.folder, r.folder) << r.line;
        EXPECT_EQ(s.bad, r.bad) << r.line;
    }
}

// A 259-character folder is accepted, and one of 260 is refused with the whole switch as `bad`.
// /LOG= is held to the same limit. A null command line gives no switches and no error.
TEST(Switches, AFolderOrLogThatCannotFitAPathIsRefused) {
    const std::string folder(259, 'a');
    EXPECT_EQ(parseSwitches(("/D=" + folder).c_str(), SwitchSet::installer).bad, "");
    EXPECT_EQ(parseSwitches(("/D=" + folder + "a").c_str(), SwitchSet::installer).bad, "/D=" + folder + "a");
    EXPECT_NE(parseSwitches(("/LOG=" + folder + "a").c_str(), SwitchSet::installer).bad, "");
    EXPECT_EQ(parseSwitches(nullptr, SwitchSet::installer).bad, "");
}

// The uninstaller accepts /S, /PARENT= and /D=, and refuses the installer's /NOICON and /LOG=.
// /PARENT= must be decimal digits from 1 to 4294967295, so 0, letters, an empty value and
// 4294967296 (one past 32 bits) are all refused.
TEST(Switches, UninstallerTakesSilentAndItsCopysSwitchesOnly) {
    const Switches copy = parseSwitches("/S /PARENT=4242 /D=C:\\Lumi Test", SwitchSet::uninstaller);
    EXPECT_TRUE(copy.silent);
    EXPECT_EQ(copy.parent, 4242u);
    EXPECT_EQ(copy.folder, "C:\\Lumi Test");
    EXPECT_EQ(copy.bad, "");
    for (const char* bad : {"/NOICON", "/LOG=x", "/PARENT=0", "/PARENT=x1", "/PARENT=4294967296", "/PARENT="})
        EXPECT_EQ(parseSwitches(bad, SwitchSet::uninstaller).bad, bad);
    EXPECT_EQ(parseSwitches("/PARENT=4294967295", SwitchSet::uninstaller).parent, 4294967295u);
}


// The one comparison of names that switches, registry value names and paths use.
TEST(AsciiText, LettersMatchWithoutRegardToCaseAndNothingElseIsFolded) {
    // Only A-Z and a-z are folded. '@' and '`', like '[' and '{', differ only by bit 0x20 but are
    // not letters. Bytes above 0x7F stay as they are. The sizes are compared, so an embedded NUL
    // counts.
    const struct {
        std::string_view a;
        std::string_view b;
        bool same;
    } cases[] = {
        {"Programs", "PROGRAMS", true},
        {"c:\\Lumi Test\\x.LNK", "C:\\lumi test\\X.lnk", true},
        {"", "", true},
        {"Desktop", "Desktops", false},
        {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are not letters
        {"[", "{", false},
        {"\xC4", "\xE4", false},                 // a code page's letters are bytes like any other
        {std::string_view("a\0b", 3), "a", false},  // sizes count, not the first NUL
    };
    for (const auto& c : cases) EXPECT_EQ(sameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_TRUE(startsWithText("/log=C:\\x", "/LOG="));
    // A text shorter than the prefix never starts with it.
    EXPECT_FALSE(startsWithText("/LO", "/LOG="));
    EXPECT_EQ(asciiUpper('z'), 'Z');
    // asciiUpper leaves a byte above 0x7F unchanged.
    EXPECT_EQ(asciiUpper('\xE4'), '\xE4');
}

}  // namespace
