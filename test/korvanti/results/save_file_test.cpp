// Saving and opening result files where the file system is not what a plain
// save expects: links, FIFOs, folders that refuse new files, the old file's
// permissions.
#include "save_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "file_commands.h"
#include "result_file.h"
#include "test_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>

#include "child_process.h"
#include "save_files_posix.h"
#endif

namespace korvanti {
namespace {

namespace fs = std::filesystem;
using testing::FolderContents;
using testing::ReadWhole;
using testing::WriteWhole;
using ::testing::ElementsAre;

// The messages a save shows.
class MessageView : public RunView {
public:
    void FullRedraw() override {}
    void RepaintNow() override {}
    void ShowError(const char* text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

class SaveFileTest : public ::testing::Test {
protected:
    testing::TestFolder files{"kv-save-"};
    const fs::path& folder = files.path();
    const std::string bytes = std::string(300, 'n') + "\r\nnew contents";
};

// A device is no file: Load refuses it, Save neither writes to it nor leaves
// a new file beside the name.
TEST_F(SaveFileTest, ADeviceIsNeitherLoadedNorSaved) {
#if defined(_WIN32)
    const char* const device = "NUL";
#else
    const char* const device = "/dev/null";
#endif
    ResultTable table{};
    MachineDescription machine{};
    EXPECT_EQ(ReadResultFile(device, table.thisComputer, machine).status, FileReadResult::kCannotOpen);
    const fs::path start = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(SaveFile(device, bytes).status, SaveResult::kCannotCreate);
    fs::current_path(start);
    EXPECT_TRUE(FolderContents(folder).empty());
}

// A file that goes on longer than any result file is not read to its end:
// Load gives "Couldn't open file!". The largest file this program writes
// (99 records, every text and every drive described, each of 63
// characters) still loads.
TEST_F(SaveFileTest, AFileLongerThanAnyResultFileIsNotRead) {
    std::string largest;
    for (int i = 0; i < kCellCount - 1; ++i) {
        const char value[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '4', '2'};
        largest += 'A';
        largest.append(value, 10);
        largest += CheckLetter(value);
    }
    largest += "\r\nx           ";
    for (int i = 0; i < kGeneralTextCount; ++i) {
        largest += "\r\n" + std::string(kTextLength, 't');
    }
    for (int drive = 0; drive < kDescribedDriveCount; ++drive) {
        largest += "\r\n" + std::string(1, static_cast<char>('C' + drive)) + std::string(kTextLength - 1, ':');
        for (int i = 0; i < 3; ++i) {
            largest += "\r\n" + std::string(kTextLength, 'd');
        }
    }
    struct Case {
        const char* name;
        std::string bytes;
        FileReadResult::Status expected;
    };
    const Case cases[] = {
        {"the largest result file", largest, FileReadResult::kRead},
        {"a MiB without a line break", std::string(1 << 20, 'a'), FileReadResult::kCannotOpen},
        {"drive blocks over and over", [] {
             std::string blocks;
             for (int i = 0; i < 100000; ++i) {
                 blocks += "\r\nC";
             }
             return blocks;
         }(),
         FileReadResult::kCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole(folder / "big.kvr", c.bytes);
        ResultTable table{};
        MachineDescription machine{};
        const FileReadResult result = ReadResultFile(files.PathOf("big.kvr").c_str(), table.thisComputer, machine);
        EXPECT_EQ(result.status, c.expected) << result.reason;
    }
#if !defined(_WIN32)
    // A file of the system that reads on for hundreds of GB: refused within
    // the child's 10 s.
    EXPECT_EQ(testing::RunInChild([] {
                  ResultTable table{};
                  MachineDescription machine{};
                  return ReadResultFile("/proc/self/pagemap", table.thisComputer, machine).status ==
                                 FileReadResult::kCannotOpen
                             ? 0
                             : 1;
              }),
              0)
        << "129 + 13: killed after reading too long";
#endif
}

#if defined(_WIN32)
// A named pipe whose server never writes: Load and Save refuse it at once
// rather than wait (the test would not end otherwise).
TEST_F(SaveFileTest, APipeIsRefusedWithoutWaiting) {
    const std::string pipe = "\\\\.\\pipe\\kv-save-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                     PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ResultTable table{};
    MachineDescription machine{};
    EXPECT_EQ(ReadResultFile(pipe.c_str(), table.thisComputer, machine).status, FileReadResult::kCannotOpen);
    EXPECT_EQ(SaveFile(pipe.c_str(), bytes).status, SaveResult::kCannotCreate);
    CloseHandle(server);
}

// A file another program holds open (as editors, viewers and virus scanners
// do): held with its writing shared, it cannot be replaced but is written in
// place; held without, it cannot be saved and stays as it was. The handle
// held here stands for the other program's.
TEST_F(SaveFileTest, AFileHeldOpenElsewhereIsWrittenInPlaceWhereItsWritingIsShared) {
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
        bool saved;
    };
    const Case cases[] = {
        {"read, sharing reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"written, sharing reading and writing", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
         true},
        {"read, sharing reading only", GENERIC_READ, FILE_SHARE_READ, false},
    };
    const std::string path = files.PathOf("held.kvr");
    const std::string old = std::string(1000, 'o');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole(path, old);
        HANDLE holder = CreateFileA(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        MessageView view;
        SaveBytes(path, bytes, view);
        EXPECT_EQ(view.errors, c.saved ? std::vector<std::string>{} : std::vector<std::string>{"Cannot save file!"});
        // What the holder reads now.
        std::string seen(2000, '\0');
        DWORD read = 0;
        SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
        if ((c.access & GENERIC_READ) != 0) {
            ASSERT_TRUE(ReadFile(holder, &seen[0], static_cast<DWORD>(seen.size()), &read, nullptr));
            seen.resize(read);
            EXPECT_EQ(seen, c.saved ? bytes : old);
        }
        CloseHandle(holder);
        EXPECT_EQ(ReadWhole(path), c.saved ? bytes : old);
        EXPECT_THAT(FolderContents(folder), ElementsAre("held.kvr"));
        DeleteFileA(path.c_str());
    }
}

// The new file keeps the old one's attributes: a hidden result file stays
// hidden.
TEST_F(SaveFileTest, TheNewFileKeepsTheOldFilesAttributes) {
    const std::string path = files.PathOf("a.kvr");
    // (A new file is marked for archiving anyway.)
    for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                                   DWORD{FILE_ATTRIBUTE_SYSTEM}}) {
        WriteWhole(path, "old");
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes));
        EXPECT_EQ(SaveFile(path.c_str(), bytes).status, SaveResult::kSaved);
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), attributes)
            << std::hex << GetFileAttributesA(path.c_str());
        EXPECT_EQ(ReadWhole(path), bytes);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));
}
#else

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST_F(SaveFileTest, TheNewFileKeepsTheOldFilesPermissions) {
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        const fs::path path = folder / "a.kvr";
        WriteWhole(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(SaveFile(path.c_str(), bytes).status, SaveResult::kSaved);
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(ReadWhole(path), bytes);
    }
    // A new file gets what the process's file mode mask leaves of 0666.
    const mode_t mask = umask(027);
    EXPECT_EQ(SaveFile(files.PathOf("new.kvr").c_str(), bytes).status, SaveResult::kSaved);
    umask(mask);
    EXPECT_EQ(ModeOf(folder / "new.kvr"), 0640u);
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr", "new.kvr"));
}

