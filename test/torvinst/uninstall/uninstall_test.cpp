// The uninstaller's decisions over a fake file system: what it removes, what
// it leaves, what it says and its exit codes.
#include "uninstall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace torvinst;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The install folder, the Start-menu folder under the fake "Programs" value, and the list file,
// which sits inside the install folder.
const std::string kFolder = "C:\\Lumi Test";
const std::string kMenu = "C:\\users\\me\\Programs\\Torvelle";
const std::string kList = "C:\\Lumi Test\\uninstall.lst";

// Paths and what each is; removing follows the platform's rules: a file or
// link goes by removeFile only when it is a regular file, a folder only
// when it is empty.
class FakeFiles : public UninstallFiles {
public:
    // Any path not in entries counts as missing.
    PathKind kind(const std::string& path) override {
        const auto found = entries.find(path);
        return found == entries.end() ? PathKind::missing : found->second;
    }
    // As the system names an open file: "\\?\" and the path with every
    // redirected folder on its way replaced by where it now leads.
    std::string finalOf(const std::string& path) const {
        // The first redirect that is the path itself or a folder above it wins: with {"C:\Lumi
        // Test\templates" → "C:\Victim"}, "C:\Lumi Test\templates\Default\x" gives
        // "\\?\C:\Victim\Default\x". The "\\" in the check keeps "C:\Lumi Testing" from matching
        // "C:\Lumi Test".
        for (const auto& redirect : redirects)
            if (path == redirect.first || path.rfind(redirect.first + "\\", 0) == 0)
                return "\\\\?\\" + redirect.second + path.substr(redirect.first.size());
        return "\\\\?\\" + path;
    }
    // Fails only for a path the fake does not know; a link or a file still yields a final path.
    bool finalPath(const std::string& folder, std::string& finalPath) override {
        if (kind(folder) == PathKind::missing) return false;
        finalPath = finalOf(folder);
        return true;
    }
    // Refuses links and folders as well as stuck and held files, then lets the uninstaller's check
    // judge the final path, so a redirect placed above the file makes removal fail even though
    // kind() still says file.
    bool removeFile(const std::string& path, const FinalPathCheck& allowed) override {
        if (kind(path) != PathKind::file || stuck.count(path) != 0 || held.count(path) != 0 ||
            !allowed(finalOf(path)))
            return false;
        entries.erase(path);
        removed.push_back(path);
        return true;
    }
    // A held file is renamed to the first free "<name>.~old" name and noted
    // for removal at the next restart.
    bool removeAtRestart(const std::string& path, const FinalPathCheck& allowed) override {
        // Only held files go this way. It tries ".~old" and then ".~old2", skips a name that is
        // taken, and fails when both are taken.
        if (kind(path) != PathKind::file || held.count(path) == 0 || !allowed(finalOf(path))) return false;
        for (const char* suffix : {".~old", ".~old2"}) {
            const std::string renamed = path + suffix;
            if (kind(renamed) != PathKind::missing) continue;
            entries.erase(path);
            entries[renamed] = PathKind::file;
            atRestart.push_back(renamed);
            return true;
        }
        return false;
    }
    // Any entry under path + "\" makes the folder count as not empty. No final-path check is made
    // here.
    bool removeFolder(const std::string& path) override {
        if (kind(path) != PathKind::folder) return false;
        for (const auto& entry : entries)
            if (entry.first.rfind(path + "\\", 0) == 0) return false;
        entries.erase(path);
        removed.push_back(path);
        return true;
    }
    // A link without contents cannot be read as a shortcut.
    bool shortcutTarget(const std::string& linkPath, std::string& target) override {
        const auto found = contents.find(linkPath);
        if (found == contents.end()) return false;
        target = found->second;
        return true;
    }
    // The size limit is ignored; a link or folder that has contents still fails.
    bool readFile(const std::string& path, std::string& bytes, size_t) override {
        const auto found = contents.find(path);
        if (found == contents.end() || kind(path) != PathKind::file) return false;
        bytes = found->second;
        return true;
    }
    // Creates or overwrites the file, which is how a rewritten list ends up in contents[kList].
    bool replaceFile(const std::string& path, const std::string& bytes) override {
        if (stuck.count(path) != 0) return false;
        entries[path] = PathKind::file;
        contents[path] = bytes;
        return true;
    }

