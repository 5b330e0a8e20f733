// The disk test on the real system, with its pauses shortened: the test file
// is created unbuffered, transferred, and deleted, also when a pass fails.
#include "disk_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cpu_idle_probe.h"
#include "fake_disk_platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "child_process.h"
#include "interrupt_cleanup.h"
#include "test_folder.h"
#endif

namespace korvanti {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

#if !defined(_WIN32)
// Whether a descriptor of this process has `path` open with O_DIRECT.
bool OpenWithoutCache(const fs::path& path) {
    const fs::path wanted = fs::canonical(path);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) != wanted) {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        while (info >> key) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                return (std::stoul(octal, nullptr, 8) & O_DIRECT) != 0;
            }
        }
    }
    return false;
}
#endif

// The system platform with its pauses 20 times shorter, noting what the test
// file looks like at each step.
class ObservedPlatform : public SystemDiskPlatform {
public:
    int failLastReadAtPass = 0;
    std::vector<std::string> seen;

    void Sleep(int32_t ms) override { SystemDiskPlatform::Sleep(ms / 20); }
    void* ObtainBuffer() override {
        void* buffer = SystemDiskPlatform::ObtainBuffer();
        seen.push_back(reinterpret_cast<uintptr_t>(buffer) % 4096 == 0 ? "buffer page-aligned" : "buffer unaligned");
        return buffer;
    }
    bool CreateTestFile(const char* name) override {
        ++pass_;
        path_ = TestFilePath(name);
        const bool created = SystemDiskPlatform::CreateTestFile(name);
        if (created && pass_ == 1) {
            seen.push_back("created, " + std::to_string(fs::file_size(path_)) + " bytes");
#if defined(_WIN32)
            // Shared with nobody: a second open of the file is refused.
            HANDLE second = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
            seen.push_back(second == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION
                               ? "not shared"
                               : "shared");
            if (second != INVALID_HANDLE_VALUE) {
                CloseHandle(second);
            }
#else
            seen.push_back(OpenWithoutCache(path_) ? "unbuffered" : "buffered");
#endif
        }
        return created;
    }
    void Rewind() override {
        if (pass_ == 1) {
            seen.push_back("written, " + std::to_string(fs::file_size(path_)) + " bytes");
        }
        SystemDiskPlatform::Rewind();
    }
    int32_t Read(void* buffer, int32_t bytes) override {
        const int32_t moved = SystemDiskPlatform::Read(buffer, bytes);
        reads_ = moved > 0 ? reads_ + 1 : reads_;
        return pass_ == failLastReadAtPass && reads_ % 160 == 0 ? 0 : moved;
    }
    void DeleteTestFile(const char* name) override {
        SystemDiskPlatform::DeleteTestFile(name);
        if (fs::exists(path_)) {
            seen.push_back("left behind");
        }
    }

private:
    int pass_ = 0;
    int reads_ = 0;
    std::string path_;
};

class SystemDisk : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        // The drive the test runs on, with no folder of its own: the file is
        // "X:DiskTest.Dat" in that drive's current folder, this one.
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(sizeof folder, folder);
        drive = folder[0];
        SetDriveFolder(drive, nullptr);
        testFolder = fs::current_path();
#else
        // A folder of its own in the build tree, a real disk; one per test,
        // since the tests may run side by side in processes of their own.
        drive = 'C';
        testFolder = fs::absolute(std::string("disk-test-folder-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(testFolder);
        fs::create_directories(testFolder);
        SetDriveFolder(drive, testFolder.string().c_str());
#endif
    }
    void TearDown() override {
        // The pauses are short here: the last probe may still be finishing
        // its sample, and other tests install clocks of their own.
        WaitForCpuIdleProbe();
        SetDriveFolder(drive, nullptr);
        SetDriveFolder('Q', nullptr);
#if !defined(_WIN32)
        std::error_code ignored;
        fs::remove_all(testFolder, ignored);
#endif
    }

    char drive = 'C';
    fs::path testFolder;
    DiskError error;
};