TEST_F(SaveFileTest, ALinkStaysALinkAndTheFileItPointsToIsWritten) {
    fs::create_directories(folder / "sub");
    const fs::path real = folder / "sub" / "real.kvr";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to; saved to the first
        bool targetExists;
    };
    const Case cases[] = {
        {"relative, into another folder", {{"link.kvr", "sub/real.kvr"}}, true},
        {"absolute", {{"link.kvr", real.string()}}, true},
        {"a chain of two", {{"link.kvr", "sub/link2.kvr"}, {"sub/link2.kvr", "real.kvr"}}, true},
        {"to a file not there yet", {{"link.kvr", "sub/real.kvr"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(real);
        if (c.targetExists) {
            WriteWhole(real, "old bytes");
            ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        }
        for (const auto& [name, pointsTo] : c.links) {
            fs::remove(folder / name);
            fs::create_symlink(pointsTo, folder / name);
        }
        EXPECT_EQ(SaveFile((folder / c.links[0].first).c_str(), bytes).status, SaveResult::kSaved);
        for (const auto& [name, pointsTo] : c.links) {
            ASSERT_TRUE(fs::is_symlink(folder / name)) << name;
            EXPECT_EQ(fs::read_symlink(folder / name), pointsTo);
        }
        EXPECT_EQ(ReadWhole(real), bytes);
        if (c.targetExists) {
            EXPECT_EQ(ModeOf(real), 0640u) << "the target keeps its permissions";
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().rfind("~kv", 0), std::string::npos) << entry.path();
        }
        for (const auto& link : c.links) {
            fs::remove(folder / link.first);
        }
    }
}

TEST_F(SaveFileTest, ALoopOfLinksCannotBeSaved) {
    fs::create_symlink("b.kvr", folder / "a.kvr");
    fs::create_symlink("a.kvr", folder / "b.kvr");
    const SaveResult result = SaveFile(files.PathOf("a.kvr").c_str(), bytes);
    EXPECT_EQ(result.status, SaveResult::kCannotCreate);
    EXPECT_EQ(result.reason, std::strerror(ELOOP));
    EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr", "b.kvr"));
}

// Load, Compare and Save on a FIFO that nobody else has open: each is refused
// at once. Run in a child that is killed after 5 s, should one block.
TEST_F(SaveFileTest, AFifoIsRefusedWithoutWaiting) {
    const fs::path fifo = folder / "pipe.kvr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    fs::create_symlink("pipe.kvr", folder / "link.kvr");
    const int status = testing::RunInChild(
        [&] {
            int failures = 0;
            for (const char* name : {"pipe.kvr", "link.kvr"}) {
                const std::string path = files.PathOf(name);
                ResultTable table{};
                MachineDescription machine{};
                failures += ReadResultFile(path.c_str(), table.thisComputer, machine).status !=
                            FileReadResult::kCannotOpen;
                failures += SaveFile(path.c_str(), bytes).status != SaveResult::kCannotCreate;
            }
            return failures;
        },
        5);
    EXPECT_EQ(status, 0) << "129 + 13: killed after blocking";
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_THAT(FolderContents(folder), ElementsAre("link.kvr", "pipe.kvr"));
}

// Saves `bytes` to `path` through SaveBytes in a child, as root or as
// "nobody"; true when it showed exactly `expected`.
bool SavesShowing(const fs::path& path, const std::string& bytes, bool asNobody,
                  const std::vector<std::string>& expected) {
    return testing::RunInChild([&] {
               if (asNobody && !testing::DropRootRights()) {
                   return 2;
               }
               MessageView view;
               SaveBytes(path.string(), bytes, view);
               for (const std::string& error : view.errors) {
                   std::fprintf(stderr, "shown: %s\n", error.c_str());
               }
               return view.errors == expected ? 0 : 1;
           }) == 0;
}

// A link in a sticky folder that everyone may write (such as /tmp) is
// followed only when it belongs to the folder's owner or to the user saving,
// as the kernel's own rule for shared folders has it: anyone may put a link
// there to have someone else's file overwritten. A link that is not followed
// gives "Cannot save file!", and nothing is written, created or replaced.
// The rule holds for a link that is the file's name (shared/result.kvr ->
// victim/secret.conf) and for one that is a folder on its path
// (shared/d/secret.conf, shared/d -> victim) alike, whether or not the
// kernel applies it too (fs.protected_symlinks).
TEST_F(SaveFileTest, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs links of other users: run as root";
    }
    constexpr uid_t kRoot = 0, kNobody = 65534, kStranger = 4321;
    chmod(folder.c_str(), 0755);
    const fs::path victims = folder / "victim";
    fs::create_directories(victims);
    chmod(victims.c_str(), 0777);
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t linkOwner;
        bool asNobody;
        bool targetExists;
        bool followed;
    };
    const Case cases[] = {
        {"nobody's link, root saves", 01777, kNobody, false, true, false},
        {"a stranger's link, nobody saves", 01777, kStranger, true, true, false},
        {"nobody's dangling link, root saves", 01777, kNobody, false, false, false},
        {"root's own link (and the folder's)", 01777, kRoot, false, true, true},
        {"nobody's own link", 01777, kNobody, true, true, true},
        {"nobody's own dangling link", 01777, kNobody, true, false, true},
        {"the folder owner's link, nobody saves", 01777, kRoot, true, true, true},
        {"nobody's link in a folder that is not sticky", 0777, kNobody, false, true, true},
        {"a stranger's link in a sticky folder only root may write", 01755, kStranger, false, true, true},
    };
    for (const bool folderLink : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (folderLink ? ", a folder's link" : ", the file's link"));
            const fs::path shared = folder / "shared";
            fs::remove_all(shared);
            fs::create_directories(shared);
            ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
            const fs::path target = victims / "secret.conf";
            fs::remove(target);
            if (c.targetExists) {
                WriteWhole(target, "secret");
                ASSERT_EQ(chmod(target.c_str(), 0666), 0);
            }
            const fs::path link = shared / (folderLink ? "d" : "result.kvr");
            fs::create_symlink(folderLink ? victims : target, link);
            ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
            const fs::path saved = folderLink ? link / "secret.conf" : link;
            const std::vector<std::string> shown =
                c.followed ? std::vector<std::string>{} : std::vector<std::string>{"Cannot save file!"};
            EXPECT_TRUE(SavesShowing(saved, bytes, c.asNobody, shown));
            if (c.followed) {
                EXPECT_EQ(ReadWhole(target), bytes);
            } else if (c.targetExists) {
                EXPECT_EQ(ReadWhole(target), "secret");
            } else {
                EXPECT_FALSE(fs::exists(target));
            }
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_THAT(FolderContents(shared), ElementsAre(link.filename().string()));
            EXPECT_THAT(FolderContents(victims), c.targetExists || c.followed
                                                     ? std::vector<std::string>{"secret.conf"}
                                                     : std::vector<std::string>{});
        }
    }
}