    // A std::map, so walking it gives paths in byte order, which the expected lists depend on.
    std::map<std::string, PathKind> entries;
    std::map<std::string, std::string> contents;
    std::set<std::string> stuck;  // removing or replacing these fails
    std::set<std::string> held;   // held by a running program: removed only at the next restart
    // The new names after renaming, not the original member names.
    std::vector<std::string> atRestart;
    // Folders swapped for a junction after they were looked at: what each
    // leads to now (kind() still tells what was there before).
    std::map<std::string, std::string> redirects;
    // Successful removals of files and folders in the order they happened, which the ordering
    // checks index into.
    std::vector<std::string> removed;
};

class FakeEntry : public UninstallEntry {
public:
    // Records which hive and folder were asked for; removable decides whether the entry goes.
    bool remove(RegistryHive hive, const std::string& installFolder) override {
        calls.push_back((hive == RegistryHive::localMachine ? "HKLM " : "HKCU ") + installFolder);
        return removable;
    }
    std::vector<std::string> calls;
    bool removable = true;
};

// The Shell Folders key with "Programs" and "Desktop" (an empty map: no key).
class FakeShellFolders : public ShellFolderKey {
public:
    // No values stands for a missing key, and open fails.
    bool open() override { return !values.empty(); }
    // index counts through the sorted map, and read returns end past the last value. dataSize
    // counts the terminating NUL, and snprintf cuts anything longer than kPathSize.
    Read read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize], uint32_t& dataSize) override {
        if (index >= values.size()) return Read::end;
        const auto& value = *std::next(values.begin(), index);
        std::snprintf(name, kPathSize, "%s", value.first.c_str());
        std::snprintf(data, kPathSize, "%s", value.second.c_str());
        dataSize = static_cast<uint32_t>(value.second.size() + 1);
        return Read::value;
    }
    void close() override {}
    FakeShellFolders() = default;
    explicit FakeShellFolders(std::map<std::string, std::string> v) : values(std::move(v)) {}
    std::map<std::string, std::string> values = {{"Desktop", "C:\\users\\me\\Desktop"},
                                                 {"Programs", "C:\\users\\me\\Programs"}};
};

const std::string kCommonPrograms = "C:\\ProgramData\\Start Menu\\Programs";
const std::string kCommonDesktop = "C:\\users\\Public\\Desktop";

class Answers : public InstallPrompts {
public:
    // Records "caption text" for each message and gives the same answer to every question.
    bool show(const InstallMessage& message) override {
        shown.push_back(std::string(message.caption) + " " + message.text);
        return yes;
    }
    std::vector<std::string> shown;
    bool yes = true;
};

class UninstallTest : public ::testing::Test {
protected:
    // Builds list_ and a fake tree that matches it: the install folder and its subfolders, each
    // listed member, the menu and desktop folders, two shortcuts that point at the installed
    // program, and uninstall.exe, which is not on the list. Running it again only adds or
    // overwrites entries and the list, so loops clear removed and calls themselves.
    void SetUp() override {
        list_.hive = RegistryHive::localMachine;
        list_.files = {"torvelle.exe", "readme.txt", "templates\\Default\\button.bmp", "templates\\Round\\main.bmp"};
        list_.links = {kMenu + "\\Torvelle.lnk", "C:\\users\\me\\Desktop\\Torvelle.lnk"};
        list_.menuFolders = {kMenu};
        for (const char* folder : {"", "\\templates", "\\templates\\Default", "\\templates\\Round"})
            files_.entries[kFolder + folder] = PathKind::folder;
        for (const std::string& name : list_.files) files_.entries[kFolder + "\\" + name] = PathKind::file;
        files_.entries[kMenu] = PathKind::folder;
        files_.entries["C:\\users\\me\\Desktop"] = PathKind::folder;
        for (const std::string& link : list_.links) {
            files_.entries[link] = PathKind::file;
            files_.contents[link] = kFolder + "\\torvelle.exe";
        }
        files_.entries[kFolder + "\\uninstall.exe"] = PathKind::file;
        writeList(formatList(list_));
    }
    void writeList(const std::string& text) {
        files_.entries[kList] = PathKind::file;
        files_.contents[kList] = text;
    }
    // shell_ is the user's Shell Folders key and machine_ is the machine's.
    UninstallOutcome run(bool silent) {
        return runUninstall(kFolder, silent, {files_, entry_, answers_, shell_, machine_});
    }

