/*
 * Drives the file commands end to end in a temporary folder: Save as, Open and Compare of result
 * files, Export of the report text, and the description toggle. Each command gets the fixture's
 * table, store and report through Data(), and a RecordingView that answers the file chooser. The
 * view logs every chooser title, error, redraw and repaint in order, so the tests check both the
 * files written and the exact sequence of calls. Saving must either replace an old file or leave
 * it unchanged. Loading must clear the side being loaded first, keep what it read before damaged
 * input, and always end with a redraw and a repaint.
 */
#include "file_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "description_samples.h"
#include "performance_report.h"
#include "result_file.h"
#include "result_lists.h"
#include "save_file.h"
#include "test_folder.h"
#include "text_export.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>

#include <csignal>
#endif

namespace korvanti {
namespace {

namespace fs = std::filesystem;
using testing::CellTexts;
using testing::Describe;
using testing::Drives;
using testing::Fill;
using testing::FolderContents;
using testing::ReadWhole;
using testing::WriteWhole;
using testing::kWorkedExampleFile;
using testing::Texts;
using testing::WorkedExampleMachine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The window as the commands see it: it answers the chooser with a file (or
// cancels) and records what it is asked to do.
class RecordingView : public FileCommandView {
public:
    // Logs the chooser's title, then runs the test's hook while the chooser is open, so a test can
    // check what a command has already done before the user answers.
    bool ChooseFile(const FileChoice& choice, std::string& path) override {
        calls.push_back(std::string("choose ") + choice.title);
        if (whileChoosing) {
            whileChoosing();
        }
        // An empty answer stands for a cancel: the command gets false and no path.
        if (answer.empty()) {
            return false;
        }
        path = answer;
        return true;
    }
    void ShowError(const char* text) override { calls.push_back(std::string("error ") + text); }
    void FullRedraw() override { calls.push_back("full redraw"); }
    void RepaintNow() override { calls.push_back("repaint now"); }

    std::string answer;  // empty: the user cancels
    // Runs inside ChooseFile before the answer is returned; when empty, nothing runs.
    std::function<void()> whileChoosing;
    // Every request in the order made, as "choose <title>", "error <text>", "full redraw" or
    // "repaint now".
    std::vector<std::string> calls;
};

class FileCommandsTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return files.PathOf(name); }
    // Bundles the fixture's own table, store and report, so the tests read a command's changes
    // from those members afterwards.
    ProgramData Data() { return {table, store, report}; }

    testing::TestFolder files{"kv-files-"};
    // Refers into files, so files must stay declared before this member in order to be built
    // first.
    const fs::path& folder = files.path();
    ResultTable table{};
    DescriptionStore store{};
    ReportText report{};
    RecordingView view;
};

TEST_F(FileCommandsTest, SaveAsWritesTheWorkedExampleAndLoadReadsItBack) {
    Fill(table.thisComputer, {{'d', 1234u}, {'m', 600u}});
    store.thisMachine = WorkedExampleMachine();
    view.answer = PathOf("a.kvr");
    SaveAsCommand(Data(), view);
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti save file..."));  // no repaint
    EXPECT_EQ(ReadWhole(folder / "a.kvr"), kWorkedExampleFile);
    // Only the saved file is in the folder; no other file is left beside it.
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));

    ResultTable loadedTable{};
    // The other side is filled beforehand to show that loading this side leaves it alone.
    DescriptionStore loaded{};
    loaded.otherMachine = Describe({"other side"});
    Fill(loadedTable.otherComputer, {{'w', 5u}});
    ReportText loadedReport{};
    RecordingView loadView;
    loadView.answer = view.answer;
    OpenResultsCommand({loadedTable, loaded, loadedReport}, Side::kThisComputer, loadView);
    // A load ends with a full redraw and then a repaint.
    EXPECT_THAT(loadView.calls, ElementsAre("choose Korvanti open file...", "full redraw", "repaint now"));
    EXPECT_THAT(CellTexts(loadedTable.thisComputer), ElementsAre("d      1234", "m       600"));
    EXPECT_THAT(Texts(loaded.thisMachine), ElementsAreArray(Texts(WorkedExampleMachine())));
    EXPECT_THAT(Drives(loaded.thisMachine), ElementsAre("C|1.2 GB|PCI EIDE|32-bit"));
    // The other side is untouched.
    EXPECT_THAT(CellTexts(loadedTable.otherComputer), ElementsAre("w         5"));
    EXPECT_EQ(Texts(loaded.otherMachine)[0], "other side");
    EXPECT_EQ(std::string(loadedReport.line[3]).substr(0, 36), "Dhrystone 2.1 Performance       1234");
}

