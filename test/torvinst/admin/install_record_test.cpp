// What an installation leaves for its removal, and the silent install's exit
// codes: the flow runs on the platform's files in a temporary folder, the
// record's platform and the shell are fakes.
#include "install_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "member_stream_decoder.h"
#include "package_image.h"
#include "platform_package_files.h"
#include "silent_install.h"
#include "version.h"

namespace fs = std::filesystem;
using namespace torvinst;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// Keeps every logged line in order, so a test can compare the whole log with ElementsAre or look
// for one line with Contains.
class LinesLog : public InstallLog {
public:
    void line(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// A shortcut fails with -1 when its link path contains `failing`, and succeeds with 0 otherwise.
// The target and working folder play no part in this.
class FakeShortcuts : public ShortcutMaker {
public:
    void begin() override {}
    void end() override {}
    long create(const char*, const char*, const char* linkPath) override {
        // strstr finds an empty needle in any text, so without the emptiness check an empty
        // `failing` would make every shortcut fail.
        return std::strstr(linkPath, failing.c_str()) != nullptr && !failing.empty() ? -1 : 0;
    }
    std::string failing;
};

// Files live in a map keyed by their exact path, and registry entries are kept per hive. `refused`
// and `entryWritable` make single steps fail. `admin` sets the rights that writeInstallRecord
// sees. failureText gives the "Access denied." that the failure lines end with.
class FakeRecord : public RecordPlatform {
public:
    bool readFile(const std::string& path, std::string& bytes, size_t) override {
        const auto found = files.find(path);
        if (found == files.end()) return false;
        bytes = found->second;
        return true;
    }
    bool replaceFile(const std::string& path, const std::string& bytes) override {
        // std::string::find of an empty string matches at 0, so without the emptiness check an
        // empty `refused` would refuse every file.
        if (path.find(refused) != std::string::npos && !refused.empty()) return false;
        files[path] = bytes;
        return true;
    }
    bool fileSize(const std::string& path, uint64_t& size) override {
        const auto found = files.find(path);
        // A path the map does not hold is reported as 1000 bytes, and the call still succeeds.
        size = found == files.end() ? 1000 : found->second.size();
        return true;
    }
    // These fixed bytes are what the record test expects to find written as uninstall.exe.
    bool uninstallerImage(std::string& bytes) override {
        bytes = "MZ uninstaller";
        return true;
    }
    std::string today() override { return "20261213"; }
    bool elevated() override { return admin; }
    bool writeEntry(RegistryHive hive, const std::vector<EntryValue>& values) override {
        if (!entryWritable) return false;
        entries[hive] = values;
        return true;
    }
    std::string failureText() override { return "Access denied."; }

    std::map<std::string, std::string> files;
    std::map<RegistryHive, std::vector<EntryValue>> entries;
    std::string refused;
    bool admin = true;
    bool entryWritable = true;
};

// A clock that stands still at the time it is given.
class FixedClock : public Clock {
public:
    explicit FixedClock(LocalTime time) : time_(time) {}
    LocalTime now() override { return time_; }

private:
    LocalTime time_;
};

// Zeroing the whole state first leaves every other field empty and the char arrays terminated. The
// folder and member given here are short, so strcpy fits them.
InstallState stateFor(const char* folder, const char* member) {
    InstallState state;
    std::memset(&state, 0, sizeof state);
    std::strcpy(state.targetFolder, folder);
    std::strcpy(state.currentMemberName, member);
    return state;
}

// Three members are noted by their names relative to the target folder, while the log names each
// by its full path. That is the folder, which ends in a backslash, joined with the member's name.
// Of the three shortcuts only the one whose link path contains "Template" fails. It stays out of
// links and is logged as not made.
TEST(InstallRecorder, NotesAndLogsMembersAndShortcuts) {
    LinesLog log;
    FakeShortcuts shell;
    shell.failing = "Template";
    InstallRecorder recorder(log, shell);
    recorder.memberExtracted(stateFor("C:\\Lumi Test\\", "torvelle.exe"));
    recorder.memberExtracted(stateFor("C:\\Lumi Test\\", "templates\\Default\\button.bmp"));
    recorder.memberExtracted(stateFor("C:\\Lumi Test\\", "templates\\Default\\main.bmp"));
    const std::string menu = "C:\\users\\me\\Programs\\Torvelle";
    EXPECT_EQ(recorder.create("C:\\Lumi Test\\torvelle.exe", "C:\\Lumi Test", (menu + "\\Torvelle.lnk").c_str()), 0);
    EXPECT_EQ(recorder.create("C:\\Lumi Test\\torvelle.exe", "C:\\Lumi Test", "C:\\users\\me\\Desktop\\Torvelle.lnk"), 0);
    // This call fails because "Template.lnk" contains the fake's failing text. The target
    // "template.txt" does not matter, since the fake looks only at the link path.
    EXPECT_NE(recorder.create("C:\\Lumi Test\\template.txt", "C:\\Lumi Test", (menu + "\\Template.lnk").c_str()), 0);

    EXPECT_THAT(recorder.made().files, ElementsAre("torvelle.exe", "templates\\Default\\button.bmp",
                                                   "templates\\Default\\main.bmp"));
    EXPECT_THAT(recorder.made().links, ElementsAre(menu + "\\Torvelle.lnk", "C:\\users\\me\\Desktop\\Torvelle.lnk"));
    // menuFolders holds the folder of the Start Menu link. The desktop link's folder is left out
    // of it, though that link itself is in links.
    EXPECT_THAT(recorder.made().menuFolders, ElementsAre(menu));  // never the desktop
    EXPECT_THAT(log.lines,
                ElementsAre("file C:\\Lumi Test\\torvelle.exe", "file C:\\Lumi Test\\templates\\Default\\button.bmp",
                            "file C:\\Lumi Test\\templates\\Default\\main.bmp",
                            "shortcut " + menu + "\\Torvelle.lnk -> C:\\Lumi Test\\torvelle.exe",
                            "shortcut C:\\users\\me\\Desktop\\Torvelle.lnk -> C:\\Lumi Test\\torvelle.exe",
                            "shortcut not made " + menu + "\\Template.lnk"));
}

// The trailing backslash of the folder is dropped for InstallLocation, and the uninstaller path is
// quoted, with /S added for the quiet string. Worked number: 2049 / 1024 is just over 2, and the
// expected EstimatedSize is 3, so part of a kilobyte counts as a whole one.
TEST(InstallRecord, EntryValuesNameTheUninstallerAndTheSizeInKilobytes) {
    const std::vector<EntryValue> values = entryValues("C:\\Lumi Test\\", 2049, "20261213");
    std::map<std::string, std::string> seen;
    // Numbers get a "#" before them, so a number value can never compare equal to a text value of
    // the same digits.
    for (const EntryValue& v : values) seen[v.name] = v.isNumber ? "#" + std::to_string(v.number) : v.text;
    EXPECT_EQ(seen, (std::map<std::string, std::string>{
                        {"DisplayName", "Lumivane 0.41"},
                        {"DisplayVersion", "0.41"},
                        {"InstallLocation", "C:\\Lumi Test"},
                        {"DisplayIcon", "C:\\Lumi Test\\torvelle.exe"},
                        {"UninstallString", "\"C:\\Lumi Test\\uninstall.exe\""},
                        {"QuietUninstallString", "\"C:\\Lumi Test\\uninstall.exe\" /S"},
                        {"EstimatedSize", "#3"},
                        {"NoModify", "#1"},
                        {"NoRepair", "#1"},
                        {"Publisher", "Lumivane"},
                        {"InstallDate", "20261213"},
                        {"VersionMajor", "#" + std::to_string(LUMIVANE_VERSION_MAJOR)},
                        {"VersionMinor", "#" + std::to_string(LUMIVANE_VERSION_MINOR)},
                    }));
    // Index 2 depends on the order in which entryValues returns its values. The silent-install
    // test reads InstallLocation by the same index.
    EXPECT_EQ(entryValues("C:\\", 0, "20261213")[2].text, "C:\\");  // InstallLocation of a root keeps its backslash
}

// One run each as administrator and as a user. The list's second line names the hive in short
// form, the log names it in full, and only the one hive gets an entry.
TEST(InstallRecord, WritesUninstallerListAndEntryInTheHiveOfItsRights) {
    for (const bool admin : {true, false}) {
        FakeRecord platform;
        platform.admin = admin;
        LinesLog log;
        UninstallList made;
        made.files = {"torvelle.exe"};
        ASSERT_EQ(writeInstallRecord("C:\\Lumi Test\\", made, platform, log), RecordResult::written);
        // The folder is given with its trailing backslash, and the expected path has just one
        // backslash before uninstall.exe.
        EXPECT_EQ(platform.files["C:\\Lumi Test\\uninstall.exe"], "MZ uninstaller");
        // The list is a header line, then a registry line, then one line per file, each ending in
        // CRLF.
        EXPECT_EQ(platform.files["C:\\Lumi Test\\uninstall.lst"],
                  std::string("Lumivane uninstall list 1\r\nregistry ") + (admin ? "HKLM" : "HKCU") +
                      "\r\nfile torvelle.exe\r\n");
        const RegistryHive hive = admin ? RegistryHive::localMachine : RegistryHive::currentUser;
        EXPECT_EQ(platform.entries.size(), 1u);
        EXPECT_EQ(platform.entries.count(hive), 1u);
        EXPECT_THAT(log.lines, Contains(std::string("registry ") + (admin ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") +
                                        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumivane"));
    }
}

// On the second install the list already on disk is merged with the new one. Old lines keep their
// order, new files follow, and torvelle.exe, named by both, appears once. Here the folder has no
// trailing backslash and is joined with one.
TEST(InstallRecord, InstallingAgainKeepsOneListCoveringBoth) {
    FakeRecord platform;
    LinesLog log;
    UninstallList first;
    first.files = {"torvelle.exe", "old.txt"};
    ASSERT_EQ(writeInstallRecord("C:\\Lumi Test", first, platform, log), RecordResult::written);
    UninstallList second;
    second.files = {"torvelle.exe", "readme.txt"};
    second.links = {"C:\\m\\Torvelle\\ReadMe.lnk"};
    ASSERT_EQ(writeInstallRecord("C:\\Lumi Test", second, platform, log), RecordResult::written);
    EXPECT_EQ(platform.files["C:\\Lumi Test\\uninstall.lst"],
              "Lumivane uninstall list 1\r\nregistry HKLM\r\nfile torvelle.exe\r\nfile old.txt\r\nfile readme.txt\r\n"
              "link C:\\m\\Torvelle\\ReadMe.lnk\r\n");

    // A damaged list is replaced by this installation's, and the log says so.
    platform.files["C:\\Lumi Test\\uninstall.lst"] = "garbage";
    // The log is cleared so that its first line is the first thing this third write logs.
    log.lines.clear();
    ASSERT_EQ(writeInstallRecord("C:\\Lumi Test", first, platform, log), RecordResult::written);
    EXPECT_EQ(platform.files["C:\\Lumi Test\\uninstall.lst"],
              "Lumivane uninstall list 1\r\nregistry HKLM\r\nfile torvelle.exe\r\nfile old.txt\r\n");
    // rfind with position 0 can only match at the start, so this tests that the line begins with
    // the text.
    EXPECT_EQ(log.lines[0].rfind("list replaced, it was damaged", 0), 0u);
}

// Three fakes each refuse one step, and all write into one shared log, so the three Contains
// checks see every failure line. A refused uninstaller or list gives filesFailed and leaves no
// registry entry. A refused entry gives entryFailed.
TEST(InstallRecord, FailuresAreToldApartAndTheLogNamesWhatFailedAndWhy) {
    UninstallList made;
    made.files = {"torvelle.exe"};
    LinesLog log;
    FakeRecord noUninstaller;
    noUninstaller.refused = "uninstall.exe";
    EXPECT_EQ(writeInstallRecord("C:\\L", made, noUninstaller, log), RecordResult::filesFailed);
    EXPECT_TRUE(noUninstaller.entries.empty());
    FakeRecord noList;
    noList.refused = "uninstall.lst";
    EXPECT_EQ(writeInstallRecord("C:\\L", made, noList, log), RecordResult::filesFailed);
    EXPECT_TRUE(noList.entries.empty());
    FakeRecord noEntry;
    noEntry.entryWritable = false;
    EXPECT_EQ(writeInstallRecord("C:\\L", made, noEntry, log), RecordResult::entryFailed);
    EXPECT_THAT(log.lines, Contains("uninstaller not written C:\\L\\uninstall.exe: Access denied."));
    EXPECT_THAT(log.lines, Contains("list not written C:\\L\\uninstall.lst: Access denied."));
    EXPECT_THAT(log.lines, Contains(std::string("registry entry not written HKEY_LOCAL_MACHINE\\") + kUninstallKey +
                                    ": Access denied."));
}

// ---- the log's times ----

TEST(TimedLog, EachLineBeginsWithTheLocalTimeToTheSecond) {
    // Each case gives the clock's fields in the order year, month, day, hour, minute, second, and
    // the prefix expected before the logged text.
    const struct {
        LocalTime time;
        const char* text;
    } cases[] = {
        {{2026, 12, 13, 5, 40, 12}, "2026-12-13T05:40:12 "},
        {{2027, 1, 2, 0, 0, 0}, "2027-01-02T00:00:00 "},  // every field padded to its width
        {{1999, 10, 31, 23, 59, 59}, "1999-10-31T23:59:59 "},
    };
    // A new LinesLog and TimedLog for each case, so each check sees exactly one line.
    for (const auto& c : cases) {
        LinesLog lines;
        FixedClock clock(c.time);
        TimedLog log(lines, clock);
        log.line("file C:\\Lumi\\readme.txt");
        EXPECT_THAT(lines.lines, ElementsAre(std::string(c.text) + "file C:\\Lumi\\readme.txt"));
    }
}


// ---- the silent install ----

class NoWindowPrompts : public InstallPrompts {
public:
    // Notes the caption of every message and answers true. The silent tests expect the list to
    // stay empty, so a message shown instead of logged would fail them.
    bool show(const InstallMessage& message) override {
        shown.push_back(message.caption);
        return true;
    }
    std::vector<std::string> shown;
};

// No key, or one with only "Programs" (set `programs`).
class ShellFoldersStub : public ShellFolderKey {
public:
    // An empty `programs` makes open fail, as if there were no key. Otherwise the key holds one
    // value, named `valueName`, whose data is `programs`.
    bool open() override { return !programs.empty(); }
    // Only index 0 yields a value, and later indexes end the listing. dataSize counts the
    // terminating NUL, so "C:\\P" gives 5. The strings copied must fit kPathSize.
    Read read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize], uint32_t& dataSize) override {
        if (index > 0) return Read::end;
        std::strcpy(name, valueName.c_str());
        std::strcpy(data, programs.c_str());
        dataSize = static_cast<uint32_t>(programs.size() + 1);
        return Read::value;
    }
    void close() override {}
    std::string programs;
    std::string valueName = "Programs";
};

// generic_string uses '/', which is then turned into '\\'. Command lines and expected log text
// then look like Windows paths on every system the tests run on.
std::string windowsPath(const fs::path& p) {
    std::string s = p.generic_string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// The platform's files, where a file in `held` is held as a running program
// holds its own: writing it fails as in use. The moves asked for at the next
// restart are noted, or refused as without an administrator's rights.
class HeldFiles : public PlatformPackageFiles {
public:
    // The refusal text is cleared on each call, so an older refusal cannot show up in
    // lastErrorText. The held set is looked up with the name exactly as given. A held name gets an
    // empty FileHandle and marks the failure as in use.
    FileHandle createForWriting(const char* name) override {
        refusal_.clear();
        inUse_ = held.count(name) != 0;
        if (!inUse_) return PlatformPackageFiles::createForWriting(name);
        refusal_ = "held by a running program";
        return FileHandle{};
    }
    // Answers for the most recent createForWriting call only.
    bool lastFailureInUse() override { return inUse_; }
    // Each allowed move is noted as a (from, to) pair. When moves are not allowed, the fake's own
    // no-rights text is set for lastErrorText.
    bool replaceAtRestart(const char* from, const char* to) override {
        if (!movesAllowed) {
            refusal_ = kNoRights;
            return false;
        }
        moves.emplace_back(from, to);
        return true;
    }
    // The fake's own refusals have their own text, the same on every system.
    void lastErrorText(char* text, uint32_t size) override {
        // Without a refusal of its own, the fake defers to the platform's text. On non-Windows
        // systems the test of a member under a plain file expects that text to be
        // strerror(ENOTDIR).
        if (refusal_.empty()) return PlatformPackageFiles::lastErrorText(text, size);
        std::snprintf(text, size, "%s", refusal_.c_str());
    }
    // The log line for a move refused at restart must end with this exact text.
    static constexpr char kNoRights[] = "no rights to move files at the next restart";
    std::set<std::string> held;
    bool movesAllowed = true;
    std::vector<std::pair<std::string, std::string>> moves;

private:
    // Whether the last createForWriting was refused because the file was held. It is reset on
    // every call.
    bool inUse_ = false;
    std::string refusal_;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test runs in its own new temporary folder, which is made the current folder, so relative
// names such as /D=Lumi and kTempFileName land inside it. The package holds three stored members
// whose contents are "content of " followed by the name.
class SilentInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::random_device rd;
        // The random number keeps separate runs from sharing, or removing, each other's folder.
        root_ = fs::temp_directory_path() / ("torvinst-silent-" + std::to_string(rd()));
        fs::create_directories(root_);
        fs::current_path(root_);
        std::memset(&state_, 0, sizeof state_);
        // The machine's key names its value "Common Programs", while the user's stub keeps
        // "Programs".
        machine_.valueName = "Common Programs";
        for (const char* name : {"torvelle.exe", "readme.txt", "templates\\Default\\button.bmp"})
            torvinst_test::appendStored(package_, name, std::string("content of ") + name);
    }
    void TearDown() override {
        // The previous folder is restored before the removal, because Windows will not remove a
        // folder that is a process's current folder.
        fs::current_path(previous_);
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing inside TearDown.
        fs::remove_all(root_, ignored);
    }
    // With withPackage false, the source gets a null pointer but the package's real size. The
    // failure test expects kExitTempFile for that.
    int install(const std::string& commandLine, bool withPackage = true) {
        MemoryPackageSource source(withPackage ? package_.data() : nullptr, static_cast<uint32_t>(package_.size()));
        const Switches switches = parseSwitches(commandLine.c_str(), SwitchSet::installer);
        // The fixture's members are reused by every call in a test, so tests that install more
        // than once zero state_ in between.
        return runSilentInstall(state_, switches, {files_, source, decoder_, prompts_, shell_, shortcuts_}, machine_,
                                record_, log_);
    }

    InstallState state_;
    HeldFiles files_;
    MemberStreamDecoder decoder_;
    NoWindowPrompts prompts_;
    ShellFoldersStub shell_;
    ShellFoldersStub machine_;  // the machine's key: "Common Programs"
    FakeShortcuts shortcuts_;
    FakeRecord record_;
    LinesLog log_;
    std::vector<uint8_t> package_;
    fs::path previous_, root_;
};

// No Start Menu key is set, so creating the shortcut fails. The run still ends with
// kExitInstalled, shows nothing on screen, and both records are written.
TEST_F(SilentInstallTest, InstallsRecordsAndLogsWithoutAWindowAndAShortcutWarningStillGivesZero) {
    const std::string folder = windowsPath(root_ / "Lumi Test");
    EXPECT_EQ(install("/S /D=" + folder), kExitInstalled);
    EXPECT_TRUE(fs::is_regular_file(root_ / "Lumi Test" / "templates" / "Default" / "button.bmp"));
    EXPECT_THAT(prompts_.shown, IsEmpty());
    EXPECT_THAT(log_.lines, Contains("file " + folder + "\\templates\\Default\\button.bmp"));
    // No Shell Folders key: the warning is logged, and the read-me is not offered.
    EXPECT_THAT(log_.lines, Contains("message Warning..! Setup can not create shortcut in your Start Menu! / You "
                                     "should create it manually."));
    EXPECT_EQ(record_.files.count(folder + "\\uninstall.lst"), 1u);
    EXPECT_EQ(record_.entries.size(), 1u);
}

// The members go to root_\\Lumi because the fixture made root_ the current folder. The record must
// name that absolute folder, not the bare "Lumi".
TEST_F(SilentInstallTest, ARelativeFolderIsRecordedAsTheAbsoluteOneTheMembersWentTo) {
    fs::create_directories(root_ / "Programs" / "Torvelle");  // made the current directory by the shortcut step
    shell_.programs = windowsPath(root_ / "Programs");
    EXPECT_EQ(install("/S /D=Lumi"), kExitInstalled);
    EXPECT_TRUE(fs::is_regular_file(root_ / "Lumi" / "torvelle.exe"));
    const std::string folder = root_.string() + "\\Lumi";  // as the platform's current folder spells it
    EXPECT_EQ(record_.files.count(folder + "\\uninstall.lst"), 1u);
    ASSERT_EQ(record_.entries.size(), 1u);
    // Index 2 is InstallLocation, in the order entryValues returns its values.
    EXPECT_EQ(record_.entries.begin()->second[2].text, folder);  // InstallLocation
}

// With no readable package, the only log line is the temporary-file message. A folder under a
// plain file cannot be made, so nothing is recorded and nothing is shown. A record whose
// uninstaller cannot be written also gives kExitUnpack.
TEST_F(SilentInstallTest, FailuresGiveTheirExitCodesAndNoEntry) {
    EXPECT_EQ(install("/S /D=" + windowsPath(root_ / "a"), false), kExitTempFile);
    EXPECT_THAT(log_.lines, ElementsAre("message Error..! Can not create temporary file! / The source file maybe "
                                        "damage."));
    std::ofstream(root_ / "plain-file") << "x";
    // state_ is zeroed because it carries over from the previous run.
    std::memset(&state_, 0, sizeof state_);
    EXPECT_EQ(install("/S /D=" + windowsPath(root_ / "plain-file" / "Lumi")), kExitUnpack);
    EXPECT_TRUE(record_.entries.empty());
    EXPECT_TRUE(record_.files.empty());
    EXPECT_THAT(prompts_.shown, IsEmpty());

    std::memset(&state_, 0, sizeof state_);
    record_.refused = "uninstall.exe";
    // The uninstaller write fails because its path contains the refused name.
    EXPECT_EQ(install("/S /D=" + windowsPath(root_ / "b")), kExitUnpack);
}

// As administrator the shortcuts go to the machine's folder unless /CURRENTUSER is given. As a
// user they go to the user's folder unless /ALLUSERS is given, in any letter case. The list then
// marks either commonFolders or userFolders, and each case checks that only the right one is set.
TEST_F(SilentInstallTest, TheShortcutsGoToTheFoldersTheSwitchesAndRightsChooseAndTheListSaysWhich) {
    fs::create_directories(root_ / "Programs");
    fs::create_directories(root_ / "Common Programs");
    shell_.programs = windowsPath(root_ / "Programs");
    machine_.programs = windowsPath(root_ / "Common Programs");
    const struct {
        const char* switches;
        bool admin;
        bool common;
    } cases[] = {
        {"/S", true, true},
        {"/S /ALLUSERS", true, true},
        {"/S /CURRENTUSER", true, false},
        {"/S", false, false},
        {"/S /allusers", false, true},  // asked for: tried, and a warning where the rights do not reach
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches + std::string(c.admin ? " admin" : ""));
        std::memset(&state_, 0, sizeof state_);
        // A fresh record means the list read below is this case's alone, not one merged with an
        // earlier case's.
        record_ = FakeRecord();
        record_.admin = c.admin;
        const std::string folder = windowsPath(root_ / "Lumi");
        ASSERT_EQ(install(std::string(c.switches) + " /D=" + folder), kExitInstalled);
        // The Torvelle menu folder lies inside whichever programs folder the case chose.
        const std::string menu = (c.common ? machine_.programs : shell_.programs) + "\\Torvelle";
        EXPECT_THAT(log_.lines, Contains("shortcut " + menu + "\\Torvelle.lnk -> " + folder + "\\torvelle.exe"));
        UninstallList list;
        ListProblem problem;
        ASSERT_TRUE(readList(record_.files[folder + "\\uninstall.lst"], list, problem));
        EXPECT_EQ(list.commonFolders, c.common);
        EXPECT_EQ(list.userFolders, !c.common);
        log_.lines.clear();
    }
    // Both switches: refused, nothing installed.
    std::memset(&state_, 0, sizeof state_);
    // When both switches are given, the one that comes second is reported as bad, whichever order
    // they are in.
    EXPECT_EQ(parseSwitches("/S /ALLUSERS /CURRENTUSER", SwitchSet::installer).bad, "/CURRENTUSER");
    EXPECT_EQ(parseSwitches("/CURRENTUSER /ALLUSERS", SwitchSet::installer).bad, "/ALLUSERS");
}

TEST_F(SilentInstallTest, TheLogNamesOnlyTheFoldersMadeAndAFailuresFileAndCause) {
    fs::create_directories(root_ / "Programs");
    shell_.programs = windowsPath(root_ / "Programs");
    // Without administrator rights the user's key is used, and so is the menu folder the expected
    // lines name.
    record_.admin = false;  // the user's folders
    const std::string folder = windowsPath(root_ / "Lumi Test");
    // Keeps only the lines that begin with "folder ".
    const auto folderLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : log_.lines)
            if (line.rfind("folder ", 0) == 0) lines.push_back(line);
        return lines;
    };
    ASSERT_EQ(install("/S /D=" + folder), kExitInstalled);
    // Each new folder is logged parent first, with the menu folder last, after the members'
    // folders.
    EXPECT_THAT(folderLines(), ElementsAre("folder " + folder, "folder " + folder + "\\templates",
                                           "folder " + folder + "\\templates\\Default",
                                           "folder " + shell_.programs + "\\Torvelle"));
    // Installed again: every folder is there already, and none is logged.
    log_.lines.clear();
    std::memset(&state_, 0, sizeof state_);
    ASSERT_EQ(install("/S /D=" + folder), kExitInstalled);
    EXPECT_THAT(folderLines(), IsEmpty());