    UninstallList list_;
    FakeFiles files_;
    FakeEntry entry_;
    Answers answers_;
    FakeShellFolders shell_;
    // The machine's key: the folders every user sees, among values of other names.
    FakeShellFolders machine_{{{"Common Desktop", kCommonDesktop},
                               {"Common Programs", kCommonPrograms},
                               {"Desktop", "C:\\elsewhere\\Desktop"},
                               {"Programs", "C:\\elsewhere\\Programs"}}};
};

TEST_F(UninstallTest, RemovesEverythingListedThenTheEntryAndTheList) {
    // The full interactive run: one question, one closing message, one entry removal in HKLM, and
    // no paths left.
    const UninstallOutcome outcome = run(false);
    EXPECT_EQ(outcome.exitCode, kUninstallDone);
    EXPECT_TRUE(outcome.listRemoved);
    EXPECT_THAT(outcome.left, IsEmpty());
    EXPECT_THAT(answers_.shown, ElementsAre("Uninstall..! Remove Lumivane 0.41 and all of its components?",
                                            "Finish..! Lumivane 0.41 was removed."));
    EXPECT_THAT(entry_.calls, ElementsAre("HKLM C:\\Lumi Test"));
    // Left: the uninstaller (removed by its copy afterwards), the install folder and the desktop.
    std::vector<std::string> still;
    // Collected in map order, so the expected list below is in byte order.
    for (const auto& e : files_.entries) still.push_back(e.first);
    EXPECT_THAT(still, ElementsAre("C:\\Lumi Test", "C:\\Lumi Test\\uninstall.exe", "C:\\users\\me\\Desktop"));
    // Member folders deepest first, after the files; the list last.
    EXPECT_EQ(files_.removed.back(), kList);
    // The position of p in removed, or removed.size() when it was never removed.
    const auto at = [&](const std::string& p) {
        return std::find(files_.removed.begin(), files_.removed.end(), p) - files_.removed.begin();
    };
    EXPECT_LT(at(kFolder + "\\templates\\Default"), at(kFolder + "\\templates"));
    EXPECT_LT(at(kFolder + "\\templates\\Round\\main.bmp"), at(kFolder + "\\templates\\Round"));
}

TEST_F(UninstallTest, AnsweredNoOrDamagedListRemovesNothing) {
    // A "no" to the question must stop before any file or the entry is touched.
    answers_.yes = false;
    EXPECT_EQ(run(false).exitCode, kUninstallDeclined);
    EXPECT_THAT(files_.removed, IsEmpty());
    EXPECT_THAT(entry_.calls, IsEmpty());

    answers_.shown.clear();
    // A list whose file line climbs out of the install folder with ".." counts as damaged, and
    // only the error is shown.
    writeList("Lumivane uninstall list 1\r\nregistry HKLM\r\nfile ..\\..\\windows\\win.ini\r\n");
    EXPECT_EQ(run(false).exitCode, kUninstallNoList);
    ASSERT_EQ(answers_.shown.size(), 1u);
    EXPECT_EQ(answers_.shown[0].rfind("Error..! The list of installed files is missing or damaged!", 0), 0u);
    // A missing list in silent mode gives the same exit code with no message.
    files_.entries.erase(kList);
    answers_.shown.clear();
    EXPECT_EQ(run(true).exitCode, kUninstallNoList);
    EXPECT_THAT(answers_.shown, IsEmpty());
    EXPECT_THAT(files_.removed, IsEmpty());
}

TEST_F(UninstallTest, AListNamingPlacesTheInstallerNeverUsesIsDamagedAndNothingIsRemoved) {
    // Each row adds one line to an otherwise valid list and expects the whole list to be refused.
    const struct {
        const char* what;
        const char* line;  // appended to the list
    } rows[] = {
        {"another folder as the Start-menu folder", "menu C:\\ProgramData\\Victim"},
        {"the Programs folder itself", "menu C:\\users\\me\\Programs"},
        {"an all-users desktop shortcut", "link C:\\Users\\Public\\Desktop\\Foreign.lnk"},
        {"a shortcut in a folder below the Start-menu folder", "link " "C:\\users\\me\\Programs\\Torvelle\\x\\A.lnk"},
        {"a shortcut in the Programs folder", "link C:\\users\\me\\Programs\\Other.lnk"},
    };
    for (const auto& row : rows) {
        // A fresh tree for each row; removed is cleared because SetUp leaves it as it was.
        SetUp();
        files_.removed.clear();
        // The places the bad lines name really exist, so a refusal comes from the list check and
        // not from a missing path.
        files_.entries["C:\\ProgramData\\Victim"] = PathKind::folder;
        files_.entries["C:\\Users\\Public\\Desktop\\Foreign.lnk"] = PathKind::file;
        files_.contents["C:\\Users\\Public\\Desktop\\Foreign.lnk"] = kFolder + "\\torvelle.exe";
        writeList(formatList(list_) + row.line + "\r\n");
        EXPECT_EQ(run(true).exitCode, kUninstallNoList) << row.what;
        EXPECT_THAT(files_.removed, IsEmpty()) << row.what;
        EXPECT_THAT(entry_.calls, IsEmpty()) << row.what;
    }
    // Without the Shell Folders key no shortcut place is known: a list with
    // shortcuts is refused, one without them is not.
    SetUp();
    // An empty key fails open, so no shortcut places are known.
    shell_.values.clear();
    EXPECT_EQ(run(true).exitCode, kUninstallNoList);
    // With no shortcuts and no menu folders the same list is accepted and removal finishes.
    list_.links.clear();
    list_.menuFolders.clear();
    writeList(formatList(list_));
    EXPECT_EQ(run(true).exitCode, kUninstallDone);
}

