// The install flow with the platform's files in a temporary folder and fakes
// for the messages, the Shell Folders key and the shortcut files: every
// failure of the install sequence, the shortcut search and the read-me
// question.
#include "install_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "install_folder.h"
#include "member_stream_decoder.h"
#include "package_image.h"
#include "platform_package_files.h"

namespace fs = std::filesystem;
using namespace torvinst;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A message box as the user meets it.
struct Box {
    std::string text;
    std::string caption;
    MessageIcon icon;
    bool yesNo;          // Yes and No; otherwise OK
    bool ownedByDialog;  // otherwise owned by no window
    // Compares all five fields, so ElementsAreArray can match the recorded boxes against the
    // expected ones in order.
    bool operator==(const Box& o) const {
        return text == o.text && caption == o.caption && icon == o.icon && yesNo == o.yesNo &&
               ownedByDialog == o.ownedByDialog;
    }
};
// Lets gtest print a box in failure messages, with the icon as its integer value.
std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << box.caption << " \"" << box.text << "\" icon " << static_cast<int>(box.icon)
               << (box.yesNo ? " Yes/No" : " OK") << (box.ownedByDialog ? " owned" : " unowned");
}

// The installer's boxes, as the user is to see them.
const Box kTempFileBox = {"Can not create temporary file!\nThe source file maybe damage.", "Error..!",
                          MessageIcon::error, false, true};
const Box kAbortBox = {"Setup not complete!\nYou can reinstall this program anytime.", "Abort..!", MessageIcon::error,
                       false, true};
const Box kDecompressBox = {"Can not decompress file!\nThe source file maybe damage.", "Error..!", MessageIcon::error,
                            false, true};
const Box kShortcutBox = {"Setup can not create shortcut in your Start Menu!\nYou should create it manually.",
                          "Warning..!", MessageIcon::warning, false, true};
// The only Yes/No box, and the only one owned by no window, since it is shown after the dialog's
// work is done.
const Box kReadmeBox = {"Lumivane has successfully\ninstalled to your computer.\nDo you want to read the readme file?",
                        "Finish..!", MessageIcon::information, true, false};

// Records every message as a Box. show returns true only for a Yes/No message while answerYes is
// set, so an OK box never counts as a yes.
class RecordingPrompts : public InstallPrompts {
public:
    bool show(const InstallMessage& message) override {
        shown.push_back({message.text, message.caption, message.icon, message.yesNo, message.ownedByDialog});
        return message.yesNo && answerYes;
    }
    std::vector<Box> shown;
    bool answerYes = false;
};

// Values in enumeration order; a value whose data is "(too long)" is one the
// key reports as not fitting the buffers.
class FakeShellFolders : public ShellFolderKey {
public:
    bool open() override {
        ++opens;
        return present;
    }
    // Returns end for any index past the last value. A value whose data is "(too long)" returns
    // skipped without touching the buffers. Otherwise it copies the name with its NUL and the data
    // without one, and reports the data's length in dataSize. So embedded NULs, or data without
    // any NUL, reach the flow unchanged.
    Read read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize], uint32_t& dataSize) override {
        ++reads;
        if (index >= values.size()) return Read::end;
        const auto& [valueName, valueData] = values[index];
        if (valueData == "(too long)") return Read::skipped;
        std::memcpy(name, valueName.c_str(), valueName.size() + 1);
        dataSize = static_cast<uint32_t>(valueData.size());
        std::memcpy(data, valueData.data(), valueData.size());
        return Read::value;
    }
    void close() override { ++closes; }

    bool present = true;
    std::vector<std::pair<std::string, std::string>> values;
    // Counts the calls, so the search tests can check how many values were read before the search
    // ended and that the key was closed once.
    int opens = 0, reads = 0, closes = 0;
};

// Logs begin and end, and each link as "LINK -> TARGET in FOLDER". create returns 0 for every
// link.
class RecordingShortcuts : public ShortcutMaker {
public:
    void begin() override { calls.push_back("begin"); }
    void end() override { calls.push_back("end"); }
    long create(const char* target, const char* workingFolder, const char* linkPath) override {
        calls.push_back(std::string(linkPath) + " -> " + target + " in " + workingFolder);
        return 0;
    }
    std::vector<std::string> calls;
};

class RecordingStarter : public ProgramStarter {
public:
    void start(const char* commandLine) override { started.emplace_back(commandLine); }
    std::vector<std::string> started;
};