    // A member that cannot be written: the log names it and the system's reason.
    log_.lines.clear();
    std::memset(&state_, 0, sizeof state_);
    std::ofstream(root_ / "plain-file") << "x";
    // "Lumi" lies under a plain file, so no folder can be made there, and the first member's write
    // fails.
    EXPECT_EQ(install("/S /D=" + windowsPath(root_ / "plain-file" / "Lumi")), kExitUnpack);
    ASSERT_FALSE(log_.lines.empty());
    const std::string failed = "failed " + windowsPath(root_ / "plain-file" / "Lumi") + "\\torvelle.exe: ";
    // The failure line is the last one logged, and it ends with the system's reason after ": ".
    ASSERT_EQ(log_.lines.back().rfind(failed, 0), 0u) << log_.lines.back();
    const std::string reason = log_.lines.back().substr(failed.size());
#ifdef _WIN32
    EXPECT_FALSE(reason.empty());  // the system's text, in its language
#else
    EXPECT_EQ(reason, std::strerror(ENOTDIR));
#endif
}

// runSilentInstall is called directly here, so that the TimedLog can be passed in place of the
// fixture's log_.
TEST_F(SilentInstallTest, ThroughATimedLogEveryLineOfAnInstallBeginsWithTheTime) {
    fs::create_directories(root_ / "Programs");
    shell_.programs = windowsPath(root_ / "Programs");
    const std::string folder = windowsPath(root_ / "Lumi Test");
    LinesLog timed;
    FixedClock clock({2026, 12, 13, 5, 40, 12});
    TimedLog log(timed, clock);
    MemoryPackageSource source(package_.data(), static_cast<uint32_t>(package_.size()));
    const Switches switches = parseSwitches(("/S /D=" + folder).c_str(), SwitchSet::installer);
    ASSERT_EQ(runSilentInstall(state_, switches, {files_, source, decoder_, prompts_, shell_, shortcuts_}, machine_,
                               record_, log),
              kExitInstalled);
    ASSERT_FALSE(timed.lines.empty());
    // Each line must begin with the fixed clock's time, because every line passes through the
    // TimedLog.
    for (const std::string& line : timed.lines) EXPECT_EQ(line.rfind("2026-12-13T05:40:12 ", 0), 0u) << line;
    EXPECT_THAT(timed.lines, Contains("2026-12-13T05:40:12 folder " + folder));
    EXPECT_THAT(timed.lines, Contains("2026-12-13T05:40:12 file " + folder + "\\readme.txt"));
}

