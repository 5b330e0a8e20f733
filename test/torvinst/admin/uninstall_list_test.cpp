// The list of what an installation made: written, read back, merged, and
// refused when damaged.
#include "uninstall_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "text_paths.h"

using namespace torvinst;
using ::testing::ElementsAre;

namespace {

// Builds the list whose exact text is kSampleText. The second file name holds spaces and
// backslashes inside a relative path; since each entry runs to its CRLF, the round trip shows such
// a name is carried as written.
UninstallList sample() {
    UninstallList list;
    list.hive = RegistryHive::localMachine;
    list.files = {"torvelle.exe", "templates\\Transparent 3D\\main.bmp"};
    list.links = {"C:\\users\\me\\Start Menu\\Programs\\Torvelle\\ReadMe.lnk", "C:\\users\\me\\Desktop\\Torvelle.lnk"};
    list.menuFolders = {"C:\\users\\me\\Start Menu\\Programs\\Torvelle"};
    return list;
}

// Gives the header with version 1, the registry line, then one line per entry in the order files,
// links, menu folders, each ended by CRLF. formatList must give these bytes exactly.
const char kSampleText[] =
    "Lumivane uninstall list 1\r\n"
    "registry HKLM\r\n"
    "file torvelle.exe\r\n"
    "file templates\\Transparent 3D\\main.bmp\r\n"
    "link C:\\users\\me\\Start Menu\\Programs\\Torvelle\\ReadMe.lnk\r\n"
    "link C:\\users\\me\\Desktop\\Torvelle.lnk\r\n"
    "menu C:\\users\\me\\Start Menu\\Programs\\Torvelle\r\n";

// Checks both directions: formatting the sample gives the exact text, and reading that text back
// restores the hive and all three lists in order. problem.reason is printed only when the read
// fails.
TEST(UninstallList, IsWrittenByteForByteAndReadBack) {
    EXPECT_EQ(formatList(sample()), kSampleText);
    UninstallList read;
    ListProblem problem;
    ASSERT_TRUE(readList(kSampleText, read, problem)) << problem.reason;
    EXPECT_EQ(read.hive, RegistryHive::localMachine);
    EXPECT_EQ(read.files, sample().files);
    EXPECT_EQ(read.links, sample().links);
    EXPECT_EQ(read.menuFolders, sample().menuFolders);
}

TEST(UninstallList, DamagedListsAreRefusedWithTheLineAtFault) {
    const std::string head = "Lumivane uninstall list 1\r\nregistry HKCU\r\n";
    const struct Row {
        std::string text;
        size_t line;
    } rows[] = {
        {"", 0},
        {"Lumivane uninstall list 1\r\n", 0},                    // no registry line
        {head + "file a.txt", 0},                                // no line end at the end
        {head + "file a.txt\n", 0},                              // LF alone
        {"Lumivane uninstall list 2\r\nregistry HKCU\r\n", 1},  // another version
        {head + "file a.txt\nfile b.txt\r\n", 3},                // a bare LF inside a line
        {head + "registry HKLM\r\n", 3},
        {"Lumivane uninstall list 1\r\nregistry HKU\r\n", 2},
        {head + "folder x\r\n", 3},
        {head + "file\r\n", 3},
        {head + "file \r\n", 3},
        {head + "file ..\\windows\\win.ini\r\n", 3},
        {head + "file templates\\..\\..\\x\r\n", 3},
        {head + "file \\windows\\win.ini\r\n", 3},
        {head + "file C:\\windows\\win.ini\r\n", 3},
        {head + "file a/../../b\r\n", 3},
        {head + "file a\\\\b\r\n", 3},
        {head + "file a\tb\r\n", 3},
        {head + "file " + std::string(260, 'a') + "\r\n", 3},
        {head + "link C:\\users\\me\\Desktop\\Torvelle.txt\r\n", 3},
        {head + "link Desktop\\Torvelle.lnk\r\n", 3},
        {head + "link C:\\a\\..\\Torvelle.lnk\r\n", 3},
        {head + "menu Torvelle\r\n", 3},
        {head + "shortcuts everyone\r\n", 3},
        {head + "shortcuts Common\r\n", 3},  // as written, in its letters
        {head + std::string(1u << 20, 'x') + "\r\n", 0},  // larger than any list
    };
    // Each read starts from a list already holding "stale", so the check below shows that a
    // refused text leaves files empty rather than keeping earlier entries.
    for (const Row& r : rows) {
        UninstallList list;
        list.files = {"stale"};
        ListProblem problem;
        EXPECT_FALSE(readList(r.text, list, problem)) << r.text.substr(0, 80);
        EXPECT_EQ(problem.line, r.line) << r.text.substr(0, 80) << ": " << problem.reason;
        EXPECT_TRUE(list.files.empty()) << r.text.substr(0, 80);
    }
}

// Merging a second installation into the earlier list. The hive takes the newer value.
// "TORVELLE.EXE" matches "torvelle.exe" without regard to case, so it adds no entry and the
// earlier spelling stays. New names such as "readme.txt" are appended after the earlier ones. The
// repeated link and menu folder are not added again, leaving 2 links and 1 folder.
TEST(UninstallList, InstallingAgainMergesIntoOneListWithoutDuplicates) {
    UninstallList earlier = sample();
    UninstallList now;
    now.hive = RegistryHive::currentUser;
    now.files = {"TORVELLE.EXE", "readme.txt"};
    now.links = {"C:\\users\\me\\Start Menu\\Programs\\Torvelle\\ReadMe.lnk"};
    now.menuFolders = {"C:\\users\\me\\Start Menu\\Programs\\Torvelle"};
    mergeList(earlier, now);
    EXPECT_EQ(earlier.hive, RegistryHive::currentUser);
    EXPECT_THAT(earlier.files, ElementsAre("torvelle.exe", "templates\\Transparent 3D\\main.bmp", "readme.txt"));
    EXPECT_EQ(earlier.links.size(), 2u);
    EXPECT_EQ(earlier.menuFolders.size(), 1u);
}

// "shortcuts common" sets commonFolders only and formats back unchanged. A list with no shortcuts
// line reads as one whose shortcuts went to the user's folders. Merging a common-folder install
// over it sets both flags, and both survive a format and a second read.
TEST(UninstallList, SaysWhoseFoldersTheShortcutsWentToAndAMergeKeepsBoth) {
    const std::string head = "Lumivane uninstall list 1\r\nregistry HKLM\r\n";
    UninstallList list;
    ListProblem problem;
    ASSERT_TRUE(readList(head + "shortcuts common\r\n", list, problem));
    EXPECT_TRUE(list.commonFolders);
    EXPECT_FALSE(list.userFolders);
    EXPECT_FALSE(inUserFolders(list));
    EXPECT_EQ(formatList(list), head + "shortcuts common\r\n");
    // A list from before the line: its shortcuts are the user's.
    ASSERT_TRUE(readList(head + "menu C:\\users\\me\\Programs\\Torvelle\r\n", list, problem));
    EXPECT_TRUE(inUserFolders(list));
    // Installed for all users over it: the list names both folders.
    UninstallList now;
    now.commonFolders = true;
    mergeList(list, now);
    EXPECT_TRUE(list.userFolders);
    EXPECT_TRUE(list.commonFolders);
    ASSERT_TRUE(readList(formatList(list), now, problem));
    EXPECT_TRUE(now.userFolders && now.commonFolders);
}

// The system names an opened file by its final path; the file operations
// compare it with the path they meant.
TEST(TextPaths, FinalPathsCompareWithThePathsTheInstallerWrites) {
    const struct {
        const char* finalPath;
        const char* path;
        bool same;
    } cases[] = {
        {"\\\\?\\C:\\Lumi Test\\uninstall.lst", "C:\\Lumi Test\\uninstall.lst", true},
        {"\\\\?\\C:\\LUMI TEST\\", "c:\\lumi test", true},
        {"\\\\?\\UNC\\server\\share\\Lumi", "\\\\server\\share\\Lumi", true},
        {"C:\\Lumi Test", "C:\\Lumi Test\\", true},
        {"\\\\?\\C:\\", "C:\\", true},
        {"\\\\?\\C:\\victim.log", "C:\\linked.log", false},  // the name led elsewhere
        {"\\\\?\\C:\\Lumi Test\\x", "C:\\Lumi Test", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sameFinalPath(c.finalPath, c.path), c.same) << c.finalPath << " / " << c.path;
    EXPECT_EQ(plainFinalPath("\\\\?\\UNC\\srv\\s\\f"), "\\\\srv\\s\\f");
}

}  // namespace