TEST_F(FileCommandsTest, SavingReplacesAnOldFileAndACancelWritesNothing) {
    WriteWhole(folder / "a.kvr", std::string(5000, 'o'));
    view.answer = PathOf("a.kvr");
    SaveAsCommand(Data(), view);
    // With an empty table and an empty description, the file starts with the end-of-results line:
    // CR LF, then 'x' and eleven spaces, 14 bytes in all.
    EXPECT_EQ(ReadWhole(folder / "a.kvr").substr(0, 14), "\r\nx           ");
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));

    RecordingView cancelling;
    // With no answer both commands stop after the chooser: no error, no redraw, nothing written.
    SaveAsCommand(Data(), cancelling);
    ExportCommand(Data(), cancelling);
    EXPECT_THAT(cancelling.calls, ElementsAre("choose Korvanti save file...", "choose Korvanti export file..."));
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));
}

TEST_F(FileCommandsTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    // A folder with the chosen name, and a path inside a folder that does not exist: neither can
    // be created as a file.
    fs::create_directories(folder / "a folder.kvr");
    for (const std::string& path : {PathOf("a folder.kvr"), PathOf("missing folder/a.kvr")}) {
        view.calls.clear();
        view.answer = path;
        SaveAsCommand(Data(), view);
        EXPECT_THAT(view.calls, ElementsAre("choose Korvanti save file...", "error Cannot save file!")) << path;
        view.calls.clear();
        ExportCommand(Data(), view);
        EXPECT_THAT(view.calls, ElementsAre("choose Korvanti export file...", "error Cannot save file!")) << path;
    }
    // The folder holds only that directory, and the directory stays empty.
    EXPECT_THAT(FolderContents(folder), ElementsAre("a folder.kvr"));
    EXPECT_THAT(FolderContents(folder / "a folder.kvr"), IsEmpty());
}

#if defined(_WIN32)
// Another program holds the old file open without letting it be deleted,
// but sharing its writing: the new file cannot take its place, so Save as
// writes the old file in place, and shows nothing.
TEST_F(FileCommandsTest, AFileHeldOpenElsewhereIsSavedInPlace) {
    const std::string path = PathOf("a.kvr");
    WriteWhole(path, "old contents");
    // Sharing reading and writing but not deletion keeps the old name from being removed or
    // replaced while this handle is open.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    view.answer = path;
    SaveAsCommand(Data(), view);
    CloseHandle(holder);
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti save file..."));
    // The bytes written in place equal what ResultFileBytes gives for the same data.
    EXPECT_EQ(ReadWhole(path), ResultFileBytes(table.thisComputer, store.thisMachine));
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));
}
#else
// Writing stops part-way: the system refuses a file beyond 100 bytes.
TEST_F(FileCommandsTest, AWriteFailingPartWayLeavesTheOldFileWholeAndSaysWhy) {
    const std::string path = PathOf("a.kvr");
    const std::string old(400, 'o');
    WriteWhole(path, old);
    Fill(table.thisComputer, {{'d', 1234u}, {'m', 600u}});
    store.thisMachine = WorkedExampleMachine();  // 152 bytes
    view.answer = path;

    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // SIGXFSZ is ignored so that writing past the limit makes the write fail with EFBIG instead of
    // ending the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // 100 bytes is below the 152 of the worked-example file, so the write stops part-way.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    SaveAsCommand(Data(), view);
    // The limit is restored before the handler, so no write runs under the small limit once the
    // signal's default action is back.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The message names the path and the system's text for EFBIG, then says that a file already
    // there under that name is unchanged.
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti save file...",
                                        "error Could not save \"" + path + "\": " + std::strerror(EFBIG) +
                                            "\nA file of that name that was there before is unchanged."));
    // The old 400 bytes are intact, and no partial file remains in the folder.
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));
}
#endif