// The first install runs normally. Then torvelle.exe is held, so the second install writes its new
// content under another name and asks for it to be moved into place at the next restart.
TEST_F(SilentInstallTest, AMemberInUseIsWrittenBesideItAndMovedIntoPlaceAtTheNextRestart) {
    const std::string folder = windowsPath(root_ / "Lumi");
    const std::string member = folder + "\\torvelle.exe";
    ASSERT_EQ(install("/S /D=" + folder), kExitInstalled);
    // torvelle.exe runs; a file of the first name beside it is someone else's.
    files_.held.insert(member);
    // A file named ".~new" already exists and is not the installer's, so the name chosen steps on
    // to ".~new2" and leaves that file as it is.
    std::ofstream(root_ / "Lumi" / "torvelle.exe.~new") << "not ours";
    std::memset(&state_, 0, sizeof state_);
    log_.lines.clear();
    // A fresh record means the list and entry checked below come from this install alone.
    record_ = FakeRecord();
    EXPECT_EQ(install("/S /D=" + folder), kExitRestartNeeded);
    EXPECT_THAT(files_.moves, ElementsAre(Pair(member + ".~new2", member)));
    EXPECT_EQ(fileText(root_ / "Lumi" / "torvelle.exe.~new2"), "content of torvelle.exe");
    EXPECT_EQ(fileText(root_ / "Lumi" / "torvelle.exe.~new"), "not ours");
    EXPECT_EQ(fileText(root_ / "Lumi" / "readme.txt"), "content of readme.txt");  // the others as always
    EXPECT_THAT(log_.lines, Contains("in use " + member + ": written as " + member +
                                     ".~new2, moved into place at the next restart"));
    EXPECT_THAT(log_.lines, Contains("message Restart..! Lumivane is installed, but some of its files are in use. / "
                                     "Restart your computer to finish the setup."));
    // The list names the waiting file, so that an uninstall before the restart removes it too.
    UninstallList list;
    ListProblem problem;
    ASSERT_TRUE(readList(record_.files[folder + "\\uninstall.lst"], list, problem));
    EXPECT_THAT(list.files, Contains("torvelle.exe"));
    EXPECT_THAT(list.files, Contains("torvelle.exe.~new2"));
    EXPECT_EQ(record_.entries.size(), 1u);

    // Without the rights to move it at the restart: the member fails as any
    // other that cannot be written, and its new file goes again.
    files_.movesAllowed = false;
    std::memset(&state_, 0, sizeof state_);
    log_.lines.clear();
    record_ = FakeRecord();
    // With moves refused, the held member counts as a failed write, so the install gives
    // kExitUnpack and writes no entry.
    EXPECT_EQ(install("/S /D=" + folder), kExitUnpack);
    // ".~new2" still exists, so the new file would be ".~new3". The test expects it to be removed
    // again.
    EXPECT_FALSE(fs::exists(root_ / "Lumi" / "torvelle.exe.~new3"));
    EXPECT_THAT(log_.lines, Contains("in use " + member + ", and it can not be replaced at the next restart: " +
                                     HeldFiles::kNoRights));
    EXPECT_TRUE(record_.entries.empty());
}