#if defined(__linux__)
// A file of the kernel's own file systems is refused as one, before anything
// is written or made: /proc/self/comm, which the process may write, keeps
// its name. (In a child, whose name is its own.)
TEST_F(SaveFileTest, AKernelFileIsNotWritten) {
    EXPECT_EQ(testing::RunInChild([&] {
                  const std::string before = ReadWhole("/proc/self/comm");
                  const SaveResult result = SaveFile("/proc/self/comm", "a name of the save's\n");
                  if (ReadWhole("/proc/self/comm") != before) {
                      return 1;
                  }
                  return result.status == SaveResult::kCannotCreate && result.reason == "a kernel file (/proc)" ? 0 : 2;
              }),
              0);
}
#endif

// The system's file layer, where a folder on the save's path is swapped for
// a link to another folder once the path has been walked, as whoever may
// write the folder above it could do meanwhile.
class FolderSwappedForALink : public SaveFiles {
public:
    FolderSwappedForALink(fs::path swapped, fs::path elsewhere)
        : swapped_(std::move(swapped)), elsewhere_(std::move(elsewhere)), previous_(SetSaveFiles(this)) {}
    ~FolderSwappedForALink() override { SetSaveFiles(previous_); }
    FolderSwappedForALink(const FolderSwappedForALink&) = delete;
    FolderSwappedForALink& operator=(const FolderSwappedForALink&) = delete;

    int CreateNewFile(const std::string& folder, std::string& name) override {
        fs::rename(swapped_, swapped_.string() + ".walked");
        fs::create_directory_symlink(elsewhere_, swapped_);
        return SystemSaveFiles().CreateNewFile(folder, name);
    }
    int WriteNewFile(int fd, const std::string& bytes) override { return SystemSaveFiles().WriteNewFile(fd, bytes); }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        return SystemSaveFiles().SetAttribute(fd, name, value);
    }

private:
    fs::path swapped_;
    fs::path elsewhere_;
    SaveFiles* previous_;
};