TEST(ShortcutPlaces, AreTheStartMenuFolderAndTheDesktopOfTheShellFolders) {
    FakeShellFolders shell;
    // The menu folder is the "Programs" value plus "\Torvelle", and the link folders are that
    // folder and "Desktop".
    const ShortcutPlaces places = shortcutPlaces(shell);
    EXPECT_THAT(places.menuFolders, ElementsAre(kMenu));
    EXPECT_THAT(places.linkFolders, ElementsAre(kMenu, "C:\\users\\me\\Desktop"));
    UninstallList list;
    // Comparison ignores letter case and one trailing backslash.
    list.menuFolders = {"c:\\USERS\\me\\programs\\torvelle\\"};  // letters and an ending backslash do not count
    list.links = {"C:\\users\\me\\Desktop\\Torvelle.lnk"};
    ListProblem problem;
    EXPECT_TRUE(listStaysInPlaces(list, places, problem));
}

TEST_F(UninstallTest, ShortcutsAreLookedForInExactlyTheFoldersTheListNames) {
    const std::string commonMenu = kCommonPrograms + "\\Torvelle";
    const std::string commonLink = commonMenu + "\\Torvelle.lnk";
    const std::string commonDesktopLink = kCommonDesktop + "\\Torvelle.lnk";
    // Writes a list whose shortcuts and menu folder sit in the common folders, creating them as
    // real files, with the chosen user/common flags.
    const auto listWith = [&](bool user, bool common) {
        UninstallList list = list_;
        list.menuFolders = {commonMenu};
        list.links = {commonLink, commonDesktopLink};
        list.userFolders = user;
        list.commonFolders = common;
        files_.entries[commonMenu] = PathKind::folder;
        files_.entries[kCommonDesktop] = PathKind::folder;
        for (const std::string& link : list.links) {
            files_.entries[link] = PathKind::file;
            files_.contents[link] = kFolder + "\\torvelle.exe";
        }
        writeList(formatList(list));
    };
    // The common folders' shortcuts, in a list that names the common folders: removed.
    listWith(false, true);
    EXPECT_EQ(run(true).exitCode, kUninstallDone);
    EXPECT_EQ(files_.entries.count(commonLink), 0u);
    EXPECT_EQ(files_.entries.count(commonDesktopLink), 0u);
    EXPECT_EQ(files_.entries.count(commonMenu), 0u);
    // The same in a list of the user's folders, or of none (a list from before): refused, nothing removed.
    for (const bool user : {true, false}) {
        SetUp();
        listWith(user, false);
        EXPECT_EQ(run(true).exitCode, kUninstallNoList) << user;
        EXPECT_EQ(files_.entries.count(commonLink), 1u);
    }
    // The machine key's other values are no places: "Programs" there is not the common folder.
    SetUp();
    // Only "Common Programs" and "Common Desktop" of the machine key are places, so a menu folder
    // under its "Programs" value is refused even with commonFolders set.
    UninstallList list = list_;
    list.menuFolders = {"C:\\elsewhere\\Programs\\Torvelle"};
    list.links.clear();
    list.commonFolders = true;
    writeList(formatList(list));
    EXPECT_EQ(run(true).exitCode, kUninstallNoList);
    // Both named (a common install over a per-user one): both folders' shortcuts go.
    SetUp();
    // With both flags set, shortcuts in the user's and the common folders are accepted together.
    list = list_;
    list.userFolders = true;
    list.commonFolders = true;
    list.links.push_back(commonLink);
    files_.entries[commonLink] = PathKind::file;
    files_.contents[commonLink] = kFolder + "\\torvelle.exe";
    writeList(formatList(list));
    EXPECT_EQ(run(true).exitCode, kUninstallDone);
    EXPECT_EQ(files_.entries.count(commonLink), 0u);
}