// recordAfterDialog shows the restart message only when the install succeeded and the replacing
// files wrote at least one member under another name.
TEST_F(SilentInstallTest, AfterTheDialogTheUserIsToldWhenMembersWaitForTheRestart) {
    const std::string folder = windowsPath(root_ / "Lumi");
    fs::create_directories(root_ / "Lumi");
    std::strcpy(state_.targetFolder, (folder + "\\").c_str());
    // Both wrappers share log_, and the replacing one works over the HeldFiles fake.
    InstallRecorder recorder(log_, shortcuts_);
    InUseReplacingFiles replacing(files_, log_);
    recordAfterDialog(InstallResult::installed, state_, recorder, replacing, record_, log_, prompts_);
    EXPECT_THAT(prompts_.shown, IsEmpty());

    files_.held.insert(folder + "\\torvelle.exe");
    // HeldFiles refuses the held path, yet the replacing layer still hands back a valid handle,
    // because it writes beside the held file.
    const FileHandle file = replacing.createForWriting((folder + "\\torvelle.exe").c_str());
    ASSERT_TRUE(file.valid());
    replacing.close(file);
    recordAfterDialog(InstallResult::installed, state_, recorder, replacing, record_, log_, prompts_);
    EXPECT_THAT(prompts_.shown, ElementsAre(kRestartNeeded.caption));
    // A failed install says nothing of a restart.
    prompts_.shown.clear();
    // The replacing layer still holds a file that waits for the restart, yet an unpackFailed
    // result shows no message.
    recordAfterDialog(InstallResult::unpackFailed, state_, recorder, replacing, record_, log_, prompts_);
    EXPECT_THAT(prompts_.shown, IsEmpty());
}