// The save reaches the file's folder through the folder it walked to, held
// open: a folder on the path swapped for a link after it was looked at
// leads the save nowhere else.
TEST_F(SaveFileTest, AFolderSwappedForALinkAfterTheWalkLeadsNowhereElse) {
    const fs::path walked = folder / "d";
    const fs::path victims = folder / "victim";
    fs::create_directories(walked);
    fs::create_directories(victims);
    WriteWhole(walked / "secret.conf", "old");
    WriteWhole(victims / "secret.conf", "secret");
    {
        FolderSwappedForALink swapped(walked, victims);
        const SaveResult result = SaveFile((walked / "secret.conf").c_str(), bytes);
        EXPECT_EQ(result.status, SaveResult::kSaved) << result.reason;
    }
    EXPECT_TRUE(fs::is_symlink(walked));
    EXPECT_EQ(ReadWhole(victims / "secret.conf"), "secret");
    EXPECT_THAT(FolderContents(victims), ElementsAre("secret.conf"));
    EXPECT_EQ(ReadWhole(folder / "d.walked" / "secret.conf"), bytes);
    EXPECT_THAT(FolderContents(folder / "d.walked"), ElementsAre("secret.conf"));
}

// A save keeps the file's owner and group: the new file gets them where the
// user saving may give them, and the old file is written in place (the same
// file, so the same owner) where not. The set-user-ID and set-group-ID bits
// never stay on a file of another owner.
TEST_F(SaveFileTest, TheFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs files of other users: run as root";
    }
    constexpr uid_t kRoot = 0, kNobody = 65534;
    constexpr gid_t kUsers = 100;
    chmod(folder.c_str(), 0777);
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool asNobody;
        bool inPlace;
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"another user's file, root saves", kNobody, kUsers, 0664, false, false, 0664},
        {"another user's set-ID file, root saves", kNobody, kNobody, 06755, false, false, 06755},
        {"root's file, nobody saves", kRoot, kRoot, 0666, true, true, 0666},
        {"root's set-ID file, nobody saves", kRoot, kRoot, 06777, true, true, 0777},
        {"nobody's file of root's group, nobody saves", kNobody, kRoot, 0666, true, true, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "owned.kvr";
        fs::remove(path);
        WriteWhole(path, "old");
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        EXPECT_TRUE(SavesShowing(path, bytes, c.asNobody, {}));
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << "written in place";
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.modeAfter) << std::oct << (after.st_mode & 07777);
        EXPECT_EQ(ReadWhole(path), bytes);
        EXPECT_THAT(FolderContents(folder), ElementsAre("owned.kvr"));
    }
}

// What a save that stopped before the old file was touched shows.
std::string UnchangedMessage(const fs::path& path, int error) {
    return "Could not save \"" + path.string() + "\": " + std::strerror(error) +
           "\nA file of that name that was there before is unchanged.";
}

// The extended attribute that holds a file's access ACL, and the one that
// holds a folder's default ACL.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The value of the extended attribute `name` of `fd`; "" where it has none.
std::string AttributeOf(int fd, const char* name) {
    char value[256];
    const ssize_t size = fgetxattr(fd, name, value, sizeof value);
    return size > 0 ? std::string(value, static_cast<size_t>(size)) : std::string();
}

std::string AttributeOf(const fs::path& path, const char* name) {
    const int fd = open(path.c_str(), O_RDONLY);
    const std::string value = AttributeOf(fd, name);
    close(fd);
    return value;
}

// An ACL as the kernel keeps it in an extended attribute: a version, then
// entries of tag, permissions and id (the tags' ids unused but for named
// users and groups), sorted by tag.
struct AclEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFFu;

std::string AclValue(const std::vector<AclEntry>& entries) {
    std::string value;
    const auto put = [&value](uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            value += static_cast<char>((number >> (8 * i)) & 0xFF);
        }
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return value;
}

// The system's file layer, in whose place a save's new file cannot be made:
// creating it fails with `error`.
class CreationFails : public SaveFiles {
public:
    explicit CreationFails(int error) : error_(error), previous_(SetSaveFiles(this)) {}
    ~CreationFails() override { SetSaveFiles(previous_); }
    CreationFails(const CreationFails&) = delete;
    CreationFails& operator=(const CreationFails&) = delete;

    int CreateNewFile(const std::string&, std::string&) override {
        errno = error_;
        return -1;
    }
    int WriteNewFile(int fd, const std::string& bytes) override { return SystemSaveFiles().WriteNewFile(fd, bytes); }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        return SystemSaveFiles().SetAttribute(fd, name, value);
    }

private:
    int error_;
    SaveFiles* previous_;
};

// The system's file layer, watched: what each new file was like when it was
// made, and when its first bytes were about to be written.
class WatchedFiles : public SaveFiles {
public:
    struct Seen {
        std::string name;
        struct stat made {};
        struct stat beforeWriting {};
        std::string aclBeforeWriting;  // its access ACL then, "" for none
        struct stat folder {};         // the folder it was made in
    };
    WatchedFiles() : previous_(SetSaveFiles(this)) {}
    ~WatchedFiles() override { SetSaveFiles(previous_); }
    WatchedFiles(const WatchedFiles&) = delete;
    WatchedFiles& operator=(const WatchedFiles&) = delete;

    int CreateNewFile(const std::string& folder, std::string& name) override {
        const int fd = SystemSaveFiles().CreateNewFile(folder, name);
        if (fd >= 0) {
            seen.push_back({name, {}, {}, {}, {}});
            fstat(fd, &seen.back().made);
            stat(folder.empty() ? "." : folder.c_str(), &seen.back().folder);
        }
        return fd;
    }
    int WriteNewFile(int fd, const std::string& bytes) override {
        fstat(fd, &seen.back().beforeWriting);
        seen.back().aclBeforeWriting = AttributeOf(fd, kAccessAcl);
        return SystemSaveFiles().WriteNewFile(fd, bytes);
    }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        return SystemSaveFiles().SetAttribute(fd, name, value);
    }

    std::vector<Seen> seen;