TEST_F(SystemDisk, PassesCreateTransferAndDeleteTheTestFile) {
    ObservedPlatform platform;
    DiskResults results{};
    ASSERT_EQ(RunDiskThroughputOn(platform, drive, 3, results, error), 0) << testing::ErrorText(error);
#if defined(_WIN32)
    const char* const openedAs = "not shared";
#else
    const char* const openedAs = "unbuffered";
#endif
    EXPECT_THAT(platform.seen,
                ElementsAre("buffer page-aligned", "created, 0 bytes", openedAs, "written, 5242880 bytes"));
    EXPECT_FALSE(fs::exists(testFolder / "DiskTest.Dat"));
    for (int32_t rate : {results.readMax, results.readAverage, results.readMin, results.writeMax,
                         results.writeAverage, results.writeMin}) {
        EXPECT_GT(rate, 0);
    }
    EXPECT_LE(results.readMin, results.readAverage);
    EXPECT_LE(results.readAverage, results.readMax);
    EXPECT_LE(results.writeMin, results.writeAverage);
    EXPECT_LE(results.writeAverage, results.writeMax);
    EXPECT_EQ(testing::ErrorText(error), "");
}

TEST_F(SystemDisk, AFailedReadDeletesTheTestFile) {
    ObservedPlatform platform;
    platform.failLastReadAtPass = 2;
    DiskResults results{};
    EXPECT_EQ(RunDiskThroughputOn(platform, drive, 3, results, error), -1);
    EXPECT_THAT(testing::ErrorText(error), HasSubstr("Error reading to test file|Can't read test file|"));
    EXPECT_FALSE(fs::exists(testFolder / "DiskTest.Dat"));
    EXPECT_THAT(platform.seen, ::testing::Not(::testing::Contains("left behind")));
}

TEST_F(SystemDisk, AFolderThatCannotBeWrittenGetsTheOpenMessageWithTheSystemsReason) {
    std::vector<std::string> folders = {"no-such-folder"};
#if !defined(_WIN32)
    folders.push_back("/proc");  // refuses new files, even to root
#endif
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        SetDriveFolder('Q', folder.c_str());
        ObservedPlatform platform;
        DiskResults results{};
        results.cpuUsage = 7;
        DiskError openError;
        EXPECT_EQ(RunDiskThroughputOn(platform, 'Q', 2, results, openError), -1);
        const std::string text = testing::ErrorText(openError);
        EXPECT_THAT(text, HasSubstr("Error opening test file|Can't open test file|" + folder));
        EXPECT_GT(text.size(), ("Error opening test file|Can't open test file|" + folder + ": ").size());
        EXPECT_EQ(results.cpuUsage, 0);
    }
}

// A DiskTest.Dat that is a second name (a hard link) of a user's file: the
// test file is a new one, and the user's file keeps its bytes through the
// whole pass, the name's removal included.
TEST_F(SystemDisk, AHardLinkOfTheNameKeepsItsBytes) {
    const fs::path user = testFolder / "user-file.txt";
    const fs::path name = testFolder / "DiskTest.Dat";
    const std::string userBytes = "the user's text, which no test may touch\n";
    std::ofstream(user, std::ios::binary) << userBytes;
    fs::create_hard_link(user, name);
    SystemDiskPlatform platform;
    const std::string drivePath = std::string(1, drive) + ":DiskTest.Dat";
    ASSERT_TRUE(platform.CreateTestFile(drivePath.c_str())) << platform.LastError();
    void* buffer = platform.ObtainBuffer();
    std::memset(buffer, 0, disk::kBlockBytes);
    EXPECT_EQ(platform.Write(buffer, disk::kBlockBytes), disk::kBlockBytes) << platform.LastError();
    platform.ReleaseBuffer(buffer);
    platform.CloseTestFile();
    EXPECT_EQ(fs::file_size(name), static_cast<uintmax_t>(disk::kBlockBytes));
    platform.DeleteTestFile(drivePath.c_str());
    EXPECT_FALSE(fs::exists(name));
    std::ifstream in(user, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), userBytes);
    in.close();
    fs::remove(user);
}