// installedNoShortcuts still gives kExitInstalled. folderRefused gives kExitBadSwitch, and the
// rest give kExitUnpack.
TEST(SilentInstall, EachInstallResultHasItsExitCode) {
    const struct {
        InstallResult result;
        int exitCode;
    } rows[] = {
        {InstallResult::installed, kExitInstalled},
        {InstallResult::installedNoShortcuts, kExitInstalled},  // a shortcut warning still gives 0
        {InstallResult::tempFileFailed, kExitTempFile},
        {InstallResult::folderUnusable, kExitUnpack},
        {InstallResult::folderRefused, kExitBadSwitch},  // bad input, as an unusable switch value
        {InstallResult::cancelled, kExitUnpack},
        {InstallResult::unpackFailed, kExitUnpack},
    };
    // The result is cast to int so a failing row is named by its number.
    for (const auto& row : rows) EXPECT_EQ(silentExitCode(row.result), row.exitCode) << static_cast<int>(row.result);
}

// The 250-character relative name, joined to the temporary folder, cannot be made into an absolute
// path. The result is kExitUnpack and the decompress message, and nothing is recorded.
TEST_F(SilentInstallTest, AFolderTooLongToMakeAbsoluteGivesThree) {
    EXPECT_EQ(install("/S /D=" + std::string(250, 'f')), kExitUnpack);
    EXPECT_TRUE(record_.files.empty());
    EXPECT_THAT(log_.lines, ElementsAre("message Error..! Can not decompress file! / The source file maybe damage."));
}