private:
    SaveFiles* previous_;
};

// The system's file layer, where a signal comes while the new file is being
// written.
class SignalWhileWriting : public SaveFiles {
public:
    explicit SignalWhileWriting(int signal) : signal_(signal), previous_(SetSaveFiles(this)) {}
    ~SignalWhileWriting() override { SetSaveFiles(previous_); }
    SignalWhileWriting(const SignalWhileWriting&) = delete;
    SignalWhileWriting& operator=(const SignalWhileWriting&) = delete;

    int CreateNewFile(const std::string& folder, std::string& name) override {
        return SystemSaveFiles().CreateNewFile(folder, name);
    }
    int WriteNewFile(int fd, const std::string& bytes) override {
        kill(getpid(), signal_);
        return SystemSaveFiles().WriteNewFile(fd, bytes);
    }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        return SystemSaveFiles().SetAttribute(fd, name, value);
    }

private:
    int signal_;
    SaveFiles* previous_;
};

// A signal that ends the program during a save ends it only once the new
// file has taken the old one's place: no ~kv*.tmp is left beside it.
TEST_F(SaveFileTest, ASignalDuringASaveLeavesNoNewFileBehind) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(signal);
        const fs::path file = folder / "saved.kvr";
        WriteWhole(file, "old contents");
        EXPECT_EQ(testing::RunInChild([&] {
                      std::signal(signal, SIG_DFL);
                      const struct rlimit noCore {0, 0};  // SIGQUIT and SIGXFSZ would leave one
                      setrlimit(RLIMIT_CORE, &noCore);
                      SignalWhileWriting signalled(signal);
                      SaveFile(file.string().c_str(), bytes);
                      return 0;
                  }),
                  128 + signal);
        EXPECT_THAT(FolderContents(folder), ElementsAre("saved.kvr"));
        EXPECT_EQ(ReadWhole(file), bytes);
    }
}

// The system's file layer, where a signal comes while the folder refuses the
// new file for a reason of permission: the old file is then written in place.
class SignalThenRefusal : public SaveFiles {
public:
    explicit SignalThenRefusal(int signal) : signal_(signal), previous_(SetSaveFiles(this)) {}
    ~SignalThenRefusal() override { SetSaveFiles(previous_); }
    SignalThenRefusal(const SignalThenRefusal&) = delete;
    SignalThenRefusal& operator=(const SignalThenRefusal&) = delete;

    int CreateNewFile(const std::string&, std::string&) override {
        kill(getpid(), signal_);
        errno = EACCES;
        return -1;
    }
    int WriteNewFile(int fd, const std::string& bytes) override { return SystemSaveFiles().WriteNewFile(fd, bytes); }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        return SystemSaveFiles().SetAttribute(fd, name, value);
    }

private:
    int signal_;
    SaveFiles* previous_;
};

// A signal that ends the program during a save written in place ends it only
// once the old file holds the whole of the new contents, never part of them
// over the rest of the old ones.
TEST_F(SaveFileTest, ASignalDuringASaveInPlaceEndsItOnlyOnceTheFileIsWhole) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const fs::path file = folder / "saved.kvr";
        WriteWhole(file, std::string(1000, 'o'));
        EXPECT_EQ(testing::RunInChild([&] {
                      std::signal(signal, SIG_DFL);
                      SignalThenRefusal signalled(signal);
                      SaveFile(file.string().c_str(), bytes);
                      return 0;
                  }),
                  128 + signal);
        EXPECT_THAT(FolderContents(folder), ElementsAre("saved.kvr"));
        EXPECT_EQ(ReadWhole(file), bytes);
    }
}

// The new file is private from its first byte: made 0600 whatever the file
// mode mask allows, under a name that is new each time and tells nothing of
// the process, and given the old file's permissions (or, for a file made
// anew, those the mask leaves of 0666) while it is still empty.
TEST_F(SaveFileTest, TheNewFileIsPrivateUntilItHasItsFinalPermissions) {
    const struct {
        const char* name;
        mode_t mask;
        mode_t oldMode;  // 0: no old file
        mode_t finalMode;
    } cases[] = {
        {"a private file, no mask", 0, 0600, 0600},
        {"a file the group may read", 0, 0640, 0640},
        {"a file everyone may read, mask 077", 077, 0644, 0644},
        {"a file made anew, no mask", 0, 0, 0666},
        {"a file made anew, mask 027", 027, 0, 0640},
    };
    const fs::path path = folder / "a.kvr";
    std::vector<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (c.oldMode != 0) {
            WriteWhole(path, "old");
            ASSERT_EQ(chmod(path.c_str(), c.oldMode), 0);
        }
        WatchedFiles watched;
        const mode_t mask = umask(c.mask);
        const SaveResult result = SaveFile(path.c_str(), bytes);
        umask(mask);
        ASSERT_EQ(result.status, SaveResult::kSaved) << result.reason;
        ASSERT_EQ(watched.seen.size(), 1u);
        const WatchedFiles::Seen& seen = watched.seen[0];
        EXPECT_EQ(seen.made.st_mode & 07777, 0600u) << std::oct << (seen.made.st_mode & 07777);
        EXPECT_EQ(seen.beforeWriting.st_mode & 07777, c.finalMode) << std::oct << (seen.beforeWriting.st_mode & 07777);
        EXPECT_EQ(seen.beforeWriting.st_size, 0);
        EXPECT_EQ(ModeOf(path), c.finalMode);
        EXPECT_EQ(ReadWhole(path), bytes);
        struct stat fileFolder {};
        ASSERT_EQ(stat(folder.c_str(), &fileFolder), 0);
        EXPECT_TRUE(seen.folder.st_dev == fileFolder.st_dev && seen.folder.st_ino == fileFolder.st_ino)
            << seen.name << " is not made in the file's folder";
        names.push_back(fs::path(seen.name).filename().string());
        EXPECT_THAT(names.back(), ::testing::MatchesRegex("~kv[a-z0-9]{12}\\.tmp"));
        EXPECT_THAT(names.back(), ::testing::Not(::testing::HasSubstr(std::to_string(getpid()))));
        EXPECT_THAT(FolderContents(folder), ElementsAre("a.kvr"));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "a name came again";
}

