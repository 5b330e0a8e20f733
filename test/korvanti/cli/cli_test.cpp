/*
 * Runs korvanti-cli's RunCommandLine in-process and checks its stdout, stderr and exit status. The
 * status is 0 on success, 1 when a file or a run fails, and 2 when the command line is refused
 * before anything runs. RunCli resets the global selection, description store, result table,
 * report and drive folders before every call, because RunCommandLine works on those globals and
 * every test shares them. Scores come from testing::FakeClock intervals and
 * testing::FakeDiskPlatform, so each expected number can be derived from the loop counts. A
 * one-processor machine platform is installed during static initialization, and CliFilesTest gives
 * each test a fresh folder for its files.
 */
#include "cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "description_store.h"
#include "disk_platform.h"
#include "fake_clock.h"
#include "fake_disk_platform.h"
#include "machine_check.h"
#include "result_table.h"
#include "test_folder.h"
#include "test_selection.h"
#include "work_block.h"

namespace korvanti {
namespace {

// The machine these tests' runs look at: one processor, so that the report
// never depends on what else the build machine runs (machine_check_test and
// korvanti_cli_machine_note look at machines that differ).
class OneProcessorMachine : public MachinePlatform {
public:
    // Reports only processor 0 and refuses to start a worker; every other query answers zero,
    // false or nothing.
    std::vector<int> UsableProcessors() override { return {0}; }
    bool StartWorker(ProbeWork) override { return false; }
    bool MoveWorkerTo(int) override { return false; }
    uint64_t WorkerPieces() override { return 0; }
    void StopWorker() override {}
    void Sleep(double) override {}
    bool ReadStealTicks(uint64_t&, uint64_t&) override { return false; }
    double Seconds() override { return 0.0; }
};
// Installed during static initialization, before any test runs; SetMachinePlatform hands back the
// platform it replaces.
OneProcessorMachine oneProcessor;
MachinePlatform* const realMachine = SetMachinePlatform(&oneProcessor);

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// Each call starts from empty state: the globals that RunCommandLine reads and writes persist
// across calls in one process, so without this reset one test's scores, description or drive
// folders would show up in the next. The program name is put in front of the arguments as argv[0].
// errIsTerminal tells the command line whether stderr is a terminal, and that decides whether
// progress is written.
CliResult RunCli(std::vector<const char*> args, bool errIsTerminal = false) {
    testSelection = TestSelection{};
    descriptionStore = DescriptionStore{};
    reportText.showingDescription = false;

    ClearCells(resultTable.thisComputer);
    ClearCells(resultTable.otherComputer);
    ClearLines(reportText);
    // Removes any folder that an earlier --drive X=DIR set for a drive letter.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        SetDriveFolder(letter, nullptr);
    }
    args.insert(args.begin(), "korvanti-cli");
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCommandLine(static_cast<int>(args.size()), args.data(), out, err, errIsTerminal);
    return {status, out.str(), err.str()};
}

// Every printed report begins with these three lines; the third holds a single blank.
const char* const kHeader =
    "                                this      other              relative\n"
    "                            computer   computer           performance\n"
    " \n";

// 800000 Dhrystone loops in the one 400 ms interval give the 2000 shown. With no other computer,
// the other column reads n/a and the relative column reads 0 percent.
TEST(Cli, DhrystoneRunPrintsHeaderAndLineWithoutTotal) {
    testing::FakeClock clock;
    clock.Intervals({400});
    const CliResult r = RunCli({"--dhrystone", "--run"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(kHeader) +
                         "Dhrystone 2.1 Performance       2000        n/a  MIPS       0 percent\n");
}

// Doubled loops over the same 400 ms double the score to 4000.
TEST(Cli, LongTestsDoubleTheLoopCount) {
    testing::FakeClock clock;
    clock.Intervals({400});
    const CliResult r = RunCli({"--long", "--dhrystone", "--run"});
    EXPECT_NE(r.out.find("       4000        n/a"), std::string::npos) << r.out;
}

// A test flag toggles, so the second --dhrystone unticks it. --run runs only what is ticked at
// that point, so a flag given after it changes nothing.
TEST(Cli, ArgumentsApplyLeftToRight) {
    testing::FakeClock clock;
    // Ticked, unticked, then run: nothing runs and nothing is printed.
    EXPECT_EQ(RunCli({"--dhrystone", "--dhrystone", "--run"}).out, "");
    // Run before ticking: nothing ran.
    EXPECT_EQ(RunCli({"--run", "--dhrystone"}).out, "");
}

// "run" without dashes is as unknown as --bogus. clock.readings() staying at 0 shows that the
// refusal came before the earlier --dhrystone could run, and the message is a single line.
TEST(Cli, BadCommandLinesExitTwoAndRunNothing) {
    testing::FakeClock clock;
    for (const auto& args : std::vector<std::vector<const char*>>{{"--dhrystone", "--bogus", "--run"}, {"run"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("unknown argument"), std::string::npos);
        EXPECT_EQ(clock.readings(), 0u);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
}

TEST(Cli, HelpListsTheCommands) {
    const CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"--dhrystone", "--whetstone", "--queens", "--matrix", "--crunch", "--fpu", "--memory",
                             "--all", "--long", "--run", "--drive X[=DIR]", "--load FILE", "--compare FILE",
                             "--save FILE", "--export FILE", "--show-description", "--describe FIELD=TEXT",
                             "--forget-drive X", "--min-time SECONDS", "--repeat N", "--until PERCENT",
                             "--max-time SECONDS", "(default: 120)", "--repeat rounds (at least 6)", "--json FILE",
                             "--html FILE", "--detect",
                             "internal-clock", "X:controller", "--help"}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    }
}

// With every interval at 100 ms each test gets a positive score. Each line is checked by its
// 26-character label, its unit, and the ten-character score field that follows the label.
TEST(Cli, AllRunsTheSevenTestsInTheirFixedOrder) {
    testing::FakeClock clock;
    clock.Step(100);  // every timed interval spans 100 ms
    const CliResult r = RunCli({"--memory", "--all", "--run"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.out.rfind(kHeader, 0), 0u) << r.out;
    std::istringstream lines(r.out.substr(std::string(kHeader).size()));
    const char* const expected[][2] = {
        {"Dhrystone 2.1 Performance ", "MIPS"}, {"Whetstone Performance     ", "MFLOPS"},
        {"Eight queens problem      ", "pps"},  {"Matrix operations         ", "k ops"},
        {"Number crunch performance ", "k ops"}, {"Floating point performance", "k ops"},
        {"Memory throughput         ", "kB/sec"},
    };
    std::string line;
    for (const auto& test : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << r.out;
        EXPECT_EQ(line.rfind(test[0], 0), 0u) << line;
        EXPECT_NE(line.find(test[1]), std::string::npos) << line;
        const unsigned long score = std::stoul(line.substr(26, 10));
        EXPECT_GT(score, 0u) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
    // --all ticks: the Memory test ticked before it stays ticked.
    EXPECT_NE(r.out.find("Memory throughput"), std::string::npos);
}

TEST(Cli, OutOfMemoryEndsTheRunWithAMessageAndKeepsEarlierScores) {
    testing::FakeClock clock;
    clock.Step(100);
    // No work block can be had: the Matrix test is the first to ask.
    const WorkBlockAllocator previous =
        SetWorkBlockAllocator({[](size_t, bool) -> void* { return nullptr; }, [](void*) {}});
    const CliResult r = RunCli({"--queens", "--matrix", "--memory", "--run"});
    SetWorkBlockAllocator(previous);
    // Status 1, with queens reported and neither matrix nor the later memory test: the run stops
    // at the first failure and keeps what came before it.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Out of memory!"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Eight queens problem"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Matrix operations"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Memory throughput"), std::string::npos) << r.out;
}

// The read speeds are twice the write speeds because a read pass takes half as long as a write
// pass. The drive block is a blank line, a heading and seven rows.
TEST(Cli, DriveRunPrintsTheDriveBlock) {
    testing::FakeDiskPlatform drive;  // 1000 ms a write pass, 500 ms a read pass; CPU usage 20
    const CliResult r = RunCli({"--drive", "c", "--run"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(kHeader) +
                         " \n"
                         "                             Drive C        \n"
                         "Read max                       10240  kB/sec \n"
                         "Read average                   10240  kB/sec \n"
                         "Read min                       10240  kB/sec \n"
                         "Write max                       5120  kB/sec \n"
                         "Write average                   5120  kB/sec \n"
                         "Write min                       5120  kB/sec \n"
                         "CPU usage                         25  percent \n");
    // With no folder set, the test file is created at the drive itself as "C:DiskTest.Dat".
    EXPECT_EQ(drive.log[9], "create C:DiskTest.Dat");
    EXPECT_EQ(drive.log.size(), 14u + 10u * 10u);  // ten passes
}

// The disk passes are not multiplied by --min-time or repeated by --repeat: the log is as long as
// the single ten-pass run above. With stderr a terminal, the progress line names the drive.
TEST(Cli, DiskPassesAreNeitherScaledNorRepeatedAndTheDriveShowsInTheProgress) {
    testing::FakeDiskPlatform drive;
    const CliResult r = RunCli({"--drive", "c", "--min-time", "0.5", "--repeat", "3", "--run"}, true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(drive.log.size(), 14u + 10u * 10u);  // ten passes, once
    EXPECT_NE(r.err.find("\rkorvanti-cli: Drive C: disk test"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Write min                       5120  kB/sec \n"), std::string::npos) << r.out;
}

// --long doubles the passes to twenty per drive. D=/mnt/data stores a folder for D, a bare e
// leaves E without one, and cpuShare 0.5 shows as 50 percent.
TEST(Cli, DriveTakesAFolderAndLongTestsDoubleItsPasses) {
    testing::FakeDiskPlatform drive;
    drive.cpuShare = 0.5;
    const CliResult r = RunCli({"--long", "--drive", "D=/mnt/data", "--drive", "e", "--run"});
    EXPECT_EQ(r.status, 0);
    EXPECT_STREQ(DriveFolder('D'), "/mnt/data");
    EXPECT_EQ(DriveFolder('E'), nullptr);
    EXPECT_EQ(drive.log.size(), 2u * (14u + 10u * 20u));  // two drives, twenty passes each
    EXPECT_NE(r.out.find("Drive D"), std::string::npos);
    EXPECT_NE(r.out.find("Drive E"), std::string::npos);
    EXPECT_NE(r.out.find("CPU usage                         50  percent \n"), std::string::npos) << r.out;
}

// Opening fails at the first pass. The message, with the platform's reason, goes to stderr and the
// status is 1, yet the queens score still prints and no Drive block appears.
TEST(Cli, AFailedDriveIsToldOnStderrWithTheReasonAndStoresNothing) {
    testing::FakeDiskPlatform drive;
    drive.openFailsAtPass = 1;
    drive.reason = "/mnt/data/DiskTest.Dat: Invalid argument";
    const CliResult r = RunCli({"--drive", "D=/mnt/data", "--queens", "--run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error opening test file: Can't open test file (/mnt/data/DiskTest.Dat: Invalid argument)\n");
    EXPECT_NE(r.out.find("Eight queens problem"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Drive"), std::string::npos) << r.out;
}

// Each value is refused with status 2 and a one-line message naming --drive: A, B, a digit, two
// letters, an empty folder, a missing letter and stray characters. A trailing --drive with no
// value gets its own message. The disk log stays empty throughout.
TEST(Cli, BadDrivesAreRefusedBeforeAnythingRuns) {
    testing::FakeDiskPlatform drive;
    for (const char* value : {"A", "B", "1", "CD", "C=", "", "=x", "[", "C:x"}) {
        SCOPED_TRACE(value);
        const CliResult r = RunCli({"--dhrystone", "--drive", value, "--run"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--drive"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
    const CliResult r = RunCli({"--run", "--drive"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvanti-cli: --drive needs X[=DIR]\n");
    EXPECT_TRUE(drive.log.empty());
}

TEST(Cli, NoArgumentsRunEveryTestThatExists) {
    testing::FakeClock clock;
    clock.Step(100);
    const CliResult r = RunCli({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(kHeader, 0), 0u);
    EXPECT_NE(r.out.find("Dhrystone 2.1 Performance"), std::string::npos);
}

using testing::ReadWhole;

// A folder of its own for each test's files.
class CliFilesTest : public ::testing::Test {
protected:
    // PathOf and Write act only inside the test's own folder, which is named with the "kv-cli-"
    // prefix.
    std::string PathOf(const char* name) const { return folder.PathOf(name); }
    void Write(const char* name, const std::string& bytes) const { testing::WriteWhole(folder.PathOf(name), bytes); }
    testing::TestFolder folder{"kv-cli-"};
};

// These are the bytes a saved file should hold for the description of the next test when there are
// no scores. The texts are separated by CR LF, with an empty text where motherboard was cleared
// and drive C's entry at the end. Later tests append them to score bytes to build whole files.
const char* const kWorkedDescription =
    "\r\nx           \r\nGeneric\r\nTower 133\r\n\r\n586\r\n133 MHz\r\n66 MHz\r\n256 kB\r\nwrite-back\r\n32 MB\r\n"
    "EDO\r\n60 ns\r\n\r\nC\r\n1.2 GB\r\nPCI EIDE\r\n32-bit";

// The second motherboard= empties the text that the first one set. --forget-drive d keeps drive D
// out of the file. c:harddisk and C:controller both land on drive C.
TEST_F(CliFilesTest, DescribeSetsEveryTextAndDriveAndSaveWritesThem) {
    const std::string file = PathOf("described.kvr");
    const CliResult r = RunCli({"--describe", "brand=Generic", "--describe", "model=Tower 133", "--describe",
                                "motherboard=to be removed", "--describe", "motherboard=", "--describe", "cpu=586",
                                "--describe", "internal-clock=133 MHz", "--describe", "external-clock=66 MHz",
                                "--describe", "cache-size=256 kB", "--describe", "cache-type=write-back", "--describe",
                                "ram-size=32 MB", "--describe", "ram-type=EDO", "--describe", "ram-speed=60 ns",
                                "--describe", "c:harddisk=1.2 GB", "--describe", "C:controller=PCI EIDE",
                                "--describe", "C:driver=32-bit", "--describe", "D:driver=forgotten", "--forget-drive",
                                "d", "--save", file.c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadWhole(file), kWorkedDescription);
    // Drive D's text stays in the store although D is no longer described.
    EXPECT_STREQ(descriptionStore.thisMachine.drives[1].driver, "forgotten");
}

// The relative percent is this score over the other, times 100, with the fraction dropped: 1234 /
// 600 * 100 is 205.67, shown as 205, and 600 / 300 gives 200. A Total line closes the comparison.
TEST_F(CliFilesTest, LoadCompareAndExportPrintAndWriteTheComparison) {
    Write("a.kvr", std::string("d      1234Bm       600G") + kWorkedDescription);
    Write("b.kvr", "d       600Gm       300D\r\nx           \r\nOther");
    const std::string exported = PathOf("report.txt");
    const CliResult r = RunCli({"--load", PathOf("a.kvr").c_str(), "--compare", PathOf("b.kvr").c_str(), "--export",
                                exported.c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string expected = std::string(kHeader) +
                                 "Dhrystone 2.1 Performance       1234        600  MIPS     205 percent\n"
                                 "Memory throughput                600        300  kB/sec   200 percent\n"
                                 "Total                                                     202 percent\n";
    EXPECT_EQ(r.out, expected);
    // The exported file holds the same report, with each line ending in CR LF.
    std::string withCrLf;
    for (char c : expected) {
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(ReadWhole(exported), withCrLf);

    // Both descriptions side by side, and exported whole.
    const CliResult view = RunCli({"--load", PathOf("a.kvr").c_str(), "--compare", PathOf("b.kvr").c_str(),
                                   "--show-description", "--export", exported.c_str()});
    // The description view starts with two empty lines and shows both machines' texts side by
    // side.
    EXPECT_EQ(view.out.substr(0, 2), "\n\n");
    EXPECT_NE(view.out.find("Brand           :  Generic                              Other"), std::string::npos)
        << view.out;
    EXPECT_NE(view.out.find("Driver          :  32-bit"), std::string::npos);
    EXPECT_EQ(ReadWhole(exported).size(), view.out.size() + 19);  // 19 lines, each with its CR
}

// Four failures each give one message and status 1: a file that cannot be opened, a file not in
// the format, a save into a missing folder, and an export to a path naming the folder itself. Load
// and compare still print the three header lines.
TEST_F(CliFilesTest, FileMessagesGoToStderrWithExitOne) {
    Write("bad.kvr", std::string(kWorkedDescription) + "\r\n\r\n");
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--load", PathOf("missing.kvr")}, "Couldn't open file!\n"},
        {{"--compare", PathOf("bad.kvr")}, "This is not a Korvanti file!\n"},
        {{"--save", PathOf("no folder/a.kvr")}, "Cannot save file!\n"},
        {{"--export", PathOf("")}, "Cannot save file!\n"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args;
        for (const std::string& arg : c.args) {
            args.push_back(arg.c_str());
        }
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, c.args[0] == "--load" || c.args[0] == "--compare" ? kHeader : "") << c.args[0];
    }
}

// "-" is stdout for Export, as for --json and --html: the export's bytes
// alone, and no file named "-". A result file is binary: --save refuses "-"
// before anything runs.
TEST_F(CliFilesTest, ADashIsStdoutForExportAndIsRefusedForSave) {
    Write("a.kvr", std::string("d      1234Bm       600G") + kWorkedDescription);
    const std::string exported = PathOf("report.txt");
    ASSERT_EQ(RunCli({"--load", PathOf("a.kvr").c_str(), "--export", exported.c_str()}).status, 0);
    // The working folder becomes the test folder, so a file created under the name "-" would
    // appear where the last check looks. It is restored right after the two runs.
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const CliResult toOut = RunCli({"--load", PathOf("a.kvr").c_str(), "--export", "-"});
    const CliResult save = RunCli({"--dhrystone", "--run", "--save", "-"});
    std::filesystem::current_path(start);
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.out, ReadWhole(exported));
    EXPECT_EQ(save.status, 2);
    EXPECT_EQ(save.out, "");
    EXPECT_EQ(save.err, "korvanti-cli: --save '-' cannot be stdout: a result file is binary (./- names a file -)\n");
    // The save refusal came before --run took effect, so this computer's table is still empty.
    EXPECT_EQ(resultTable.thisComputer[0].code[0], '\0') << "nothing ran";
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "-"));
}

// A message names files that others may have named (those of a folder that
// --add reads): their control characters, an escape sequence among them,
// show as blanks and never reach the terminal.
TEST(Cli, AMessageShowsNoControlCharacterOfAName) {
    // The name holds an escape sequence, a tab and a DEL; each of these bytes shows as one blank.
    // The loop checks that every stderr byte other than the newline is printable.
    const CliResult r = RunCli({"--add", "/nonexistent/a\x1b[2J\tb\x7f.kvr", "--export", "-"});
    EXPECT_NE(r.err.find("a [2J b .kvr"), std::string::npos) << r.err;
    for (const char c : r.err) {
        const unsigned char byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << static_cast<int>(byte);
    }
}

// Each case is refused with status 2 before the clock is read: a field without a value, an unknown
// field, drive B, the letter field, a 64-character text, a newline inside the text, a bad
// --forget-drive, and an option missing its value.
TEST(Cli, BadDescriptionsAreRefusedBeforeAnythingRuns) {
    testing::FakeClock clock;
    const std::string tooLong = "cpu=" + std::string(64, 'x');
    const std::vector<std::vector<const char*>> cases = {
        {"--dhrystone", "--run", "--describe", "cpu"},        {"--run", "--describe", "speed=1"},
        {"--run", "--describe", "B:harddisk=1"},              {"--run", "--describe", "C:letter=1"},
        {"--run", "--describe", tooLong.c_str()},             {"--run", "--describe", "cpu=two\nlines"},
        {"--run", "--forget-drive", "B"},                     {"--run", "--forget-drive", "CD"},
        {"--run", "--describe"},                              {"--run", "--save"},
    };
    for (const auto& args : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "");
        // One line, which repeats the argument as it was given.
        EXPECT_EQ(r.err.rfind("korvanti-cli: --", 0), 0u) << r.err;
        // The message repeats the argument as given, so a newline inside it adds a line:
        // "cpu=two\nlines" gives two newlines.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'),
                  1 + std::count(args.back(), args.back() + std::strlen(args.back()), '\n'))
            << r.err;
        EXPECT_EQ(clock.readings(), 0u);
    }
    // 63 characters fit.
    EXPECT_EQ(RunCli({"--describe", ("cpu=" + std::string(63, 'x')).c_str()}).status, 0);
    EXPECT_EQ(std::string(descriptionStore.thisMachine.texts[kCpu]), std::string(63, 'x'));
}

// Measured several times, the median is the score of the table, the report
// and the saved file; the spread section follows the unchanged report.
TEST_F(CliFilesTest, RepeatStoresTheMedianAndPrintsTheSpreadAfterTheReport) {
    testing::FakeClock clock;
    // Eight queens scores 1000 * 3000 passes / ms: 30000, 15000, 7500.
    clock.Intervals({100, 200, 400});
    const std::string file = PathOf("median.kvr");
    const CliResult r = RunCli({"--queens", "--repeat", "3", "--run", "--save", file.c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The spread is (max - min) / median: (30000 - 7500) / 15000 gives 150.0 %. The interval
    // [7500, 30000] shows its larger side, +100 % of 15000. With three measurements it holds the
    // median with 1 - 2 / 2^3 = 75 %, so it gets the star and the note.
    EXPECT_EQ(r.out, std::string(kHeader) +
                         "Eight queens problem           15000        n/a  pps        0 percent\n"
                         " \n"
                         "Each score is the median of 3 measurements:\n"
                         "                                  min     median        max   spread  factor   interval\n"
                         "Eight queens problem             7500      15000      30000  150.0 %       1 +-100.0 %*\n"
                         "* [min, max] of 3 measurements: it holds the median with 75.0 %; 95 % needs 6 "
                         "measurements\n");
    // The saved result file holds the median 15000, not any single measurement.
    EXPECT_EQ(ReadWhole(file).substr(0, 12), "q     15000G");
    EXPECT_EQ(r.err, "");  // no progress: stderr is no terminal here
}

// From six measurements on, the interval is one that holds the median with
// 95 % or more: no mark, no note. Its +- is the larger side: 30000 over 16875.
TEST(Cli, SixMeasurementsGiveAnIntervalOfNinetyFivePercent) {
    testing::FakeClock clock;
    // Eight queens: 30000, 24000, 15000, 18750, 7500, 12000; median 16875.
    clock.Intervals({100, 125, 200, 160, 400, 250});
    const CliResult r = RunCli({"--queens", "--repeat", "6", "--run"});
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t at = r.out.find("Each score is the median of 6 measurements:\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(at), "Each score is the median of 6 measurements:\n"
                                "                                  min     median        max   spread  factor   "
                                "interval\n"
                                "Eight queens problem             7500      16875      30000  133.3 %       1   "
                                "+-77.8 %\n");
}

TEST(Cli, MinTimeScalesTheLoopCountAndSaysByWhichFactor) {
    // The factor is found on the real clock; the fake one makes each score
    // tell the loop count it ran: 1000 * passes / 10 ms.
    testing::FakeClock clock;
    clock.Step(10);
    const CliResult r = RunCli({"--queens", "--min-time", "0.25", "--run"});
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t at = r.out.find("Each score is the median of 1 measurement, each lasting at least 0.25 s:\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string row = r.out.substr(r.out.rfind("Eight queens problem"));
    int factor = 0;
    unsigned min = 0, median = 0, max = 0;
    // The numbers start after the 26-character label: min, median and max are read, then the
    // spread and its percent sign are skipped and the factor is read.
    ASSERT_EQ(std::sscanf(row.c_str() + 26, "%u %u %u %*f %% %d", &min, &median, &max, &factor), 4) << row;
    EXPECT_GE(factor, 1);
    // A power of two has a single bit set, so factor & (factor - 1) is zero only for a power of
    // two.
    EXPECT_EQ(factor & (factor - 1), 0) << "found by doubling";
    // Each 10 ms interval makes the score 1000 * 3000 * factor / 10, so the median reveals the
    // factor that the run applied.
    EXPECT_EQ(median, 100u * 3000u * static_cast<unsigned>(factor));
    EXPECT_EQ(min, median);
    EXPECT_EQ(median, max);
    EXPECT_EQ(std::stoul(r.out.substr(r.out.find("Eight queens problem") + 26, 10)), median);
}

TEST(Cli, ProgressGoesToATerminalOnlyAndIsClearedAtTheEnd) {
    testing::FakeClock clock;
    clock.Step(10);
    // Without a terminal stderr stays empty, and the terminal run's stdout must match this one
    // byte for byte.
    const CliResult quiet = RunCli({"--queens", "--fpu", "--repeat", "2", "--run"});
    EXPECT_EQ(quiet.err, "");
    const CliResult shown = RunCli({"--queens", "--fpu", "--repeat", "2", "--run"}, true);
    EXPECT_EQ(shown.out, quiet.out);
    // Measured in rounds: each test once, then each test again.
    size_t at = 0;
    for (const char* step : {"\rkorvanti-cli: Eight queens problem: measurement 1 of 2",
                             "\rkorvanti-cli: Floating point performance: measurement 1 of 2",
                             "\rkorvanti-cli: Eight queens problem: measurement 2 of 2",
                             "\rkorvanti-cli: Floating point performance: measurement 2 of 2"}) {
        at = shown.err.find(step, at);
        EXPECT_NE(at, std::string::npos) << step;
    }
    // The line is blanked at the end: only blanks after the last carriage return but one.
    const size_t last = shown.err.rfind('\r');
    // The final carriage return is stderr's last character; the blanks written between it and the
    // return before it are what clears the progress line.
    ASSERT_EQ(last, shown.err.size() - 1);
    const size_t before = shown.err.rfind('\r', last - 1);
    EXPECT_EQ(shown.err.substr(before + 1, last - before - 1).find_first_not_of(' '), std::string::npos);
}

TEST(Cli, BadMeasurementSettingsAreRefusedBeforeAnythingRuns) {
    testing::FakeClock clock;
    // Refused values: a negative number, a word, a number with a unit, an empty value, more than
    // 3600, NaN and infinity.
    for (const char* bad : {"-1", "abc", "1s", "", "3601", "nan", "inf"}) {
        const CliResult r = RunCli({"--queens", "--run", "--min-time", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--min-time"), std::string::npos) << bad;
    }
    // Refused: zero, 1001, a fraction, a negative number, a letter and an empty value.
    for (const char* bad : {"0", "1001", "2.5", "-3", "x", ""}) {
        const CliResult r = RunCli({"--queens", "--run", "--repeat", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--repeat"), std::string::npos) << bad;
    }
    // A precision and a time limit are above 0; PERCENT at most 100, beyond
    // which every interval fits; SECONDS at most a day.
    const struct {
        const char* option;
        std::vector<const char*> bad;
        const char* problem;
    } positives[] = {
        {"--until", {"0", "0.0", "-1", "abc", "1%", "", "101", "nan", "inf"}, "needs a percentage above 0 and at most 100"},
        {"--max-time", {"0", "-5", "x", "2s", "", "86401", "nan", "inf"},
         "needs a number of seconds above 0 and at most 86400"},
    };
    // Each refusal repeats the value in quotes, so an empty value shows as '', and no report is
    // printed.
    for (const auto& option : positives) {
        for (const char* bad : option.bad) {
            const CliResult r = RunCli({"--queens", option.option, bad, "--run"});
            EXPECT_EQ(r.status, 2) << bad;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, std::string("korvanti-cli: ") + option.option + " '" + bad + "' " + option.problem + "\n");
        }
    }
    // Without --run, valid values for both options are accepted with status 0; 100 is the upper
    // bound itself.
    for (const char* good : {"0.5", "100", "2"}) {
        EXPECT_EQ(RunCli({"--until", good, "--max-time", good}).status, 0) << good;
    }
    // An empty --json name is a command-line error with status 2. No clock reading across this
    // whole test shows that every refusal came before a run.
    EXPECT_EQ(RunCli({"--queens", "--run", "--json", ""}).status, 2);
    EXPECT_EQ(clock.readings(), 0u);
}

// --until: the spread section says how the run measured; a test whose
// interval did not get within the percentage in time is named on stderr
// with its interval (the exit status stays 0: its score is still the
// median), and the JSON tells both.
TEST_F(CliFilesTest, UntilTellsHowTheRunMeasuredAndNamesATestThatDidNotGetThere) {
    testing::FakeClock clock;
    clock.Step(100);  // every score 30000: the interval fits after the first six
    // With six equal scores the interval is ±0.0 %. It fits within 1 % at six measurements, the
    // fewest whose interval reaches 95 % coverage.
    const CliResult fits = RunCli({"--queens", "--until", "1", "--run"});
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.err, "");
    EXPECT_EQ(fits.out, std::string(kHeader) +
                            "Eight queens problem           30000        n/a  pps        0 percent\n"
                            " \n"
                            "Each score is the median of 6 measurements,\n"
                            "measured until the interval of each median lay within 1 % of it:\n"
                            "                                  min     median        max   spread  factor   interval\n"
                            "Eight queens problem            30000      30000      30000    0.0 %       1    +-0.0 %\n");

    // 30000 and 15000 in turn, and a millisecond to measure in: the first
    // five rounds alone, and the test named.
    clock.Intervals(std::vector<int>{100, 200, 100, 200, 100, 200, 100, 200, 100, 200, 100, 200});
    const std::string file = PathOf("until.json");
    const CliResult missed =
        RunCli({"--queens", "--until", "1", "--max-time", "0.001", "--run", "--json", file.c_str()});
    EXPECT_EQ(missed.status, 0);
    // Alternating 30000 and 15000 give a median of 22500 and an interval from 15000 to 30000, 33.3
    // % either side of it and well outside 1 %. The note goes to stderr while the status stays 0.
    EXPECT_EQ(missed.err,
              "korvanti-cli: note: Eight queens problem not within 1 % of its median after 0.001 s: its interval "
              "15000 to 30000 (-33.3 % to +33.3 %) from 6 measurements\n");
    // The coverage 0.9688 is 1 - 2 / 2^6, rounded to four places, and untilReached records the
    // miss.
    const std::string json = ReadWhole(file);
    for (const char* field : {"\"minTime\": 0,\n    \"repeat\": 6,\n    \"until\": 1,\n    \"maxTime\": 0.001,\n",
                              "\"interval\": {\"low\": 15000, \"high\": 30000, \"coverage\": 0.9688},\n"
                              "        \"untilReached\": false"}) {
        EXPECT_NE(json.find(field), std::string::npos) << field << json;
    }
    // Without --until, neither the fields nor the note.
    const CliResult plain = RunCli({"--queens", "--repeat", "2", "--run", "--json", "-"});
    EXPECT_EQ(plain.out.find("until"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("maxTime"), std::string::npos) << plain.out;
}

// After --run, a --load replaces this computer's scores: the run's
// measurements are then of scores the table no longer holds, and neither
// this computer in the set nor the JSON written then is compared by them.
TEST_F(CliFilesTest, MeasurementsAReplacedScoreNoLongerHoldsAreNotCompared) {
    testing::FakeClock clock;
    clock.Step(100);  // every Eight queens score 30000
    const std::string first = PathOf("first.json");
    const std::string second = PathOf("second.json");
    ASSERT_EQ(RunCli({"--queens", "--repeat", "5", "--run", "--json", first.c_str()}).status, 0);
    ASSERT_EQ(RunCli({"--queens", "--repeat", "5", "--run", "--json", second.c_str()}).status, 0);
    Write("loaded.kvr", "q      9000A\r\nx           \r\nLoaded");
    const std::string loaded = PathOf("loaded.kvr");
    const std::string stale = PathOf("stale.json");

    // This computer, loaded after its run, in the set.
    const CliResult set = RunCli({"--queens", "--repeat", "5", "--run", "--load", loaded.c_str(), "--add",
                                  first.c_str(), "--add", second.c_str(), "--baseline", "first"});
    // --load after --run replaces this computer's scores with the file's 9000, so the set shows
    // the computer as Loaded, with no measurements to compare.
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("\n  Loaded: n/a: no measurements (a .kvr file keeps none)\n"), std::string::npos)
        << set.out;

    // Its JSON keeps the run beside the loaded score; read back, the run's
    // measurements are not that score's.
    ASSERT_EQ(RunCli({"--queens", "--repeat", "5", "--run", "--load", loaded.c_str(), "--json", stale.c_str()})
                  .status,
              0);
    // The stale JSON still carries the five run scores of 30000 beside the loaded score; when it
    // is read back with --add, those measurements are not taken as the loaded score's.
    ASSERT_NE(ReadWhole(stale).find("\"scores\": [30000, 30000, 30000, 30000, 30000]"), std::string::npos);
    const CliResult read = RunCli({"--add", first.c_str(), "--add", second.c_str(), "--add", stale.c_str()});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("\n  Loaded: n/a: no measurements (its file holds none)\n"), std::string::npos)
        << read.out;
}

TEST_F(CliFilesTest, JsonToStdoutReplacesTheReportAndToAFileKeepsIt) {
    testing::FakeClock clock;
    clock.Step(100);
    const CliResult toOut = RunCli({"--queens", "--repeat", "2", "--run", "--json", "-"});
    EXPECT_EQ(toOut.status, 0);
    // JSON to "-" replaces the report: stdout is a single JSON object and holds no percent column.
    ASSERT_EQ(toOut.out.rfind("{\n", 0), 0u) << toOut.out;
    EXPECT_EQ(toOut.out.substr(toOut.out.size() - 2), "}\n");
    EXPECT_EQ(toOut.out.find("percent"), std::string::npos);

    const std::string file = PathOf("results.json");
    const CliResult toFile = RunCli({"--queens", "--repeat", "2", "--run", "--json", file.c_str()});
    EXPECT_EQ(toFile.status, 0);
    // The same document, but for the time each run began.
    const auto withoutRunTime = [](std::string text) {
        const size_t at = text.find("\n  \"runTime\": \"");
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? text : text.erase(at, text.find('\n', at + 1) - at);
    };
    EXPECT_EQ(withoutRunTime(ReadWhole(file)), withoutRunTime(toOut.out));
    // With the JSON written to a file, the report still goes to stdout.
    EXPECT_NE(toFile.out.find("Eight queens problem           30000"), std::string::npos) << toFile.out;

    const CliResult cannot = RunCli({"--json", PathOf("no folder/x.json").c_str()});
    EXPECT_EQ(cannot.status, 1);
    EXPECT_EQ(cannot.err, "Cannot save file!\n");
}

TEST_F(CliFilesTest, HtmlToStdoutReplacesTheReportAndToAFileKeepsIt) {
    testing::FakeClock clock;
    clock.Step(100);
    const CliResult toOut = RunCli({"--queens", "--run", "--html", "-"});
    EXPECT_EQ(toOut.status, 0);
    ASSERT_EQ(toOut.out.rfind("<!DOCTYPE html>\n", 0), 0u) << toOut.out;
    EXPECT_EQ(toOut.out.substr(toOut.out.size() - 8), "</html>\n");
    // In HTML the score carries a thousands separator, so 30000 prints as 30,000.
    EXPECT_NE(toOut.out.find("<td class=\"num\">30,000</td>"), std::string::npos) << toOut.out;

    const std::string file = PathOf("comparison.html");
    const CliResult toFile = RunCli({"--queens", "--run", "--html", file.c_str()});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(ReadWhole(file).rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(toFile.out.find("Eight queens problem           30000"), std::string::npos) << toFile.out;

    const CliResult cannot = RunCli({"--html", PathOf("no folder/x.html").c_str()});
    EXPECT_EQ(cannot.status, 1);
    EXPECT_EQ(cannot.err, "Cannot save file!\n");
    // An empty --html name is refused as a command-line error with status 2, unlike a path in a
    // missing folder, which fails only on writing, with status 1.
    EXPECT_EQ(RunCli({"--html", ""}).status, 2);
}

}  // namespace
}  // namespace korvanti
