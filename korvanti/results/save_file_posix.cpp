// Saving on POSIX systems: open(2) with O_EXCL for the new file, fsync(2),
// rename(2) over the old one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "save_file.h"

namespace korvanti {

namespace {

SaveResult Failure(SaveResult::Status status, int error) { return {status, std::strerror(error)}; }

// Ends a failed save: the new file goes, the error of the failed step stays.
SaveResult Abandon(int fd, const std::string& temp, int error) {
    if (fd >= 0) {
        close(fd);
    }
    unlink(temp.c_str());
    return Failure(SaveResult::kFailed, error);
}

}  // namespace

std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? std::string() : std::string(path, slash + 1);
}

SaveResult SaveFile(const char* path, const std::string& bytes) {
    // The old file's permissions go over to the new one.
    bool keepMode = false;
    mode_t mode = 0;
    const int existing = open(path, O_WRONLY | O_CLOEXEC);
    if (existing >= 0) {
        struct stat status {};
        if (fstat(existing, &status) == 0) {
            keepMode = true;
            mode = status.st_mode & 07777;
        }
        close(existing);
    } else if (errno != ENOENT) {
        return Failure(SaveResult::kCannotCreate, errno);
    }

    const std::string folder = FolderOf(path);
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        temp = folder + "~kv" + std::to_string(getpid()) + "_" + std::to_string(attempt) + ".tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 999)) {
            return Failure(SaveResult::kCannotCreate, errno);
        }
    }
    if (keepMode && fchmod(fd, mode) != 0) {
        return Abandon(fd, temp, errno);
    }

    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Abandon(fd, temp, errno);
        }
        if (n == 0) {
            return Abandon(fd, temp, ENOSPC);
        }
        written += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) {
        return Abandon(fd, temp, errno);
    }
    const int closed = close(fd);
    if (closed != 0) {
        return Abandon(-1, temp, errno);
    }
    if (rename(temp.c_str(), path) != 0) {
        return Abandon(-1, temp, errno);
    }
    return {SaveResult::kSaved, {}};
}

}  // namespace korvanti