// A file with an ACL that lets one more user write it, and a note of its
// own: the new file has both before its first byte, and the group keeps
// only reading (without the ACL, the mode's group bits, which are the ACL's
// mask, would give the group writing too).
TEST_F(SaveFileTest, TheNewFileKeepsTheOldFilesAclAndExtendedAttributes) {
    const fs::path path = folder / "shared.kvr";
    WriteWhole(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string acl = AclValue({{kUserObj, 6, kNoId},
                                      {kUser, 6, 4321},
                                      {kGroupObj, 4, kNoId},
                                      {kMask, 6, kNoId},
                                      {kOther, 0, kNoId}});
    if (setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0) != 0 ||
        setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACLs or user attributes: " << std::strerror(errno);
    }
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    WatchedFiles watched;
    ASSERT_EQ(SaveFile(path.c_str(), bytes).status, SaveResult::kSaved);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the new file took the old one's place";
    EXPECT_EQ(AttributeOf(path, kAccessAcl), acl);
    EXPECT_EQ(AttributeOf(path, "user.note"), "kept");
    EXPECT_EQ(after.st_mode & 07777, 0660u) << std::oct << (after.st_mode & 07777);
    ASSERT_EQ(watched.seen.size(), 1u);
    EXPECT_EQ(watched.seen[0].aclBeforeWriting, acl);
    EXPECT_EQ(ReadWhole(path), bytes);
    EXPECT_THAT(FolderContents(folder), ElementsAre("shared.kvr"));
}

// A folder whose default ACL lets another user write every new file, and an
// old file there that is older than that ACL and has none: the saved file
// has none either, so that nobody gains a permission on it.
TEST_F(SaveFileTest, TheNewFileTakesNoAclFromItsFolderThatTheOldFileLacked) {
    const fs::path sub = folder / "sub";
    fs::create_directories(sub);
    const fs::path path = sub / "private.kvr";
    WriteWhole(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string inherited = AclValue({{kUserObj, 7, kNoId},
                                            {kUser, 6, 4321},
                                            {kGroupObj, 5, kNoId},
                                            {kMask, 7, kNoId},
                                            {kOther, 0, kNoId}});
    if (setxattr(sub.c_str(), kDefaultAcl, inherited.data(), inherited.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
    }
    ASSERT_EQ(SaveFile(path.c_str(), bytes).status, SaveResult::kSaved);
    EXPECT_EQ(AttributeOf(path, kAccessAcl), "");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(ReadWhole(path), bytes);
}

// A file made anew in a folder with a default ACL gets the permissions that
// ACL gives, as any file made there does, whatever the file mode mask: a
// folder whose ACL keeps others out keeps them out of it too.
TEST_F(SaveFileTest, ANewFileInAFolderWithADefaultAclHasThePermissionsItGives) {
    const fs::path sub = folder / "shared";
    fs::create_directories(sub);
    const std::string inherited = AclValue({{kUserObj, 7, kNoId},
                                            {kUser, 7, 4321},
                                            {kGroupObj, 5, kNoId},
                                            {kMask, 7, kNoId},
                                            {kOther, 0, kNoId}});
    if (setxattr(sub.c_str(), kDefaultAcl, inherited.data(), inherited.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
    }
    const fs::path path = sub / "new.kvr";
    const mode_t mask = umask(022);
    const SaveResult result = SaveFile(path.c_str(), bytes);
    umask(mask);
    ASSERT_EQ(result.status, SaveResult::kSaved);
    EXPECT_EQ(ModeOf(path), 0660u) << std::oct << ModeOf(path);
    EXPECT_EQ(AttributeOf(path, kAccessAcl), AclValue({{kUserObj, 6, kNoId},
                                                       {kUser, 7, 4321},
                                                       {kGroupObj, 5, kNoId},
                                                       {kMask, 6, kNoId},
                                                       {kOther, 0, kNoId}}));
    EXPECT_EQ(ReadWhole(path), bytes);
}

// The system's file layer, in whose place the attribute `name` cannot be
// set on a save's new file: setting it fails with `error`.
class AttributeRefused : public SaveFiles {
public:
    AttributeRefused(const char* name, int error) : name_(name), error_(error), previous_(SetSaveFiles(this)) {}
    ~AttributeRefused() override { SetSaveFiles(previous_); }
    AttributeRefused(const AttributeRefused&) = delete;
    AttributeRefused& operator=(const AttributeRefused&) = delete;

    int CreateNewFile(const std::string& folder, std::string& name) override {
        return SystemSaveFiles().CreateNewFile(folder, name);
    }
    int WriteNewFile(int fd, const std::string& bytes) override { return SystemSaveFiles().WriteNewFile(fd, bytes); }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        if (name == name_) {
            errno = error_;
            return -1;
        }
        return SystemSaveFiles().SetAttribute(fd, name, value);
    }

private:
    std::string name_;
    int error_;
    SaveFiles* previous_;
};

// An attribute that this user may not give the new file (a security label,
// a trusted one) or that the file system refuses: the old file is written in
// place, where every attribute stays. Other failures stop the save, with the
// old file as it was.
TEST_F(SaveFileTest, AnAttributeThatCannotBeCopiedHasTheOldFileWrittenInPlace) {
    const struct {
        int error;
        bool inPlace;
    } cases[] = {{EPERM, true}, {EACCES, true}, {ENOTSUP, true}, {ENOSPC, false}, {EIO, false}};
    const fs::path path = folder / "noted.kvr";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        WriteWhole(path, "old");
        if (setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0) {
            GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
        }
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        AttributeRefused refused("user.note", c.error);
        MessageView view;
        SaveBytes(path.string(), bytes, view);
        EXPECT_EQ(view.errors, c.inPlace ? std::vector<std::string>{}
                                         : std::vector<std::string>{UnchangedMessage(path, c.error)});
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ReadWhole(path), c.inPlace ? bytes : "old");
        EXPECT_EQ(AttributeOf(path, "user.note"), "kept");
        EXPECT_THAT(FolderContents(folder), ElementsAre("noted.kvr"));
        fs::remove(path);
    }
}

