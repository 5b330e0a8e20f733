// The package's file layer on POSIX systems, for the host tools and the native
// tests.
#include "platform_package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace torvinst {

namespace {

std::string hostPath(const char* path) {
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

int fd(FileHandle file) { return static_cast<int>(file.value); }

bool setLock(FileHandle file, short type, uint32_t offset, uint32_t size) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(size);
    return fcntl(fd(file), F_SETLK, &lock) == 0;
}

}  // namespace

FileHandle PlatformPackageFiles::openForReading(const char* name) {
    FileHandle file;
    file.value = ::open(hostPath(name).c_str(), O_RDONLY | O_CLOEXEC);
    return file;
}

FileHandle PlatformPackageFiles::createNew(const char* name) {
    // O_CREAT with O_EXCL never follows a link: any entry of that name fails it.
    FileHandle file;
    file.value = ::open(hostPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return file;
}

FileHandle PlatformPackageFiles::createForWriting(const char* name) {
    FileHandle created = createNew(name);
    if (created.valid() || errno != EEXIST) return created;

    const std::string path = hostPath(name);
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0) return FileHandle{};
    struct stat target;
    const bool leadsToFolder = S_ISLNK(entry.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    if ((S_ISLNK(entry.st_mode) && !leadsToFolder) || (S_ISREG(entry.st_mode) && entry.st_nlink > 1)) {
        // The name goes and a new file takes its place: the link's target, or
        // the file behind the other names, is not touched. Should the name be
        // taken again in between, the exclusive creation fails.
        if (::unlink(path.c_str()) != 0) return FileHandle{};
        return createNew(name);
    }
    if (!S_ISREG(entry.st_mode)) return FileHandle{};

    // A plain file with this name alone is emptied. O_NOFOLLOW and the checks
    // on the open file keep it so should the name change in between;
    // O_NONBLOCK keeps a FIFO put there from blocking the open.
    FileHandle file;
    const int f = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return file;
    struct stat st;
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_ino != entry.st_ino ||
        st.st_dev != entry.st_dev || ftruncate(f, 0) != 0 || fcntl(f, F_SETFL, 0) != 0) {
        ::close(f);
        return file;
    }
    file.value = f;
    return file;
}

void PlatformPackageFiles::close(FileHandle file) {
    if (file.valid()) ::close(fd(file));
}

bool PlatformPackageFiles::fileSize(FileHandle file, uint64_t& size) {
    struct stat st;
    if (fstat(fd(file), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool PlatformPackageFiles::seek(FileHandle file, uint32_t offset) {
    return lseek(fd(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool PlatformPackageFiles::read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) {
    // One request, completed across short reads as the platform's file read does.
    done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd(file), static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool PlatformPackageFiles::write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd(file), static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool PlatformPackageFiles::lockRange(FileHandle file, uint32_t offset, uint32_t size) {
    return setLock(file, F_WRLCK, offset, size);
}

bool PlatformPackageFiles::unlockRange(FileHandle file, uint32_t offset, uint32_t size) {
    return setLock(file, F_UNLCK, offset, size);
}

bool PlatformPackageFiles::deleteFile(const char* name) { return ::unlink(hostPath(name).c_str()) == 0; }

bool PlatformPackageFiles::currentDirectory(char* buffer, uint32_t size) {
    return getcwd(buffer, size) != nullptr;
}

bool PlatformPackageFiles::setCurrentDirectory(const char* path) { return chdir(hostPath(path).c_str()) == 0; }

bool PlatformPackageFiles::normalizePath(char* path, uint32_t size) { return std::strlen(path) < size; }

bool PlatformPackageFiles::createDirectory(const char* path) {
    return mkdir(hostPath(path).c_str(), 0755) == 0;
}

bool PlatformPackageFiles::makePrivateFolder(char* path, uint32_t size) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp") + "/~LvInXXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr || pattern.size() >= size) return false;  // made with mode 0700
    std::memcpy(path, pattern.c_str(), pattern.size() + 1);
    return true;
}

bool PlatformPackageFiles::removeFolder(const char* path) {
    std::string p = hostPath(path);
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && rmdir(p.c_str()) == 0;
}

bool PlatformPackageFiles::isLink(const char* path) {
    std::string p = hostPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PlatformPackageFiles::isFile(const char* path) {
    std::string p = hostPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st;
    if (stat(p.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return lstat(p.c_str(), &st) == 0;  // a dangling link: no folder can be made there
}

void PlatformPackageFiles::lastErrorText(char* text, uint32_t size) {
    if (size == 0) return;
    std::snprintf(text, size, "%s", std::strerror(errno));
}

// The host has no file that a running program holds against writing, and
// no moves at the next start.
bool PlatformPackageFiles::lastFailureInUse() { return false; }

bool PlatformPackageFiles::replaceAtRestart(const char*, const char*) { return false; }

void* PlatformPackageFiles::obtainBlock(uint32_t size) { return std::calloc(size, 1); }

void PlatformPackageFiles::releaseBlock(void* block) { std::free(block); }

}  // namespace torvinst