#if !defined(_WIN32)
// The test file is readable and writable by the user running the test alone,
// whatever the file mode mask allows: made anew, and made in the place of an
// earlier DiskTest.Dat that everyone could read.
TEST_F(SystemDisk, TheTestFileIsPrivate) {
    const fs::path name = testFolder / "DiskTest.Dat";
    const std::string drivePath = std::string(1, drive) + ":DiskTest.Dat";
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "replacing an earlier file" : "made anew");
        if (earlier) {
            std::ofstream(name) << "an earlier run's";
            ASSERT_EQ(chmod(name.c_str(), 0644), 0);
        }
        const mode_t mask = umask(0);
        SystemDiskPlatform platform;
        const bool created = platform.CreateTestFile(drivePath.c_str());
        umask(mask);
        ASSERT_TRUE(created) << platform.LastError();
        struct stat status {};
        ASSERT_EQ(stat(name.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << (status.st_mode & 07777);
        platform.CloseTestFile();
        platform.DeleteTestFile(drivePath.c_str());
        EXPECT_FALSE(fs::exists(name));
    }
}
#endif

TEST(DriveFolders, MapLettersToFoldersAndBack) {
    SetDriveFolder('d', "/mnt/data");
    EXPECT_STREQ(DriveFolder('D'), "/mnt/data");
#if defined(_WIN32)
    EXPECT_EQ(TestFilePath("D:DiskTest.Dat"), "/mnt/data\\DiskTest.Dat");
    EXPECT_EQ(TestFilePath("E:DiskTest.Dat"), "E:DiskTest.Dat");  // the drive's own current folder
#else
    EXPECT_EQ(TestFilePath("D:DiskTest.Dat"), "/mnt/data/DiskTest.Dat");
    EXPECT_EQ(TestFilePath("E:DiskTest.Dat"), "./DiskTest.Dat");  // the current folder
#endif
    SetDriveFolder('D', nullptr);
    EXPECT_EQ(DriveFolder('D'), nullptr);
}

#if !defined(_WIN32)
// The test file's name in `folder`, as drive Q.
class TestFileIn {
public:
    explicit TestFileIn(const fs::path& folder) : path(folder / "DiskTest.Dat") {
        SetDriveFolder('Q', folder.string().c_str());
    }
    ~TestFileIn() { SetDriveFolder('Q', nullptr); }
    const fs::path path;
};

// A file system that refuses O_DIRECT (ramfs, mounted in a mount namespace of
// a child's own): a DiskTest.Dat that was there keeps its data; one the open
// itself made is removed again.
TEST(RefusedTestFile, AFileTheOpenDidNotMakeStaysAndOneItMadeGoes) {
    testing::TestFolder files("kv-disk-");
    const int status = testing::RunInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("ramfs", files.path().c_str(), "ramfs", 0, nullptr) != 0) {
            return 77;
        }
        TestFileIn file(files.path());
        std::ofstream(file.path) << "the user's data";
        SystemDiskPlatform platform;
        int failures = platform.CreateTestFile("Q:DiskTest.Dat") ? 1 : 0;
        failures += platform.LastError().find("O_DIRECT") == std::string::npos ? 2 : 0;
        failures += testing::ReadWhole(file.path) != "the user's data" ? 4 : 0;
        fs::remove(file.path);
        failures += platform.CreateTestFile("Q:DiskTest.Dat") ? 8 : 0;
        failures += fs::exists(file.path) ? 16 : 0;
        return failures;
    });
    if (status == 77) {
        GTEST_SKIP() << "mounting ramfs needs root";
    }
    EXPECT_EQ(status, 0) << "1: opened, 2: no reason, 4: the user's file lost, 8: opened, 16: its own file left";
}

// A link named DiskTest.Dat is refused: nothing is written through it.
TEST(RefusedTestFile, ALinkOfTheNameIsNotWrittenThrough) {
    testing::TestFolder files("kv-disk-");
    TestFileIn file(files.path());
    std::ofstream(files.path() / "user.dat") << "the user's data";
    fs::create_symlink("user.dat", file.path);
    SystemDiskPlatform platform;
    EXPECT_FALSE(platform.CreateTestFile("Q:DiskTest.Dat"));
    EXPECT_EQ(testing::ReadWhole(files.path() / "user.dat"), "the user's data");
    EXPECT_TRUE(fs::is_symlink(file.path));
}