// As root, saving another user's file: the new file has that user, group
// and ACL before its first byte.
TEST_F(SaveFileTest, TheNewFileHasTheOldOwnerGroupAndAclBeforeItsFirstByte) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a file of another user: run as root";
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kUsers = 100;
    const fs::path path = folder / "theirs.kvr";
    WriteWhole(path, "old");
    ASSERT_EQ(chown(path.c_str(), kNobody, kUsers), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string acl = AclValue({{kUserObj, 6, kNoId},
                                      {kUser, 4, 4321},
                                      {kGroupObj, 4, kNoId},
                                      {kMask, 4, kNoId},
                                      {kOther, 0, kNoId}});
    const bool aclKept = setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0) == 0;
    WatchedFiles watched;
    ASSERT_EQ(SaveFile(path.c_str(), bytes).status, SaveResult::kSaved);
    ASSERT_EQ(watched.seen.size(), 1u);
    const struct stat& before = watched.seen[0].beforeWriting;
    EXPECT_EQ(before.st_uid, kNobody);
    EXPECT_EQ(before.st_gid, kUsers);
    EXPECT_EQ(before.st_mode & 07777, 0640u);
    EXPECT_EQ(before.st_size, 0);
    EXPECT_EQ(ReadWhole(path), bytes);
    if (aclKept) {
        EXPECT_EQ(watched.seen[0].aclBeforeWriting, acl);
        EXPECT_EQ(AttributeOf(path, kAccessAcl), acl);
    }
}

// Only a folder that refuses the new file for a reason of permission has the
// old file written in place. Any other reason (no space, no free inodes, a
// quota, no descriptors left, a failing device) stops the save with the
// system's reason, and the old file keeps its bytes: writing it in place
// would likely fail part-way and leave it incomplete. Without an old file
// there is nothing to write in place.
TEST_F(SaveFileTest, OnlyAPermissionRefusalOfTheNewFileHasTheOldOneWrittenInPlace) {
    const struct {
        int error;
        bool inPlace;
    } cases[] = {
        {EACCES, true}, {EPERM, true},   {EROFS, true},  {EBUSY, true},   {ENOSPC, false},
        {EDQUOT, false}, {EMFILE, false}, {ENFILE, false}, {EIO, false}, {ENAMETOOLONG, false},
    };
    const fs::path path = folder / "old.kvr";
    const std::string old(1000, 'o');
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        CreationFails failing(c.error);
        WriteWhole(path, old);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        MessageView view;
        SaveBytes(path.string(), bytes, view);
        EXPECT_EQ(view.errors, c.inPlace ? std::vector<std::string>{}
                                         : std::vector<std::string>{UnchangedMessage(path, c.error)});
        EXPECT_EQ(ReadWhole(path), c.inPlace ? bytes : old);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_THAT(FolderContents(folder), ElementsAre("old.kvr"));

        fs::remove(path);
        MessageView nothingThere;
        SaveBytes(path.string(), bytes, nothingThere);
        EXPECT_EQ(nothingThere.errors, std::vector<std::string>{"Cannot save file!"});
        EXPECT_TRUE(FolderContents(folder).empty());
    }
}

// A file system without a free inode (tmpfs with nr_inodes, mounted in a
// mount namespace of a child's own) and without free space: a save over a
// file there stops with the system's reason, and the file keeps its bytes.
TEST_F(SaveFileTest, NoFreeInodeStopsTheSaveWithTheOldFileAsItWas) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting tmpfs needs root";
    }
    const fs::path mounted = folder / "t";
    fs::create_directories(mounted);
    const fs::path path = mounted / "report.html";
    const std::string old(216, 'o');
    const std::string longer(300000, 'n');
    const int status = testing::RunInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("t", mounted.c_str(), "tmpfs", 0, "size=64k,nr_inodes=3") != 0) {
            return 77;
        }
        WriteWhole(path, old);
        // Every inode taken, then every byte.
        const fs::path filler = mounted / "filler";
        int fd = -1;
        for (int i = 0; fd < 0 && i < 10; ++i) {
            fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        }
        if (fd < 0) {
            return 3;
        }
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        if (open((mounted / "one more").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600) >= 0 || errno != ENOSPC) {
            return 4;
        }
        MessageView view;
        SaveBytes(path.string(), longer, view);
        for (const std::string& error : view.errors) {
            std::fprintf(stderr, "shown: %s\n", error.c_str());
        }
        const bool kept = view.errors == std::vector<std::string>{UnchangedMessage(path, ENOSPC)} &&
                          ReadWhole(path) == old && FolderContents(mounted).size() == 2;
        umount(mounted.c_str());
        return kept ? 0 : 1;
    });
    if (status == 77) {
        GTEST_SKIP() << "tmpfs could not be mounted (needs root and a mount namespace of its own)";
    }
    EXPECT_EQ(status, 0) << "1: not the expected message, or the file changed; 3, 4: the file system not full";
}