TEST_F(UninstallTest, SilentAsksAndTellsNothing) {
    EXPECT_EQ(run(true).exitCode, kUninstallDone);
    EXPECT_THAT(answers_.shown, IsEmpty());
}

TEST_F(UninstallTest, UsersFileAndItsFolderStay) {
    // A file and a shortcut that are not on the list keep their folders from being emptied; Round,
    // now empty, goes.
    files_.entries[kFolder + "\\templates\\Default\\mine.bmp"] = PathKind::file;
    files_.entries[kMenu + "\\Mine.lnk"] = PathKind::file;
    const UninstallOutcome outcome = run(true);
    EXPECT_EQ(outcome.exitCode, kUninstallDone);
    EXPECT_EQ(files_.kind(kFolder + "\\templates\\Default\\mine.bmp"), PathKind::file);
    EXPECT_EQ(files_.kind(kFolder + "\\templates\\Default"), PathKind::folder);
    EXPECT_EQ(files_.kind(kFolder + "\\templates"), PathKind::folder);
    EXPECT_EQ(files_.kind(kMenu), PathKind::folder);
    EXPECT_EQ(files_.kind(kFolder + "\\templates\\Round"), PathKind::missing);
}

TEST_F(UninstallTest, NothingIsRemovedThroughALinkNorALinkItself) {
    // changes are applied after SetUp; left holds the paths expected to remain, in list order.
    const struct Row {
        const char* what;
        std::vector<std::pair<std::string, PathKind>> changes;
        std::vector<std::string> left;
    } rows[] = {
        {"a member became a link", {{kFolder + "\\readme.txt", PathKind::link}}, {kFolder + "\\readme.txt"}},
        {"a member became a folder", {{kFolder + "\\readme.txt", PathKind::folder}}, {kFolder + "\\readme.txt"}},
        {"a member's folder became a link",
         {{kFolder + "\\templates\\Default", PathKind::link}},
         {kFolder + "\\templates\\Default\\button.bmp"}},
        {"a shortcut became a link", {{kMenu + "\\Torvelle.lnk", PathKind::link}}, {kMenu + "\\Torvelle.lnk"}},
        {"the install folder became a link",
         {{kFolder, PathKind::link}},
         {kFolder + "\\torvelle.exe", kFolder + "\\readme.txt", kFolder + "\\templates\\Default\\button.bmp",
          kFolder + "\\templates\\Round\\main.bmp"}},
    };
    for (const Row& r : rows) {
        SetUp();
        files_.removed.clear();
        entry_.calls.clear();
        // Overwrites the path's kind, so a member becomes a link or a folder while the list still
        // names it as a file.
        for (const auto& change : r.changes) files_.entries[change.first] = change.second;
        const UninstallOutcome outcome = run(true);
        // Any row leaves the run incomplete, with the entry and the list both kept.
        EXPECT_EQ(outcome.exitCode, kUninstallIncomplete) << r.what;
        EXPECT_EQ(outcome.left, r.left) << r.what;
        for (const std::string& path : r.left) EXPECT_NE(files_.kind(path), PathKind::missing) << r.what;
        EXPECT_THAT(entry_.calls, IsEmpty()) << r.what;
        EXPECT_FALSE(outcome.listRemoved) << r.what;
    }
}