TEST_F(FileCommandsTest, LoadAndCompareClearTheirSideFirstAndAlwaysRepaint) {
    Fill(table.thisComputer, {{'d', 1234u}});
    Fill(table.otherComputer, {{'d', 600u}});
    store.thisMachine = Describe({"mine"});
    store.otherMachine = Describe({"theirs"});
    // Starts in the description view to show that any load switches back to the performance
    // report.
    report.showingDescription = true;

    // Cancelled: the side is empty, its description is kept.
    view.whileChoosing = [&] { EXPECT_EQ(table.otherComputer[0].code[0], '\0'); };
    // The hook runs while the chooser is open and finds the other computer's cells already
    // cleared, before any answer.
    OpenResultsCommand(Data(), Side::kOtherComputer, view);
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti compare file...", "full redraw", "repaint now"));
    EXPECT_FALSE(report.showingDescription);
    // After the 36 characters ending with this computer's value come 11 for the other computer's,
    // now "n/a" because its cells are empty.
    EXPECT_EQ(std::string(report.line[3]).substr(36, 11), "        n/a");
    EXPECT_EQ(Texts(store.otherMachine)[0], "theirs");
    EXPECT_THAT(CellTexts(table.thisComputer), ElementsAre("d      1234"));

    // A file that cannot be opened: the message, then the report.
    view.calls.clear();
    view.whileChoosing = nullptr;
    view.answer = PathOf("no such file.kvr");
    // This side was cleared before the chooser, so a file that cannot be opened leaves it empty;
    // the error comes before the redraw.
    OpenResultsCommand(Data(), Side::kThisComputer, view);
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti open file...", "error Couldn't open file!", "full redraw",
                                        "repaint now"));
    EXPECT_THAT(CellTexts(table.thisComputer), IsEmpty());
    EXPECT_EQ(ExportedLineCount(report), 3);
    EXPECT_EQ(Texts(store.thisMachine)[0], "mine");
}

TEST_F(FileCommandsTest, ADamagedFileKeepsWhatWasReadAndNeverTouchesTheOtherSide) {
    // The worked example followed by an empty drive line, which makes the file not a result file
    // after everything before it has been read.
    WriteWhole(folder / "bad.kvr", kWorkedExampleFile + "\r\n\r\n");
    Fill(table.thisComputer, {{'q', 7u}});
    // This side has its own score and drive D, both of which must survive a failed compare.
    store.thisMachine = Describe({"mine"}, {{"D", "my", "own", "disk"}});
    view.answer = PathOf("bad.kvr");
    OpenResultsCommand(Data(), Side::kOtherComputer, view);
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti compare file...", "error This is not a Korvanti file!",
                                        "full redraw", "repaint now"));
    // What was read before the bad line is kept on the other side and shown.
    EXPECT_THAT(CellTexts(table.otherComputer), ElementsAre("d      1234", "m       600"));
    EXPECT_THAT(Drives(store.otherMachine), ElementsAre("C|1.2 GB|PCI EIDE|32-bit"));
    EXPECT_THAT(CellTexts(table.thisComputer), ElementsAre("q         7"));
    EXPECT_EQ(Texts(store.thisMachine)[0], "mine");
    EXPECT_THAT(Drives(store.thisMachine), ElementsAre("D|my|own|disk"));
}

TEST_F(FileCommandsTest, AFolderCannotBeOpenedAndAReadErrorIsReportedWithTheReason) {
    // A directory chosen for Open gives the same error as a missing file, and this side's
    // description stays.
    fs::create_directories(folder / "a folder.kvr");
    store.thisMachine = Describe({"mine"});
    view.answer = PathOf("a folder.kvr");
    OpenResultsCommand(Data(), Side::kThisComputer, view);
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti open file...", "error Couldn't open file!", "full redraw",
                                        "repaint now"));
    EXPECT_EQ(Texts(store.thisMachine)[0], "mine");
}