// A file bound onto a name of its own (a bind mount, as containers get
// single files) cannot be replaced: it is written in place, and the file
// bound there gets the bytes. In a mount namespace of a child's own.
TEST_F(SaveFileTest, ABindMountedFileIsWrittenInPlace) {
    const fs::path source = folder / "source.kvr";
    const fs::path mounted = folder / "bm" / "mounted.kvr";
    WriteWhole(source, "old bytes");
    fs::create_directories(mounted.parent_path());
    WriteWhole(mounted, "");
    const int status = testing::RunInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 77;
        }
        const SaveResult result = SaveFile(mounted.c_str(), bytes);
        if (result.status != SaveResult::kSaved) {
            std::fprintf(stderr, "not saved: %s\n", result.reason.c_str());
            return 1;
        }
        const bool complete = ReadWhole(mounted) == bytes && FolderContents(mounted.parent_path()).size() == 1;
        umount(mounted.c_str());
        return complete ? 0 : 2;
    });
    if (status == 77) {
        GTEST_SKIP() << "bind mounts need root";
    }
    EXPECT_EQ(status, 0) << "1: not saved, 2: the file incomplete or a new file left";
    EXPECT_EQ(ReadWhole(source), bytes);
    EXPECT_EQ(ReadWhole(mounted), "");
}

// A folder where no new file can be made, holding a file this user may
// write: the file is written in place. The save runs in a child without
// root's rights (as "nobody" when the tests run as root, since root makes
// files in any folder), and checks the messages there.
class FolderRefusingNewFiles : public SaveFileTest {
protected:
    // A folder `name` of `folderMode` holding "old.kvr" with `fileMode` and
    // old contents; both owned by root when the tests run as root, but the
    // file by nobody when `saversFile`.
    fs::path Prepare(const char* name, mode_t folderMode, mode_t fileMode, bool saversFile) {
        chmod(folder.c_str(), 0755);
        const fs::path sub = folder / name;
        fs::create_directories(sub);
        const fs::path path = sub / "old.kvr";
        WriteWhole(path, old);
        chmod(path.c_str(), fileMode);
        if (geteuid() == 0 && saversFile) {
            EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        chmod(sub.c_str(), folderMode);
        return path;
    }
    // Saves through SaveBytes as a user without root's rights, with files
    // limited to `fileSizeLimit` bytes; true when it showed exactly
    // `expected` (the messages shown go to stderr otherwise).
    bool SavesAsAnotherUserShowing(const fs::path& path, const std::vector<std::string>& expected,
                                   rlim_t fileSizeLimit = RLIM_INFINITY) {
        const int status = testing::RunInChild([&] {
            if (!testing::DropRootRights()) {
                std::fprintf(stderr, "could not give up root's rights\n");
                return 2;
            }
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            MessageView view;
            SaveBytes(path.string(), bytes, view);
            for (const std::string& error : view.errors) {
                std::fprintf(stderr, "shown: %s\n", error.c_str());
            }
            return view.errors == expected ? 0 : 1;
        });
        return status == 0;
    }
    void TearDown() override {
        for (const auto& entry : fs::directory_iterator(folder)) {
            chmod(entry.path().c_str(), 0755);
        }
    }

    const std::string old = std::string(1000, 'o');
};

TEST_F(FolderRefusingNewFiles, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    const fs::path path = Prepare("read-only", 0555, 0644, true);
    EXPECT_TRUE(SavesAsAnotherUserShowing(path, {}));
    EXPECT_EQ(ReadWhole(path), bytes);
    EXPECT_EQ(ModeOf(path), 0644u);
    EXPECT_THAT(FolderContents(path.parent_path()), ElementsAre("old.kvr"));
}

TEST_F(FolderRefusingNewFiles, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a file of another user: run as root";
    }
    const fs::path path = Prepare("sticky", 01777, 0666, false);
    EXPECT_TRUE(SavesAsAnotherUserShowing(path, {}));
    EXPECT_EQ(ReadWhole(path), bytes);
    EXPECT_THAT(FolderContents(path.parent_path()), ElementsAre("old.kvr"));
}

TEST_F(FolderRefusingNewFiles, AWriteFailingPartWayInPlaceSaysTheFileMayBeIncomplete) {
    const fs::path path = Prepare("read-only", 0555, 0644, true);
    EXPECT_TRUE(SavesAsAnotherUserShowing(
        path,
        {"Could not save \"" + path.string() + "\": " + std::strerror(EFBIG) +
         "\nThe file was being written in place and may now be incomplete."},
        100));
    EXPECT_EQ(ReadWhole(path), bytes.substr(0, 100) + old.substr(100));
}

TEST_F(FolderRefusingNewFiles, AReadOnlyFileThereCannotBeSavedAndStaysAsItWas) {
    const fs::path path = Prepare("read-only", 0555, 0444, true);
    EXPECT_TRUE(SavesAsAnotherUserShowing(path, {"Cannot save file!"}));
    EXPECT_EQ(ReadWhole(path), old);
}

#endif

}  // namespace
}  // namespace korvanti