// The redirect stands for a folder swapped after it was looked at: kind() still says folder, while
// the final path now leads to C:\Victim and removal refuses it.
TEST_F(UninstallTest, AFolderSwappedForAJunctionAfterItWasLookedAtLeadsNowhere) {
    const struct {
        const char* what;
        std::string swapped;  // now leads to C:\Victim
        std::vector<std::string> left;
    } rows[] = {
        {"a member's folder", kFolder + "\\templates\\Default", {kFolder + "\\templates\\Default\\button.bmp"}},
        {"the members' outer folder", kFolder + "\\templates",
         {kFolder + "\\templates\\Default\\button.bmp", kFolder + "\\templates\\Round\\main.bmp"}},
    };
    for (const auto& row : rows) {
        SetUp();
        files_.removed.clear();
        entry_.calls.clear();
        files_.redirects = {{row.swapped, "C:\\Victim"}};
        const UninstallOutcome outcome = run(true);
        EXPECT_EQ(outcome.exitCode, kUninstallIncomplete) << row.what;
        EXPECT_EQ(outcome.left, row.left) << row.what;
        for (const std::string& path : row.left) EXPECT_EQ(files_.kind(path), PathKind::file) << row.what;
        EXPECT_THAT(entry_.calls, IsEmpty()) << row.what;
    }
    // The install folder reached through a link of its own parent is still
    // the install folder: its members' final paths follow it.
    SetUp();
    // A redirect of the install folder itself moves every member's final path along with it, so
    // all of them still count as inside.
    files_.redirects = {{"C:\\Lumi Test", "D:\\Real\\Lumi Test"}};
    EXPECT_EQ(run(true).exitCode, kUninstallDone);
}

TEST_F(UninstallTest, AShortcutFolderReplacedByALinkToAnotherFolderIsNotFollowed) {
    const struct {
        const char* what;
        std::string linked;  // now leads to C:\Victim
        std::vector<std::string> left;
    } rows[] = {
        {"the Start-menu folder", kMenu, {kMenu + "\\Torvelle.lnk"}},
        {"the desktop", "C:\\users\\me\\Desktop", {"C:\\users\\me\\Desktop\\Torvelle.lnk"}},
    };
    for (const auto& row : rows) {
        SetUp();
        entry_.calls.clear();
        // A redirected shortcut folder leaves its shortcut, and the rewritten list keeps only that
        // shortcut.
        files_.redirects = {{row.linked, "C:\\Victim"}};
        const UninstallOutcome outcome = run(true);
        EXPECT_EQ(outcome.exitCode, kUninstallIncomplete) << row.what;
        EXPECT_EQ(outcome.left, row.left) << row.what;
        for (const std::string& path : row.left) EXPECT_EQ(files_.kind(path), PathKind::file) << row.what;
        EXPECT_THAT(entry_.calls, IsEmpty()) << row.what;
        UninstallList rewritten;
        ListProblem problem;
        ASSERT_TRUE(readList(files_.contents[kList], rewritten, problem)) << row.what;
        EXPECT_EQ(rewritten.links, row.left) << row.what;
    }
    // A Start-menu folder reached as the list names it, its own folder a link, is not the list's folder either.
    SetUp();
    // Redirecting the Programs parent changes the menu folder's final path too, so its shortcut
    // stays.
    files_.redirects = {{"C:\\users\\me\\Programs", "D:\\Roaming\\Programs"}};
    EXPECT_EQ(run(true).exitCode, kUninstallIncomplete);
    EXPECT_EQ(files_.kind(kMenu + "\\Torvelle.lnk"), PathKind::file);
}

TEST_F(UninstallTest, WhatCouldNotBeRemovedIsToldAndStaysOnTheListForTheNextRun) {
    // A stuck file stands for one that cannot be removed; the run reports it, keeps the entry, and
    // rewrites the list with just that member, and with no links since those were removed.
    files_.stuck.insert(kFolder + "\\torvelle.exe");  // read-only, say
    UninstallOutcome outcome = run(false);
    EXPECT_EQ(outcome.exitCode, kUninstallIncomplete);
    EXPECT_THAT(outcome.left, ElementsAre(kFolder + "\\torvelle.exe"));
    EXPECT_EQ(answers_.shown.back(), "Warning..! Lumivane 0.41 could not remove:\nC:\\Lumi Test\\torvelle.exe");
    EXPECT_THAT(entry_.calls, IsEmpty());
    UninstallList rewritten;
    ListProblem problem;
    ASSERT_TRUE(readList(files_.contents[kList], rewritten, problem));
    EXPECT_THAT(rewritten.files, ElementsAre("torvelle.exe"));
    EXPECT_THAT(rewritten.links, IsEmpty());

    // Once the program is closed, a second run finishes the job.
    files_.stuck.clear();
    // Once it is no longer stuck, a second run on the rewritten list finishes and removes the
    // list.
    outcome = run(true);
    EXPECT_EQ(outcome.exitCode, kUninstallDone);
    EXPECT_TRUE(outcome.listRemoved);
    EXPECT_EQ(files_.kind(kFolder + "\\torvelle.exe"), PathKind::missing);
}