#if defined(__linux__)
// Files of the kernel's own file systems are refused before any read: their
// sizes lie, their reads fail (/proc/self/mem) or take what they give.
TEST_F(FileCommandsTest, KernelFilesAreRefusedAsFilesThatCannotBeOpened) {
    const char* const kernelFiles[] = {
        "/proc/self/mem",                     // every read fails
        "/proc/self/status",                  // claims 0 bytes, gives text
        "/sys/devices/system/cpu/online",     // sysfs
        "/sys/fs/cgroup/cgroup.controllers",  // cgroup2, where mounted
        "/sys/fs/cgroup/cpu/cpu.shares",      // cgroup, where mounted
    };
    // Counts the listed files present here; at least two must be tried, so the test cannot pass by
    // skipping every one.
    int tried = 0;
    for (const char* file : kernelFiles) {
        if (!fs::is_regular_file(file)) {
            continue;  // not on this machine
        }
        SCOPED_TRACE(file);
        ++tried;
        // A good file is loaded first so that the other side is not empty and the refused open can
        // be seen to clear it.
        WriteWhole(folder / "loaded.kvr", kWorkedExampleFile);
        view.answer = PathOf("loaded.kvr");
        OpenResultsCommand(Data(), Side::kOtherComputer, view);
        view.calls.clear();
        view.answer = file;
        OpenResultsCommand(Data(), Side::kOtherComputer, view);
        EXPECT_THAT(view.calls, ElementsAre("choose Korvanti compare file...", "error Couldn't open file!",
                                            "full redraw", "repaint now"));
        EXPECT_THAT(CellTexts(table.otherComputer), IsEmpty());
        std::string reason;
        // The lower-level opener refuses the file as well, and its reason says what kind of file
        // it is.
        std::FILE* opened = OpenRegularFileForReading(file, reason);
        EXPECT_EQ(opened, nullptr);
        // Closes the stream if the opener let the file through, so a failed check leaves no file
        // open.
        if (opened != nullptr) {
            std::fclose(opened);
        }
        EXPECT_EQ(reason.rfind("a kernel file (", 0), 0u) << reason;
    }
    EXPECT_GE(tried, 2);
}
#endif

TEST_F(FileCommandsTest, ExportWritesTheLinesOnScreen) {
    Fill(table.thisComputer, {{'d', 1234u}});
    Fill(table.otherComputer, {{'d', 600u}});
    // Export writes whatever report is currently built, here the performance report.
    BuildPerformanceReport(table, report);
    const fs::path path = folder / "report.txt";
    view.answer = path.string();
    ExportCommand(Data(), view);
    EXPECT_EQ(ReadWhole(path), ExportBytes(report));
    EXPECT_EQ(ReadWhole(path).size(), 287u);
    // Again to the same name: replaced without a question.
    ShowDescriptionCommand(Data(), view);
    // The description toggle changed the report text, so this export writes different bytes under
    // the same name.
    ExportCommand(Data(), view);
    EXPECT_EQ(ReadWhole(path), ExportBytes(report));
    EXPECT_EQ(ReadWhole(path).substr(0, 4), "\r\n\r\n");
    // Export itself neither redraws nor repaints; the redraw and repaint come from the description
    // toggle.
    EXPECT_THAT(view.calls, ElementsAre("choose Korvanti export file...", "full redraw", "repaint now",
                                        "choose Korvanti export file..."));
}

TEST_F(FileCommandsTest, ShowDescriptionSwitchesTheViewAndRepaints) {
    store.otherMachine = Describe({"theirs"});
    ShowDescriptionCommand(Data(), view);
    EXPECT_TRUE(report.showingDescription);
    EXPECT_NE(std::string(report.line[2]).find("theirs"), std::string::npos);
    ShowDescriptionCommand(Data(), view);
    EXPECT_FALSE(report.showingDescription);
    // Each toggle redraws and repaints once.
    EXPECT_THAT(view.calls, ElementsAre("full redraw", "repaint now", "full redraw", "repaint now"));
}

}  // namespace
}  // namespace korvanti