// Something of the name that is no regular file is left alone, and the
// failure names what it is (a FIFO is no file system's O_DIRECT refusal).
TEST(RefusedTestFile, SomethingOfTheNameThatIsNoFileIsLeftAloneWithItsCause) {
    testing::TestFolder files("kv-disk-");
    TestFileIn file(files.path());
    const struct {
        const char* kind;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(file.path.c_str(), 0666), 0); }, "a FIFO of that name is there"},
        {"folder", [&] { fs::create_directory(file.path); }, "a folder of that name is there"},
        {"dangling link", [&] { fs::create_symlink("nowhere", file.path); }, "a symbolic link of that name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make();
        const fs::file_type type = fs::symlink_status(file.path).type();
        SystemDiskPlatform platform;
        EXPECT_FALSE(platform.CreateTestFile("Q:DiskTest.Dat"));
        EXPECT_THAT(platform.LastError(), HasSubstr(c.reason));
        EXPECT_THAT(platform.LastError(), ::testing::Not(HasSubstr("O_DIRECT")));
        EXPECT_EQ(fs::symlink_status(file.path).type(), type);
        EXPECT_THAT(testing::FolderContents(files.path()), ElementsAre("DiskTest.Dat"));
        fs::remove(file.path);
    }
}

// korvanti-cli's handlers, in a child that the signal ends: the open test
// file is removed and the child ends with 128 + the signal; a file of that
// name that the run no longer has (deleted at the end of its pass, then made
// anew by someone else) stays.
TEST(InterruptedRun, RemovesTheOpenTestFileAndEndsWithTheSignalsStatus) {
    struct Case {
        int signal;
        int status;
    };
    for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGQUIT, 131},
                         Case{SIGUSR1, 138}, Case{SIGUSR2, 140}, Case{SIGALRM, 142}, Case{SIGPIPE, 141},
                         Case{SIGXCPU, 152}, Case{SIGXFSZ, 153}, Case{SIGVTALRM, 154}, Case{SIGPROF, 155}}) {
        SCOPED_TRACE(c.signal);
        testing::TestFolder files("kv-disk-");
        TestFileIn file(files.path());
        EXPECT_EQ(testing::RunInChild([&] {
                      RemoveTestFileOnInterrupt();
                      SystemDiskPlatform platform;
                      if (!platform.CreateTestFile("Q:DiskTest.Dat") || !fs::exists(file.path)) {
                          return 1;
                      }
                      kill(getpid(), c.signal);
                      return 2;
                  }),
                  c.status);
        EXPECT_FALSE(fs::exists(file.path));

        EXPECT_EQ(testing::RunInChild([&] {
                      RemoveTestFileOnInterrupt();
                      SystemDiskPlatform platform;
                      if (!platform.CreateTestFile("Q:DiskTest.Dat")) {
                          return 1;
                      }
                      platform.CloseTestFile();
                      platform.DeleteTestFile("Q:DiskTest.Dat");
                      std::ofstream(file.path) << "someone else's";
                      kill(getpid(), c.signal);
                      return 2;
                  }),
                  c.status);
        EXPECT_EQ(testing::ReadWhole(file.path), "someone else's");
    }
}

// A signal ignored when korvanti-cli starts (nohup, `trap '' INT`) stays
// ignored: the run goes on and its test file stays until the run removes it.
TEST(InterruptedRun, ASignalIgnoredAtTheStartStaysIgnored) {
    for (const int signal : {SIGINT, SIGHUP, SIGTERM, SIGUSR1}) {
        SCOPED_TRACE(signal);
        testing::TestFolder files("kv-disk-");
        TestFileIn file(files.path());
        EXPECT_EQ(testing::RunInChild([&] {
                      std::signal(signal, SIG_IGN);
                      RemoveTestFileOnInterrupt();
                      SystemDiskPlatform platform;
                      if (!platform.CreateTestFile("Q:DiskTest.Dat")) {
                          return 1;
                      }
                      kill(getpid(), signal);
                      return fs::exists(file.path) ? 2 : 3;
                  }),
                  2);
    }
}
#endif

}  // namespace
}  // namespace korvanti
