// The disk test's system platform on Linux: O_DIRECT files, so that the page
// cache serves no transfer, and a page-aligned transfer buffer.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "disk_platform.h"
#include "interrupt_cleanup.h"

namespace korvanti {

std::string TestFilePath(const char* name) {
    // "X:name": the drive's folder, or the current folder.
    if (name[0] != '\0' && name[1] == ':') {
        const char* folder = DriveFolder(name[0]);
        return std::string(folder ? folder : ".") + "/" + (name + 2);
    }
    return name;
}

SystemDiskPlatform::~SystemDiskPlatform() { CloseTestFile(); }

void SystemDiskPlatform::Sleep(int32_t ms) {
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

double SystemDiskPlatform::ThreadCpuMs() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) {
        return 0.0;
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void* SystemDiskPlatform::ObtainBuffer() {
    void* buffer = nullptr;
    const long page = sysconf(_SC_PAGESIZE);
    if (posix_memalign(&buffer, page > 0 ? static_cast<size_t>(page) : 4096u, disk::kBlockBytes) != 0) {
        throw std::bad_alloc();
    }
    return buffer;
}

void SystemDiskPlatform::ReleaseBuffer(void* buffer) { std::free(buffer); }

namespace {

// Why something already named like the test file is not replaced: only a
// regular file of that name is the test's to replace.
const char* NotReplacedReason(mode_t mode) {
    static const struct {
        mode_t type;
        const char* reason;
    } kReasons[] = {
        {S_IFLNK, "a symbolic link of that name is there, and is not written through"},
        {S_IFDIR, "a folder of that name is there"},
        {S_IFIFO, "a FIFO of that name is there, not a regular file"},
        {S_IFSOCK, "a socket of that name is there, not a regular file"},
        {S_IFCHR, "a device of that name is there, not a regular file"},
        {S_IFBLK, "a device of that name is there, not a regular file"},
    };
    for (const auto& entry : kReasons) {
        if ((mode & S_IFMT) == entry.type) {
            return entry.reason;
        }
    }
    return "something of that name is there, not a regular file";
}

}  // namespace

bool SystemDiskPlatform::CreateTestFile(const char* name) {
    CloseTestFile();
    path_ = TestFilePath(name);
    // The test file is always a new file of this open's own (O_EXCL), so a
    // file that has another name (a hard link) never has its bytes
    // overwritten, and a refusal may remove what the open made. A regular
    // file already there is replaced by the new one once that is open: it
    // stays as it was when the open is refused. Anything else of that name
    // is left alone.
    struct stat existing {};
    const bool replacing = lstat(path_.c_str(), &existing) == 0;
    if (replacing && !S_ISREG(existing.st_mode)) {
        Fail(NotReplacedReason(existing.st_mode));
        return false;
    }
    const std::string created =
        replacing ? path_ + "~kv" + std::to_string(static_cast<long>(getpid())) + ".tmp" : path_;
    // Readable and writable by this user alone (0600): the file is the
    // test's own, and nobody else has anything to read in it.
    int fd = open(created.c_str(), O_RDWR | O_DIRECT | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == EINVAL) {
            // The file system refuses O_DIRECT, but it may have created the
            // file before it said so: no file of this open is left behind.
            unlink(created.c_str());
            Fail(std::string(std::strerror(error)) + ", this file system refuses unbuffered (O_DIRECT) transfers");
        } else {
            Fail(std::strerror(error));
        }
        return false;
    }
    RemoveOnInterrupt(created.c_str(), fd);
    if (replacing && rename(created.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        close(fd);
        unlink(created.c_str());
        KeepOnInterrupt();
        Fail(std::strerror(error));
        return false;
    }
    file_ = fd;
    RemoveOnInterrupt(path_.c_str(), file_);
    return true;
}

int32_t SystemDiskPlatform::Moved(long long moved, int32_t bytes) {
    if (moved < 0) {
        Fail(std::strerror(errno));
        return 0;
    }
    if (moved < bytes) {
        Fail(std::to_string(moved) + " of " + std::to_string(bytes) + " bytes moved");
    }
    return static_cast<int32_t>(moved);
}

int32_t SystemDiskPlatform::Write(const void* buffer, int32_t bytes) {
    return Moved(write(static_cast<int>(file_), buffer, static_cast<size_t>(bytes)), bytes);
}

int32_t SystemDiskPlatform::Read(void* buffer, int32_t bytes) {
    return Moved(read(static_cast<int>(file_), buffer, static_cast<size_t>(bytes)), bytes);
}

void SystemDiskPlatform::Rewind() {
    if (lseek(static_cast<int>(file_), 0, SEEK_SET) < 0) {
        Fail(std::strerror(errno));
    }
}

void SystemDiskPlatform::CloseTestFile() {
    if (file_ >= 0) {
        close(static_cast<int>(file_));
        file_ = -1;
    }
}

void SystemDiskPlatform::DeleteTestFile(const char* name) {
    unlink(TestFilePath(name).c_str());
    KeepOnInterrupt();
}

}  // namespace korvanti