TEST_F(UninstallTest, ASecondRunFinishesAShortcutTheFirstCouldNotRemoveInEitherFolders) {
    const std::string commonMenu = kCommonPrograms + "\\Torvelle";
    const struct {
        const char* what;
        bool user, common;
        std::string menu, desktop;
    } rows[] = {
        {"the user's folders", true, false, kMenu, "C:\\users\\me\\Desktop"},
        {"the folders every user sees", false, true, commonMenu, kCommonDesktop},
    };
    // The same stuck shortcut in the user's folders and in the common folders: the rewritten list
    // must keep the folder flags and the menu folder so that the second run accepts the shortcut's
    // place.
    for (const auto& row : rows) {
        SetUp();
        UninstallList list = list_;
        list.userFolders = row.user;
        list.commonFolders = row.common;
        list.menuFolders = {row.menu};
        list.links = {row.menu + "\\Torvelle.lnk", row.menu + "\\ReadMe.lnk", row.desktop + "\\Torvelle.lnk"};
        files_.entries[row.menu] = PathKind::folder;
        files_.entries[row.desktop] = PathKind::folder;
        for (const std::string& link : list.links) {
            files_.entries[link] = PathKind::file;
            files_.contents[link] = kFolder + "\\torvelle.exe";
        }
        writeList(formatList(list));
        const std::string stuck = row.menu + "\\ReadMe.lnk";  // read-only, say
        files_.stuck.insert(stuck);
        UninstallOutcome outcome = run(true);
        EXPECT_EQ(outcome.exitCode, kUninstallIncomplete) << row.what;
        EXPECT_THAT(outcome.left, ElementsAre(stuck)) << row.what;
        UninstallList rewritten;
        ListProblem problem;
        ASSERT_TRUE(readList(files_.contents[kList], rewritten, problem)) << row.what;
        EXPECT_EQ(rewritten.userFolders, row.user) << row.what;
        EXPECT_EQ(rewritten.commonFolders, row.common) << row.what;
        EXPECT_THAT(rewritten.links, ElementsAre(stuck)) << row.what;
        EXPECT_THAT(rewritten.menuFolders, ElementsAre(row.menu)) << row.what;

        // Made writable again, the second run removes the rest: the shortcut, its folder, the entry, the list.
        files_.stuck.clear();
        outcome = run(true);
        EXPECT_EQ(outcome.exitCode, kUninstallDone) << row.what;
        EXPECT_TRUE(outcome.listRemoved) << row.what;
        EXPECT_EQ(files_.kind(stuck), PathKind::missing) << row.what;
        EXPECT_EQ(files_.kind(row.menu), PathKind::missing) << row.what;
        EXPECT_THAT(entry_.calls, ElementsAre("HKLM C:\\Lumi Test")) << row.what;
        entry_.calls.clear();
    }
}

TEST_F(UninstallTest, AMemberARunningProgramHoldsIsRenamedAndGoesAtTheNextRestart) {
    const std::string member = kFolder + "\\torvelle.exe";
    // ".~old" is taken by a file that is not the installer's, so the held member must become
    // ".~old2" and ".~old" must stay.
    files_.held.insert(member);
    files_.entries[member + ".~old"] = PathKind::file;  // not ours: kept, and the next name is taken
    UninstallOutcome outcome = run(false);
    // A held member still lets the entry and the list go, but the exit code asks for a restart and
    // the closing message says so.
    EXPECT_EQ(outcome.exitCode, kUninstallRestartNeeded);
    EXPECT_THAT(outcome.atRestart, ElementsAre(member));
    EXPECT_THAT(files_.atRestart, ElementsAre(member + ".~old2"));
    EXPECT_EQ(files_.kind(member), PathKind::missing);  // a new install there before the restart stays
    EXPECT_EQ(files_.kind(member + ".~old"), PathKind::file);
    EXPECT_TRUE(outcome.listRemoved);
    EXPECT_THAT(entry_.calls, ElementsAre("HKLM C:\\Lumi Test"));
    EXPECT_EQ(answers_.shown.back(),
              "Finish..! Lumivane 0.41 was removed.\nFiles still in use go when you restart your computer.");

    // Reached through a folder swapped for a junction, it is not renamed either.
    SetUp();
    // The held file sits under a redirected folder: its final path fails the check, so it is
    // neither renamed nor noted for restart.
    files_.held = {kFolder + "\\templates\\Default\\button.bmp"};
    files_.atRestart.clear();
    files_.redirects = {{kFolder + "\\templates\\Default", "C:\\Victim"}};
    outcome = run(true);
    EXPECT_EQ(outcome.exitCode, kUninstallIncomplete);
    EXPECT_THAT(files_.atRestart, IsEmpty());
    EXPECT_THAT(outcome.atRestart, IsEmpty());
}