// An existing file, a \\?\UNC path without a drive letter, and a folder named NUL are each refused
// with kExitBadSwitch. Nothing is made: no temporary file, no Lumi folder, no record, and the
// existing file keeps its content.
TEST_F(SilentInstallTest, AFolderNoFolderCanBeGivesFourAndALogLineNamingItAndWhy) {
    std::ofstream(root_ / "afile") << "mine";
    const std::string file = windowsPath(root_ / "afile");
    const struct {
        std::string folder;  // as /D= gives it
        std::string logged;  // the folder as the log names it
        const char* reason;
    } rows[] = {
        {file, file, "a file of that name exists"},
        {"\\\\?\\UNC\\server\\share\\Lumi", "\\\\?\\UNC\\server\\share\\Lumi",
         "a \\\\?\\ path without a drive letter"},
        {windowsPath(root_ / "Lumi") + "\\NUL", windowsPath(root_ / "Lumi") + "\\NUL", "not a name a folder can have"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        std::memset(&state_, 0, sizeof state_);
        log_.lines.clear();
        EXPECT_EQ(install("/S /D=" + row.folder), kExitBadSwitch);
        EXPECT_THAT(log_.lines, ElementsAre("message Error..! Setup can not install into this folder! / Choose "
                                            "another folder.",
                                            "folder refused " + row.logged + ": " + row.reason));
        EXPECT_TRUE(record_.files.empty());
        EXPECT_TRUE(record_.entries.empty());
        // kTempFileName is looked for in root_, which is the current folder during the install.
        EXPECT_FALSE(fs::exists(root_ / kTempFileName));
        EXPECT_FALSE(fs::exists(root_ / "Lumi"));
        EXPECT_EQ(fileText(root_ / "afile"), "mine");
    }
}

// A default-constructed Switches has no /D=, so the dialog's default folder is taken. With /D=
// given, its value is taken.
TEST_F(SilentInstallTest, WithoutAFolderSwitchTheDialogsDefaultIsTaken) {
    Switches none;
    EXPECT_STREQ(requestedFolder(none), kDefaultInstallFolder);
    const Switches some = parseSwitches("/D=D:\\x", SwitchSet::installer);
    EXPECT_STREQ(requestedFolder(some), "D:\\x");
}

}  // namespace