// Sets cancelled through a const_cast at the first memberExtracted callback. The flow therefore
// sees Cancel after one member has been written; the outcome table expects exactly one file
// installed.
class CancelAfterFirst : public ExtractionProgress {
public:
    void memberExtracted(const InstallState& state) override { const_cast<InstallState&>(state).cancelled = true; }
};

// Reads a whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A host path in the installer's spelling: backslash-separated.
std::string windowsPath(const fs::path& p) {
    // generic_string gives forward slashes. Turning them into backslashes gives a host path in the
    // form the installer builds and compares.
    std::string s = p.generic_string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Gives the package order. The outcome rows rely on it: filesInstalled n means the first n of
// these. The last member tests that subfolders are created.
const char* const kMembers[] = {"torvelle.exe", "readme.txt", "template.txt", "templates\\Default\\button.bmp"};

// A member's name as a host path.
fs::path hostPath(const std::string& member) {
    // Turns a member name back into a path the host can open, with forward slashes.
    std::string s = member;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Stores each member with the content "content of NAME", so every installed file can be checked by
// its bytes.
std::vector<uint8_t> wholePackage() {
    std::vector<uint8_t> package;
    for (const char* name : kMembers) torvinst_test::appendStored(package, name, std::string("content of ") + name);
    return package;
}

class InstallFlowTest : public ::testing::Test {
protected:
    // Creates a fresh root for each test, named after the test plus a random number so runs do not
    // meet. The root holds Start Menu\Programs and Desktop and becomes the current folder, because
    // relative install folders resolve against it. The shell folder values point into this root,
    // with Programs as the fourth value, the one the outcome table removes.
    void SetUp() override {
        previous_ = fs::current_path();
        std::random_device rd;
        root_ = fs::temp_directory_path() /
                ("torvinst-flow-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(rd()));
        fs::create_directories(root_ / "Start Menu" / "Programs");
        fs::create_directories(root_ / "Desktop");
        fs::current_path(root_);
        std::memset(&state_, 0, sizeof state_);
        package_ = wholePackage();
        shellFolders_.values = {{"AppData", windowsPath(root_ / "AppData")},
                                {"Desktop", windowsPath(root_ / "Desktop")},
                                {"Favorites", windowsPath(root_ / "Favorites")},
                                {"Programs", windowsPath(root_ / "Start Menu" / "Programs")},
                                {"Templates", windowsPath(root_ / "Templates")}};
    }
    // Restores the earlier current folder before removing the root, so the root is no longer the
    // current folder while it is deleted. Removal errors are ignored.
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Install pressed with `folderText` in the edit box.
    InstallResult install(const std::string& folderText, bool desktopTicked, ExtractionProgress* progress = nullptr) {
        // Fills the state as the dialog's Install button would, then runs a fresh InstallFlow over
        // the fixture's shared fakes.
        takeInstallChoices(state_, folderText.c_str(), desktopTicked);
        // An empty package is passed as a null pointer with size 0.
        MemoryPackageSource source(package_.empty() ? nullptr : package_.data(),
                                   static_cast<uint32_t>(package_.size()));
        InstallPorts ports{files_, source, decoder_, prompts_, shellFolders_, shortcuts_};
        const InstallResult result = InstallFlow(state_, ports).runInstall(progress);
        fs::current_path(root_);  // the shortcut step may leave it in the Start-menu folder
        return result;
    }
    // Gives the install folder as targetFolder holds it, with its one trailing backslash.
    std::string installFolder() const { return windowsPath(root_ / "inst") + "\\"; }
    // Gives the program's Start-menu folder under Programs, with a trailing backslash, as the link
    // paths begin.
    std::string startMenu() const { return windowsPath(root_ / "Start Menu" / "Programs" / "Torvelle") + "\\"; }

    InstallState state_;
    PlatformPackageFiles files_;
    MemberStreamDecoder decoder_;
    RecordingPrompts prompts_;
    FakeShellFolders shellFolders_;
    RecordingShortcuts shortcuts_;
    std::vector<uint8_t> package_;
    fs::path previous_;
    fs::path root_;
};

// Covers one row per way the install sequence ends: the messages shown in order, how many members
// are on disk, how many links were made, and whether the read-me question follows.
TEST_F(InstallFlowTest, EveryOutcomeGivesItsMessageAndDecidesTheReadmeQuestion) {
    enum class Package { whole, missing, damagedSecond };
    enum class Shell { complete, keyMissing, noPrograms };
    const struct Row {
        const char* what;
        Package package;
        bool cancelAfterFirst;
        Shell shell;
        std::vector<Box> boxes;
        size_t filesInstalled;  // the first members of the package, in order
        size_t shortcuts;
        bool readmeAsked;
        InstallResult result;
    } rows[] = {
        {"package cannot be written to the temporary file", Package::missing, false, Shell::complete,
         {kTempFileBox}, 0, 0, false, InstallResult::tempFileFailed},
        {"cancelled when extraction ends", Package::whole, true, Shell::complete, {kAbortBox}, 1, 0, false,
         InstallResult::cancelled},
        {"extraction failed", Package::damagedSecond, false, Shell::complete, {kDecompressBox}, 1, 0, false,
         InstallResult::unpackFailed},
        {"no Shell Folders key", Package::whole, false, Shell::keyMissing, {kShortcutBox}, 4, 0, true,
         InstallResult::installedNoShortcuts},
        {"no Programs value", Package::whole, false, Shell::noPrograms, {kShortcutBox}, 4, 0, true,
         InstallResult::installedNoShortcuts},
        {"everything in place", Package::whole, false, Shell::complete, {}, 4, 4, true, InstallResult::installed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Resets everything a previous row could have left behind: both output folders, the state,
        // the recorders and the package.
        fs::remove_all(root_ / "inst");
        fs::remove_all(root_ / "Start Menu" / "Programs" / "Torvelle");
        std::memset(&state_, 0, sizeof state_);
        prompts_.shown.clear();
        shortcuts_.calls.clear();
        package_ = wholePackage();
        if (row.package == Package::missing) package_.clear();
        if (row.package == Package::damagedSecond) {
            // Searching from offset 4 passes over the magic at the very start of the package, so
            // the first member still extracts and the failure comes with the second.
            const std::string bytes(package_.begin(), package_.end());
            package_[bytes.find("dbcf", 4)] = 'x';  // the second record's magic
        }
        // The row's shell-folder values are swapped in for this run only, then swapped back after
        // it, so every row starts from the full list. Erasing begin() + 3 drops the Programs
        // value.
        shellFolders_.present = row.shell != Shell::keyMissing;
        auto values = shellFolders_.values;
        if (row.shell == Shell::noPrograms) values.erase(values.begin() + 3);
        std::swap(values, shellFolders_.values);
        CancelAfterFirst cancel;

        // filesInPlace must agree with readmeAsked: it holds for installed and
        // installedNoShortcuts, and not for the three failures.
        EXPECT_EQ(install(windowsPath(root_ / "inst"), true, row.cancelAfterFirst ? &cancel : nullptr), row.result);
        EXPECT_EQ(filesInPlace(row.result), row.readmeAsked);
        std::swap(values, shellFolders_.values);

        EXPECT_THAT(prompts_.shown, ElementsAreArray(row.boxes));
        // The first filesInstalled members must hold their content, and the rest must not exist.
        // This shows that a stopped run writes no later member.
        for (size_t i = 0; i < 4; ++i) {
            const fs::path installed = root_ / "inst" / hostPath(kMembers[i]);
            if (i < row.filesInstalled) {
                EXPECT_EQ(readFile(installed), std::string("content of ") + kMembers[i]);
            } else {
                EXPECT_FALSE(fs::exists(installed)) << kMembers[i];
            }
        }
        EXPECT_FALSE(fs::exists(root_ / "~TrvlTmp.aji"));  // deleted after every extraction
        size_t links = 0;
        // Counts only calls that name a .lnk link, so begin and end are not counted.
        for (const std::string& call : shortcuts_.calls) links += call.find(".lnk -> ") != std::string::npos;
        EXPECT_EQ(links, row.shortcuts);

        // The question follows exactly when no failure stopped the installation.
        RecordingPrompts closing;
        RecordingStarter starter;
        // Uses a separate recorder, so only the closing question is compared, not the boxes of the
        // install.
        offerReadme(state_, closing, starter);
        EXPECT_EQ(closing.shown, row.readmeAsked ? std::vector<Box>{kReadmeBox} : std::vector<Box>{});
    }
}

// When the package cannot be written, the state still marks installing, with size and progress
// both 0. Per the layout rule, a size of 0 draws an empty bar.
TEST_F(InstallFlowTest, ThePaneShowsAnEmptyBarWhenThePackageCannotBeWritten) {
    package_.clear();
    install(windowsPath(root_ / "inst"), true);
    EXPECT_TRUE(state_.installing);
    EXPECT_EQ(state_.packageSize, 0u);
    EXPECT_EQ(state_.progressBytes, 0u);
}

TEST_F(InstallFlowTest, InstallFolderGetsOneBackslash) {
    const std::string long258(258, 'a');
    const std::string long259(259, 'a');
    const struct {
        std::string text;
        std::string folder;
    } cases[] = {
        {kDefaultInstallFolder, "c:\\program files\\torvelle\\"},
        {"d:\\apps\\lumivane\\", "d:\\apps\\lumivane\\"},
        {"", "\\"},  // the root of the current drive
        {long258, long258 + "\\"},
        {long259, long259},          // no room: every member then fails the 260-byte limit
        {long259 + "bcd", long259},  // at most 259 characters are read
    };
    for (const auto& c : cases) {
        // Filling with 0xEE first means every field checked below must have been written by
        // takeInstallChoices.
        std::memset(&state_, 0xEE, sizeof state_);
        // A backslash is added unless the text already ends in one, and "" becomes "\". 258
        // characters plus the backslash still fit with the NUL. A 259-character text has no room,
        // so it stays without one. Longer text is cut to 259 characters.
        takeInstallChoices(state_, c.text.c_str(), false);
        EXPECT_EQ(std::string(state_.targetFolder), c.folder) << c.text;
        EXPECT_FALSE(state_.desktopIcon);
        EXPECT_TRUE(state_.installing);
    }
    // desktopIcon follows the tick of the desktop box.
    takeInstallChoices(state_, "x", true);
    EXPECT_TRUE(state_.desktopIcon);
}

// Drive, UNC and forward-slash absolute forms stay as given. A relative folder is appended to the
// current folder with a backslash, and ".." is kept, not collapsed. "\" takes the root of the
// current drive or share. "c:inst" on the current drive joins the current folder, while "D:inst"
// goes to that drive's root. A result that does not fit returns false and leaves the text:
// C:\start plus 251 characters would be 260 characters before the NUL.
TEST(InstallFolder, IsMadeAbsoluteAsThePlatformResolvesIt) {
    const std::string long250(250, 'a');
    const struct {
        const char* current;
        std::string folder;
        std::string absolute;  // empty: does not fit, left as it was
    } cases[] = {
        {"C:\\start", "c:\\program files\\torvelle\\", "c:\\program files\\torvelle\\"},
        {"C:\\start", "d:/apps\\", "d:/apps\\"},
        {"C:\\start", "\\\\server\\share\\inst\\", "\\\\server\\share\\inst\\"},
        {"C:\\start", "inst\\", "C:\\start\\inst\\"},
        {"C:\\", "inst\\", "C:\\inst\\"},
        {"C:\\start", "..\\inst\\", "C:\\start\\..\\inst\\"},
        {"C:\\start", "\\", "C:\\"},  // an empty text: the current drive's root
        {"C:\\start", "\\inst\\", "C:\\inst\\"},
        {"\\\\server\\share\\start", "\\inst\\", "\\\\server\\share\\inst\\"},
        {"C:\\start", "c:inst\\", "C:\\start\\inst\\"},  // the current folder's drive
        {"C:\\start", "D:inst\\", "D:\\inst\\"},          // another drive: its root
        {"/home/user", "inst\\", "/home/user\\inst\\"},     // the host tools' folders
        {"C:\\start", long250 + "\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.folder);
        // Uses the same buffer size as the flow's folder, so the fit check matches an
        // installation.
        char folder[kPathSize] = {};
        std::memcpy(folder, c.folder.c_str(), c.folder.size() + 1);
        EXPECT_EQ(makeFolderAbsolute(c.current, folder), !c.absolute.empty());
        EXPECT_EQ(std::string(folder), c.absolute.empty() ? c.folder : c.absolute);
    }
}

// The relative "inst" becomes absolute against the start folder before anything is written. The
// read-me shortcut's target and working folder, and later the editor's command line, all use that
// absolute form.
TEST_F(InstallFlowTest, ARelativeFolderIsTheStartFoldersAlsoForTheShortcutsAndTheReadme) {
    const std::string start = fs::current_path().string();
    install("inst", false);
    EXPECT_THAT(prompts_.shown, IsEmpty());
    const std::string folder = start + "\\inst\\";
    EXPECT_EQ(std::string(state_.targetFolder), folder);
    EXPECT_EQ(readFile(root_ / "inst" / "readme.txt"), "content of readme.txt");
    EXPECT_THAT(shortcuts_.calls, ::testing::Contains(startMenu() + "ReadMe.lnk -> " + folder + "readme.txt in " +
                                                      start + "\\inst"));

    // The shortcut step left the current folder elsewhere; the editor is
    // still given the installed read-me.
    fs::current_path(root_ / "Desktop");
    RecordingStarter starter;
    prompts_.answerYes = true;
    offerReadme(state_, prompts_, starter);
    ASSERT_THAT(starter.started, ElementsAre("notepad.exe " + folder + "readme.txt"));
    // Turns the path from the command line back into host spelling, to show it names the installed
    // read-me.
    std::string hostPath = starter.started[0].substr(std::strlen("notepad.exe "));
    for (char& c : hostPath)
        if (c == '\\') c = '/';
    EXPECT_EQ(readFile(hostPath), "content of readme.txt");
}

TEST_F(InstallFlowTest, AFolderThatCannotBeMadeAbsoluteStopsBeforeAnythingIsWritten) {
    // The 250 characters plus the added backslash, joined to the long temporary root, do not fit.
    // The result is folderUnusable, shown with the decompress box, and skipReadmeOffer is set. The
    // root holds only the two folders SetUp made, so no temporary file or install folder was
    // created.
    EXPECT_EQ(install(std::string(250, 'f'), false), InstallResult::folderUnusable);
    EXPECT_THAT(prompts_.shown, ElementsAre(kDecompressBox));
    EXPECT_TRUE(state_.skipReadmeOffer);
    EXPECT_FALSE(fs::exists(root_ / kTempFileName));
    EXPECT_THAT(shortcuts_.calls, IsEmpty());
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);  // Start Menu, Desktop
}

TEST_F(InstallFlowTest, AFolderNoFolderCanBeIsRefusedAsBadInputBeforeAnythingIsWritten) {
    {
        std::ofstream file(root_ / "afile", std::ios::binary);
        file << "mine";
    }
    // A link to the file, where the platform lets the test make one (not under Wine).
    std::error_code noLink;
    // With an error_code this call does not throw. When no link can be made, noLink is set and
    // that row tests the file itself instead.
    fs::create_directory_symlink(root_ / "afile", root_ / "file-link", noLink);
    const struct {
        std::string folder;
        FolderProblem problem;
    } rows[] = {
        {windowsPath(root_ / "afile"), FolderProblem::existingFile},
        {windowsPath(root_ / "afile") + "\\", FolderProblem::existingFile},
        {windowsPath(root_ / (noLink ? "afile" : "file-link")), FolderProblem::existingFile},
        {"inst\\a?b", FolderProblem::notAFolderName},
        {"inst\\a<b>", FolderProblem::notAFolderName},
        {"inst\\a\"b", FolderProblem::notAFolderName},
        {"inst\\a|b", FolderProblem::notAFolderName},
        {"inst\\CON", FolderProblem::notAFolderName},
        {"inst\\lpt1.txt\\x", FolderProblem::notAFolderName},
        {"inst\\x:y", FolderProblem::notAFolderName},
        {"\\\\?\\UNC\\server\\share\\Lumi", FolderProblem::noDriveForm},
        {"\\\\?\\Volume{0b5e1f42-0000-0000-0000-100000000000}\\Lumi", FolderProblem::noDriveForm},
        {"\\\\?\\inst", FolderProblem::noDriveForm},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        std::memset(&state_, 0, sizeof state_);
        prompts_.shown.clear();
        takeInstallChoices(state_, row.folder.c_str(), true);
        MemoryPackageSource source(package_.data(), static_cast<uint32_t>(package_.size()));
        InstallPorts ports{files_, source, decoder_, prompts_, shellFolders_, shortcuts_};
        InstallFlow flow(state_, ports);
        // runInstall only reports the refusal; folderProblem tells which rule the folder broke, so
        // the row can check it.
        EXPECT_EQ(flow.runInstall(nullptr), InstallResult::folderRefused);
        fs::current_path(root_);
        EXPECT_EQ(flow.folderProblem(), row.problem);
        EXPECT_THAT(prompts_.shown, ElementsAre(Box{kFolderRefused.text, kFolderRefused.caption, MessageIcon::error,
                                                    false, true}));
        EXPECT_TRUE(state_.skipReadmeOffer);
        EXPECT_FALSE(fs::exists(root_ / kTempFileName));
        EXPECT_FALSE(fs::exists(root_ / "inst"));
        EXPECT_THAT(shortcuts_.calls, IsEmpty());
        EXPECT_EQ(readFile(root_ / "afile"), "mine");
    }
    // Pins the wording shown for a folder that names an existing file.
    EXPECT_STREQ(folderProblemText(FolderProblem::existingFile), "a file of that name exists");
}

TEST_F(InstallFlowTest, ALongPrefixIsTakenOffADrivePathBeforeTheFolderTakesItsOneForm) {
    // The folder is the same text without the prefix. Natively "C:" is a folder below the start folder.
#ifdef _WIN32
    const std::string folder = windowsPath(root_ / "Lumi Long");
    const fs::path installed = root_ / "Lumi Long";
#else
    const std::string folder = "C:\\Lumi Long";
    const fs::path installed = root_ / "C:" / "Lumi Long";
#endif
    EXPECT_EQ(install("\\\\?\\" + folder, false), InstallResult::installed);
    EXPECT_EQ(std::string(state_.targetFolder), folder + "\\");
    EXPECT_EQ(readFile(installed / "readme.txt"), "content of readme.txt");
    const struct {
        const char* path;
        const char* plain;
    } rows[] = {
        {"\\\\?\\C:\\Lumi Long", "C:\\Lumi Long"},
        {"\\\\?\\d:\\", "d:\\"},
        {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share"},
        {"\\\\?\\C:Lumi", "\\\\?\\C:Lumi"},
        {"C:\\Lumi", "C:\\Lumi"},
        {"\\\\server\\share", "\\\\server\\share"},
    };
    for (const auto& row : rows) EXPECT_EQ(withoutLongPrefix(row.path), row.plain) << row.path;
}

#ifndef _WIN32
// Where the temporary package was while the members were extracted.
class NoteTemporaryFile : public ExtractionProgress {
public:
    // Called while extraction runs. It notes the temporary package's path in host spelling,
    // whether it is a regular file at that moment, and the permissions of the folder holding it.
    void memberExtracted(const InstallState& state) override {
        std::string host = state.tempFileName;
        for (char& c : host)
            if (c == '\\') c = '/';
        seen = host;
        existed = fs::is_regular_file(host);
        folderMode = fs::status(fs::path(host).parent_path()).permissions();
    }
    std::string seen;  // as the host spells it
    bool existed = false;
    fs::perms folderMode = fs::perms::unknown;
};

// Points TMPDIR into the root and installs twice, once whole and once with the second member
// damaged. Both times the package must sit in a folder starting with ~LvIn directly under TMPDIR,
// readable by its owner only. Afterwards the file and folder must both be gone, with tempFileName
// cleared. A TMPDIR that does not exist then gives tempFileFailed with nothing installed. TMPDIR
// is restored at the end.
TEST_F(InstallFlowTest, TheTemporaryPackageIsInAPrivateFolderOfTheTemporaryFolderAndBothGoWhateverTheOutcome) {
    const fs::path temporary = root_ / "tmp";
    fs::create_directory(temporary);
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before != nullptr ? before : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    std::vector<std::string> folders;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "the second member damaged" : "installed");
        fs::remove_all(root_ / "inst");
        std::memset(&state_, 0, sizeof state_);
        package_ = wholePackage();
        if (damaged) {
            const std::string bytes(package_.begin(), package_.end());
            package_[bytes.find("dbcf", 4)] = 'x';
        }
        NoteTemporaryFile note;
        install(windowsPath(root_ / "inst"), true, &note);
        // While the members were written: ~TrvlTmp.aji in a folder of its own under $TMPDIR, this user's alone.
        EXPECT_TRUE(note.existed);
        const fs::path seen = note.seen;
        EXPECT_EQ(seen.filename().string(), kTempFileName);
        EXPECT_EQ(seen.parent_path().parent_path(), temporary);
        EXPECT_EQ(seen.parent_path().filename().string().rfind("~LvIn", 0), 0u);
        // Masking with perms::all drops the special bits, so the folder must have exactly owner
        // read, write and execute.
        EXPECT_EQ(note.folderMode & fs::perms::all, fs::perms::owner_all);
        folders.push_back(seen.parent_path().string());
        // Afterwards: both gone, and none in the start folder.
        EXPECT_TRUE(fs::is_empty(temporary));
        EXPECT_FALSE(fs::exists(root_ / kTempFileName));
        EXPECT_EQ(state_.tempFileName[0], '\0');
    }
    EXPECT_NE(folders[0], folders[1]);  // a new name each time
    // No private folder to be had: the temporary-file error, nothing written.
    setenv("TMPDIR", (root_ / "missing").c_str(), 1);
    std::memset(&state_, 0, sizeof state_);
    prompts_.shown.clear();
    fs::remove_all(root_ / "inst");
    EXPECT_EQ(install(windowsPath(root_ / "inst"), true), InstallResult::tempFileFailed);
    EXPECT_THAT(prompts_.shown, ElementsAre(kTempFileBox));
    EXPECT_FALSE(fs::exists(root_ / "inst"));
    if (before != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}
#endif

// A full install with the desktop box ticked. Progress and size both end at the package's byte
// count. The links come between begin and end, in this order: program in the Start menu, program
// on the desktop, read-me, template. Each link's working folder is the install folder without its
// trailing backslash.
TEST_F(InstallFlowTest, InstallsAndMakesTheShortcutsInOrder) {
    install(windowsPath(root_ / "inst"), true);
    EXPECT_THAT(prompts_.shown, IsEmpty());
    EXPECT_EQ(std::string(state_.targetFolder), installFolder());
    EXPECT_EQ(readFile(root_ / "inst" / "templates" / "Default" / "button.bmp"),
              "content of templates\\Default\\button.bmp");
    EXPECT_EQ(state_.progressBytes, package_.size());
    EXPECT_EQ(state_.packageSize, package_.size());
    const std::string inst = windowsPath(root_ / "inst");
    EXPECT_THAT(shortcuts_.calls,
                ElementsAre("begin", startMenu() + "Torvelle.lnk -> " + inst + "\\torvelle.exe in " + inst,
                            windowsPath(root_ / "Desktop") + "\\Torvelle.lnk -> " + inst + "\\torvelle.exe in " + inst,
                            startMenu() + "ReadMe.lnk -> " + inst + "\\readme.txt in " + inst,
                            startMenu() + "Template.lnk -> " + inst + "\\template.txt in " + inst, "end"));
    EXPECT_TRUE(fs::is_directory(root_ / "Start Menu" / "Programs" / "Torvelle"));
    EXPECT_FALSE(state_.skipReadmeOffer);
}

// Values are read until both Programs and Desktop have been seen or the key ends, whether or not
// the desktop was ticked; a value that reaches the key's end counts one extra read. For example,
// Programs and Personal take 3 reads, and three values with one too long take 4. Names match
// without regard to case but as whole names, and the first of two equal names counts. Data stops
// at an embedded NUL, and a Programs that is empty or fills 260 bytes without a NUL makes no
// links. The key is closed once in every case.
TEST_F(InstallFlowTest, ShortcutSearchCases) {
    const std::string programs = windowsPath(root_ / "Start Menu" / "Programs");
    const std::string desktop = windowsPath(root_ / "Desktop");
    const struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;
        bool desktopTicked;
        bool found;
        std::vector<std::string> links;  // in the order made
        int reads;                       // values read before the search ends
    } cases[] = {
        {"desktop not asked", {{"Programs", programs}, {"Desktop", desktop}}, false, true,
         {"Torvelle.lnk", "ReadMe.lnk", "Template.lnk"}, 2},
        {"names in another case", {{"DESKTOP", desktop}, {"programs", programs}}, true, true,
         {"Torvelle.lnk", "Desktop Torvelle.lnk", "ReadMe.lnk", "Template.lnk"}, 2},
        {"no Desktop value", {{"Programs", programs}, {"Personal", desktop}}, true, true,
         {"Torvelle.lnk", "ReadMe.lnk", "Template.lnk"}, 3},
        {"the first value of a name counts", {{"Programs", programs}, {"Programs", "x:\\elsewhere"}, {"Desktop", desktop}},
         true, true, {"Torvelle.lnk", "Desktop Torvelle.lnk", "ReadMe.lnk", "Template.lnk"}, 3},
        {"values too long for the buffers are passed over",
         {{"Common", "(too long)"}, {"Programs", programs}, {"Desktop", "(too long)"}}, true, true,
         {"Torvelle.lnk", "ReadMe.lnk", "Template.lnk"}, 4},
        {"Programs ending in its NUL", {{"Programs", programs + '\0' + "junk"}}, false, true,
         {"Torvelle.lnk", "ReadMe.lnk", "Template.lnk"}, 2},
        {"Programs without a NUL that fills 260 bytes", {{"Programs", std::string(260, 'p')}}, false, false, {}, 2},
        {"an empty Programs", {{"Programs", ""}}, false, false, {}, 2},
        {"Programs names a prefix", {{"ProgramsX", programs}}, false, false, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&state_, 0, sizeof state_);
        takeInstallChoices(state_, "c:\\inst", c.desktopTicked);
        shellFolders_.values = c.values;
        shellFolders_.reads = shellFolders_.opens = shellFolders_.closes = 0;
        shortcuts_.calls.clear();
        MemoryPackageSource source(nullptr, 0);
        InstallPorts ports{files_, source, decoder_, prompts_, shellFolders_, shortcuts_};
        EXPECT_EQ(InstallFlow(state_, ports).createShortcuts(), c.found);
        fs::current_path(root_);
        std::vector<std::string> links;
        for (const std::string& call : shortcuts_.calls) {
            if (call == "begin" || call == "end") continue;
            const std::string link = call.substr(0, call.find(" -> "));
            const size_t slash = link.rfind('\\');
            const std::string folder = link.substr(0, slash + 1);
            // Marks desktop links with "Desktop " so one list can show both folders in order.
            // Every link must lie in one of the two folders.
            links.push_back((folder == desktop + "\\" ? "Desktop " : "") + link.substr(slash + 1));
            EXPECT_TRUE(folder == desktop + "\\" || folder == startMenu()) << link;
        }
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(shellFolders_.reads, c.reads);
        EXPECT_EQ(shellFolders_.closes, 1);
    }
}

// A second run finds the Start-menu folder already there, uses it as it is, and keeps a file
// placed in it. The run ends with the current folder inside it, which is why install() resets the
// current folder afterwards.
TEST_F(InstallFlowTest, StartMenuFolderIsMadeOnceAndReused) {
    MemoryPackageSource source(nullptr, 0);
    InstallPorts ports{files_, source, decoder_, prompts_, shellFolders_, shortcuts_};
    takeInstallChoices(state_, "c:\\inst", false);
    const fs::path folder = root_ / "Start Menu" / "Programs" / "Torvelle";
    ASSERT_FALSE(fs::exists(folder));
    EXPECT_TRUE(InstallFlow(state_, ports).createShortcuts());
    EXPECT_TRUE(fs::is_directory(folder));
    std::ofstream(folder / "kept.txt") << "kept";
    EXPECT_TRUE(InstallFlow(state_, ports).createShortcuts());
    EXPECT_EQ(readFile(folder / "kept.txt"), "kept");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));  // the current directory may stay there
}

// The working folder is the target path up to its last backslash, which is left out. "\readme.txt"
// gives an empty folder, and so does a name with no backslash at all.
TEST_F(InstallFlowTest, ShortcutWorkingFolderIsTheTargetsFolder) {
    MemoryPackageSource source(nullptr, 0);
    InstallPorts ports{files_, source, decoder_, prompts_, shellFolders_, shortcuts_};
    InstallFlow flow(state_, ports);
    flow.createShortcut("c:\\a b\\c\\torvelle.exe", "x.lnk");
    flow.createShortcut("\\readme.txt", "y.lnk");  // installed to the drive's root: an empty folder
    flow.createShortcut("readme.txt", "z.lnk");
    EXPECT_THAT(shortcuts_.calls, ElementsAre("x.lnk -> c:\\a b\\c\\torvelle.exe in c:\\a b\\c",
                                              "y.lnk -> \\readme.txt in ", "z.lnk -> readme.txt in "));
}

// No starts nothing. Yes starts notepad.exe with the install folder's readme.txt. A 258-character
// folder, plus its backslash and "readme.txt", still fits the command line. After cancelInstall on
// a zeroed state, no question is shown.
TEST_F(InstallFlowTest, ReadmeQuestionStartsTheEditorOnYesOnly) {
    takeInstallChoices(state_, "c:\\program files\\torvelle", true);
    RecordingStarter starter;
    prompts_.answerYes = false;
    offerReadme(state_, prompts_, starter);
    EXPECT_THAT(prompts_.shown, ElementsAre(kReadmeBox));
    EXPECT_THAT(starter.started, IsEmpty());

    prompts_.answerYes = true;
    offerReadme(state_, prompts_, starter);
    EXPECT_THAT(starter.started, ElementsAre("notepad.exe c:\\program files\\torvelle\\readme.txt"));

    // The longest install folder still fits the command line.
    takeInstallChoices(state_, std::string(258, 'f').c_str(), true);
    starter.started.clear();
    offerReadme(state_, prompts_, starter);
    EXPECT_THAT(starter.started, ElementsAre("notepad.exe " + std::string(258, 'f') + "\\readme.txt"));

    // Cancel before Install: nothing is asked.
    std::memset(&state_, 0, sizeof state_);
    cancelInstall(state_);
    EXPECT_TRUE(state_.cancelled);
    prompts_.shown.clear();
    offerReadme(state_, prompts_, starter);
    EXPECT_THAT(prompts_.shown, IsEmpty());
}

}  // namespace