TEST_F(UninstallTest, AShortcutThatAnotherInstallationMadeAnewStays) {
    const std::string other = "C:\\users\\me\\Desktop\\Torvelle.lnk";
    // Both shortcuts point outside the install folder: one at another drive, and one at "C:\Lumi
    // Testing", which only shares the name's start.
    files_.contents[other] = "D:\\Lumi Test Two\\torvelle.exe";
    files_.contents[kMenu + "\\Torvelle.lnk"] = "C:\\Lumi Testing\\torvelle.exe";  // a longer name is not inside
    const UninstallOutcome outcome = run(true);
    EXPECT_EQ(outcome.exitCode, kUninstallDone);
    EXPECT_EQ(files_.kind(other), PathKind::file);
    EXPECT_EQ(files_.kind(kMenu + "\\Torvelle.lnk"), PathKind::file);
    EXPECT_EQ(files_.kind(kMenu), PathKind::folder);  // not empty: it stays

    // A shortcut that cannot be read as one is not removed, and is told.
    SetUp();
    // Without contents the shortcut cannot be read; it stays and is reported as left.
    files_.contents.erase(other);
    EXPECT_THAT(run(true).left, ElementsAre(other));
    EXPECT_EQ(files_.kind(other), PathKind::file);
}

TEST_F(UninstallTest, AFolderWithTheLongPrefixIsTheSameFolderForTheShortcutsAndTheEntry) {
    // Shortcuts an installation made with "/D=\\?\C:\Lumi Test" start "\\?\C:\Lumi Test\...", and the
    // uninstaller may be started as "\\?\C:\Lumi Test\uninstall.exe": one folder in all of them.
    for (const std::string& link : list_.links) files_.contents[link] = "\\\\?\\" + kFolder + "\\torvelle.exe";
    // The install folder is passed with the "\\?\" prefix, yet the entry is removed under the
    // plain form.
    const UninstallOutcome outcome = runUninstall("\\\\?\\" + kFolder, true, {files_, entry_, answers_, shell_, machine_});
    EXPECT_EQ(outcome.exitCode, kUninstallDone);
    for (const std::string& link : list_.links) EXPECT_EQ(files_.kind(link), PathKind::missing) << link;
    EXPECT_EQ(files_.kind(kMenu), PathKind::missing);
    EXPECT_THAT(entry_.calls, ElementsAre("HKLM C:\\Lumi Test"));
}

TEST(SameFolder, ComparesFoldersInTheirOneForm) {
    const struct {
        const char *a, *b;
        bool same;
    } rows[] = {
        {"\\\\?\\C:\\Lumi Long", "C:\\Lumi Long", true},
        {"\\\\?\\c:\\lumi long\\", "C:\\Lumi Long", true},
        {"C:\\Lumi Long\\", "C:\\Lumi Long", true},
        {"C:\\Lumi Longer", "C:\\Lumi Long", false},
        {"\\\\?\\UNC\\server\\share", "\\\\server\\share", false},  // no drive form: as it is
    };
    // Only a drive path drops "\\?\"; case and one trailing backslash are ignored; the UNC form is
    // compared as it is.
    for (const auto& row : rows) EXPECT_EQ(sameFolder(row.a, row.b), row.same) << row.a << " / " << row.b;
}

TEST_F(UninstallTest, AnEntryThatCannotBeRemovedKeepsTheList) {
    // A failed entry removal makes the run incomplete and keeps the list for another run.
    entry_.removable = false;
    const UninstallOutcome outcome = run(true);
    EXPECT_EQ(outcome.exitCode, kUninstallIncomplete);
    EXPECT_FALSE(outcome.listRemoved);
    EXPECT_EQ(files_.kind(kList), PathKind::file);
}

TEST_F(UninstallTest, FilesAlreadyGoneCountAsRemoved) {
    // Members, a folder and a shortcut that are already missing do not count as left.
    files_.entries.erase(kFolder + "\\readme.txt");
    files_.entries.erase(kFolder + "\\templates\\Round\\main.bmp");
    files_.entries.erase(kFolder + "\\templates\\Round");
    files_.entries.erase(kMenu + "\\Torvelle.lnk");
    EXPECT_EQ(run(true).exitCode, kUninstallDone);
}

}  // namespace
