// Saving on POSIX systems: open(2) with O_EXCL for the new file, fsync(2),
// rename(2) over the old one; in place where the folder refuses that.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "save_file.h"
#include "save_files_posix.h"

namespace korvanti {

namespace {

SaveResult Failure(SaveResult::Status status, int error) { return {status, std::strerror(error)}; }

// The errors with which a folder refuses a new file, or the new file the old
// one's place or owner, for a reason of permission: a read-only folder or
// file system, a sticky folder and another user's file, a file that is a
// mount point of its own. Only these let the old file be written in place;
// any other error (no space, no free inodes, a quota, too many open files,
// a failing device) stops the save with the old file as it was, since
// writing it in place would then most likely fail part-way too.
bool RefusedForPermission(int error) {
    static const int kRefusals[] = {EACCES, EPERM, EROFS, EBUSY};
    for (const int refusal : kRefusals) {
        if (error == refusal) {
            return true;
        }
    }
    return false;
}

// The extended attributes that hold a file's access ACL and a folder's
// default ACL.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The permissions that the default ACL `acl` (as the kernel keeps it: a
// 4-byte version, then 8-byte entries of tag, permissions and id, all
// little-endian) gives a file made in its folder: its owner's, its mask's
// (its group's where it has no mask) and others' entries. -1 where the value
// is not such an ACL.
int DefaultAclMode(const std::string& acl) {
    constexpr size_t kHeader = 4, kEntry = 8;
    constexpr unsigned kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0) {
        return -1;
    }
    int owner = -1, group = -1, mask = -1, other = -1;
    for (size_t at = kHeader; at < acl.size(); at += kEntry) {
        const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(acl[at + i])); };
        const unsigned tag = byte(0) | byte(1) << 8;
        const int permissions = static_cast<int>(byte(2) & 7);
        const struct {
            unsigned tag;
            int* permissions;
        } kept[] = {{kUserObj, &owner}, {kGroupObj, &group}, {kMask, &mask}, {kOther, &other}};
        for (const auto& entry : kept) {
            if (entry.tag == tag) {
                *entry.permissions = permissions;
            }
        }
    }
    if (mask >= 0) {
        group = mask;
    }
    return owner < 0 || group < 0 || other < 0 ? -1 : owner << 6 | group << 3 | other;
}

// The mode a file made anew in `folder` ("" for the current one, or a path
// ending in '/') gets, as open(2) would give it: 0666 within what the
// folder's default ACL allows where it has one (the file mode mask then does
// not count), else 0666 less the file mode mask. The mask can only be read
// by setting it, so it is set back at once.
mode_t NewFileMode(const std::string& folder) {
    std::string acl(65536, '\0');  // the largest value an attribute can have
    const ssize_t size = getxattr(folder.empty() ? "." : folder.c_str(), kDefaultAcl, &acl[0], acl.size());
    acl.resize(size > 0 ? static_cast<size_t>(size) : 0);
    const int allowed = size > 0 ? DefaultAclMode(acl) : -1;
    if (allowed >= 0) {
        return 0666 & static_cast<mode_t>(allowed);
    }
    const mode_t mask = umask(077);
    umask(mask);
    return 0666 & ~mask;
}

// The kernel's own file systems, as fstatfs(2) names them. Their files are
// views of the kernel's state, not files of this program: their sizes lie,
// their reads can fail part-way or never end, and some reads take what they
// give (/proc/kmsg consumes the kernel's log). None is ever read.
struct KernelFileSystemName {
    uint32_t magic;
    const char* name;
};
#if defined(__linux__)
constexpr KernelFileSystemName kKernelFileSystems[] = {
    {PROC_SUPER_MAGIC, "/proc"},         {SYSFS_MAGIC, "/sys"},
    {DEBUGFS_MAGIC, "debugfs"},          {TRACEFS_MAGIC, "tracefs"},
    {SECURITYFS_MAGIC, "securityfs"},    {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"},    {BPF_FS_MAGIC, "bpf"},
    {PSTOREFS_MAGIC, "pstore"},          {EFIVARFS_MAGIC, "efivarfs"},
    {SELINUX_MAGIC, "selinuxfs"},        {SMACK_MAGIC, "smackfs"},
    {BINFMTFS_MAGIC, "binfmt_misc"},
};
#endif

// Why the file `fd` is not read: "" for a file of an ordinary file system,
// "a kernel file (/proc)" and the like for one of the kernel's, and the
// system's reason where its file system cannot be told.
std::string KernelFileReason(int fd) {
#if defined(__linux__)
    struct statfs system {};
    if (fstatfs(fd, &system) != 0) {
        return std::strerror(errno);
    }
    for (const KernelFileSystemName& kernel : kKernelFileSystems) {
        if (static_cast<uint32_t>(system.f_type) == kernel.magic) {
            return std::string("a kernel file (") + kernel.name + ")";
        }
    }
#else
    (void)fd;
#endif
    return {};
}

// Whether a link may be followed: not when it lies in a sticky folder that
// everyone may write (a shared one such as /tmp) and belongs neither to that
// folder's owner nor to the user saving, since anyone could have put it there
// to have another user's file overwritten. The kernel applies the same rule
// to links it follows (fs.protected_symlinks), where it is switched on; links
// followed here by hand keep it always.
bool MayFollowLink(const struct stat& folderStatus, const struct stat& linkStatus) {
    const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    return !shared || linkStatus.st_uid == folderStatus.st_uid || linkStatus.st_uid == geteuid();
}

// An open folder on the way along a path (O_PATH: it need not be readable).
class Folder {
public:
    Folder() = default;
    ~Folder() { Close(); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens `name` in `at` (AT_FDCWD, or another folder) as the folder to go
    // on from, without following a link: false with errno set otherwise.
    bool Open(int at, const char* name) {
        const int fd = openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        Close();
        fd_ = fd;
        return true;
    }
    int fd() const { return fd_; }

private:
    void Close() {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
    }
    int fd_ = -1;
};

// The names of `path` between its slashes, "." and empty ones left out, put
// in front of `names`.
void PrependNames(const std::string& path, std::vector<std::string>& names) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") {
            parts.push_back(name);
        }
        start = end + 1;
    }
    // `names` holds the names still to walk, the next one last.
    names.insert(names.end(), parts.rbegin(), parts.rend());
}

// The path through which the steps of a save reach the folder `folder`,
// which the walk along the path found at `resolved`: through the open folder
// itself (/proc/self/fd/N/), so that a folder on the way that is swapped for
// a link once it was looked at leads nowhere else; the path as walked where
// the system has no /proc, and for the current folder and the root, which a
// name cannot stand for.
std::string HeldFolderPath(const Folder& folder, const std::string& resolved) {
    if (resolved.empty() || resolved == "/") {
        return resolved;
    }
    const std::string held = "/proc/self/fd/" + std::to_string(folder.fd()) + "/";
    struct stat opened {}, reached {};
    if (fstat(folder.fd(), &opened) != 0 || stat(held.c_str(), &reached) != 0 || opened.st_dev != reached.st_dev ||
        opened.st_ino != reached.st_ino) {
        return resolved;
    }
    return held;
}

// The file a name stands for, with every symbolic link on its path resolved:
// the file's own and those of the folders it lies in (relative links count
// from their own folder). The path is walked one name at a time from an open
// folder (openat with O_PATH | O_NOFOLLOW), so that each link is seen before
// it is followed, and `target` names the file through folders alone. A link
// that may not be followed (see MayFollowLink), wherever it stands on the
// path, gives EACCES, whether or not it leads anywhere. A name that cannot
// be looked at ends the walk there: `target` is the rest of the path as it
// stands, and the steps after this one report what is wrong with it. The
// file's folder stays open in `folder`, and `target` reaches it through that
// (see HeldFolderPath) for as long as `folder` lives.
int FollowLinks(const char* path, Folder& folder, std::string& target) {
    const std::string whole = path;
    if (whole.empty()) {
        target = whole;
        return 0;
    }
    const bool endsInSlash = whole.back() == '/';
    std::vector<std::string> names;  // the next one last
    PrependNames(whole, names);
    std::string resolved = whole[0] == '/' ? "/" : "";  // the folders walked, each ending in '/'
    if (!folder.Open(AT_FDCWD, resolved.empty() ? "." : "/")) {
        target = whole;
        return 0;
    }
    // The rest of the path, unwalked, after the folders walked.
    const auto rest = [&](const std::string& name) {
        std::string text = (names.empty() ? HeldFolderPath(folder, resolved) : resolved) + name;
        for (auto next = names.rbegin(); next != names.rend(); ++next) {
            text += "/" + *next;
        }
        return text + (endsInSlash ? "/" : "");
    };
    int hops = 0;
    while (!names.empty()) {
        const std::string name = names.back();
        names.pop_back();
        if (name == "..") {
            // The folders walked are folders, no links: their parent is the
            // one before them in `resolved`.
            if (!folder.Open(folder.fd(), "..")) {
                target = rest(name);
                return 0;
            }
            if (resolved.empty() || (resolved.size() >= 3 && resolved.compare(resolved.size() - 3, 3, "../") == 0)) {
                resolved += "../";
            } else if (resolved != "/") {
                resolved.erase(resolved.find_last_of('/', resolved.size() - 2) + 1);
            }
            continue;
        }
        struct stat status {};
        if (fstatat(folder.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            target = rest(name);
            return 0;
        }
        if (S_ISLNK(status.st_mode)) {
            struct stat folderStatus {};
            if (fstat(folder.fd(), &folderStatus) != 0 || !MayFollowLink(folderStatus, status)) {
                return EACCES;
            }
            if (++hops > 40) {
                return ELOOP;
            }
            char link[PATH_MAX];
            const ssize_t length = readlinkat(folder.fd(), name.c_str(), link, sizeof link);
            if (length <= 0) {
                target = rest(name);
                return 0;
            }
            if (static_cast<size_t>(length) == sizeof link) {
                return ENAMETOOLONG;
            }
            const std::string next(link, static_cast<size_t>(length));
            if (next[0] == '/') {
                resolved = "/";
                if (!folder.Open(AT_FDCWD, "/")) {
                    target = next;
                    return 0;
                }
            }
            PrependNames(next, names);
            continue;
        }
        if (names.empty()) {
            target = rest(name);
            return 0;
        }
        if (!folder.Open(folder.fd(), name.c_str())) {
            target = rest(name);
            return 0;
        }
        resolved += name + "/";
    }
    // The path ends in a folder ("..", or a link to one).
    target = resolved.empty() ? "./" : resolved;
    return 0;
}

// Opens what is at `path` for writing without waiting for anything (a FIFO
// without a reader fails with ENXIO) and keeps it only if it is a regular
// file. -1 with errno set otherwise.
int OpenRegularForWriting(const char* path, struct stat& status) {
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISREG(status.st_mode) ? errno : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Writes all of `bytes` at the descriptor's position.
int WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        written += static_cast<size_t>(n);
    }
    return 0;
}

// Letters of the new file's name: 12 of them give 36^12 (about 2^62) names.
constexpr char kNameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameLength = 12;

class SystemFiles : public SaveFiles {
public:
    int CreateNewFile(const std::string& folder, std::string& name) override {
        for (int attempt = 0; attempt < 100; ++attempt) {
            unsigned char random[kNameLength];
            if (getentropy(random, sizeof random) != 0) {
                return -1;
            }
            name = folder + "~kv";
            for (const unsigned char byte : random) {
                name += kNameLetters[byte % (sizeof kNameLetters - 1)];
            }
            name += ".tmp";
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0 || errno != EEXIST) {
                return fd;
            }
        }
        return -1;
    }
    int WriteNewFile(int fd, const std::string& bytes) override { return WriteAll(fd, bytes); }
    int SetAttribute(int fd, const std::string& name, const std::string& value) override {
        return fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
};

SaveFiles* installedFiles = nullptr;

SaveFiles& Files() { return installedFiles != nullptr ? *installedFiles : SystemSaveFiles(); }

// Reads the whole of what `query(buffer, size)` gives (fgetxattr or
// flistxattr of one descriptor) into `value`: 0 or the error. A value that
// grew between the two calls is asked for again.
template <typename Query>
int ReadGrowing(Query query, std::string& value) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const ssize_t size = query(nullptr, 0);
        if (size < 0) {
            return errno;
        }
        value.resize(static_cast<size_t>(size));
        const ssize_t read = query(size == 0 ? nullptr : &value[0], value.size());
        if (read >= 0) {
            value.resize(static_cast<size_t>(read));
            return 0;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
    return ERANGE;
}

// The names of the extended attributes of `fd` (none where the file system
// has none): 0 or the error.
int AttributeNames(int fd, std::vector<std::string>& names) {
    std::string list;
    const int error = ReadGrowing([fd](char* buffer, size_t size) { return flistxattr(fd, buffer, size); }, list);
    if (error == ENOTSUP) {
        return 0;
    }
    for (size_t start = 0; start < list.size();) {
        const size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return error;
}

// Gives the new file `to` every extended attribute of the old file `from`,
// its access ACL among them, and no access ACL that the old file lacks (the
// new one may have taken one over from its folder's default ACL, which could
// let someone in whom the old file kept out). 0 or the error of the step
// that failed.
int CopyAttributes(int from, int to) {
    std::vector<std::string> names;
    if (const int error = AttributeNames(from, names)) {
        return error;
    }
    bool hasAcl = false;
    for (const std::string& name : names) {
        std::string value;
        const int error = ReadGrowing(
            [&](char* buffer, size_t size) { return fgetxattr(from, name.c_str(), buffer, size); }, value);
        if (error == ENODATA) {
            continue;  // removed since it was listed
        }
        if (error != 0) {
            return error;
        }
        if (Files().SetAttribute(to, name, value) != 0) {
            return errno;
        }
        hasAcl = hasAcl || name == kAccessAcl;
    }
    if (!hasAcl && fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return errno;
    }
    return 0;
}

// The atomic save: a new file beside `target`, flushed, then renamed over
// it. `folderRefused` tells that the folder would not let the new file be
// made or take the old one's place, or that the new file could not be given
// the old one's owner or every one of its extended attributes: the old file
// is then to be written in place. `oldFd` is open on the old file where
// there is one.
SaveResult SaveThroughNewFile(const std::string& target, const std::string& bytes, const struct stat* old,
                              int oldFd, bool& folderRefused) {
    folderRefused = false;
    const std::string folder = FolderOf(target.c_str());
    std::string temp;
    int fd = Files().CreateNewFile(folder, temp);
    if (fd < 0) {
        const int error = errno;
        folderRefused = RefusedForPermission(error);
        // With an old file there, a save that stops leaves it as it was.
        return Failure(old != nullptr ? SaveResult::kFailed : SaveResult::kCannotCreate, error);
    }
    // Ends a failed save: the new file goes, the error of the failed step stays.
    const auto abandon = [&](int error) {
        if (fd >= 0) {
            close(fd);
        }
        unlink(temp.c_str());
        return Failure(SaveResult::kFailed, error);
    };
    if (old != nullptr) {
        // The new file gets the old one's owner and group. Where this user
        // may not give it them (another user's file, a group the user is not
        // in), the old file is written in place instead, so that saving never
        // hands a file to a new owner.
        struct stat made {};
        if (fstat(fd, &made) != 0) {
            return abandon(errno);
        }
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
            fchown(fd, old->st_uid, old->st_gid) != 0) {
            const int error = errno;
            folderRefused = RefusedForPermission(error);
            return abandon(error);
        }
        // Then its extended attributes and its ACL, while it is still
        // private (0600): setting the ACL sets the group's permissions along
        // with it, so that the group never has, even for a moment, a
        // permission that the old file's ACL did not give it. An attribute
        // that this user may not set (or that the file system refuses) has
        // the old file written in place, where all of them stay.
        if (const int error = CopyAttributes(oldFd, fd)) {
            folderRefused = RefusedForPermission(error) || error == ENOTSUP;
            return abandon(error);
        }
        // Then its permissions (after the owner: a change of owner clears the
        // set-user-ID and set-group-ID bits), without those two bits should
        // the owner still differ. With an ACL, the group's bits are its mask,
        // the same as the ACL just copied has.
        if (fstat(fd, &made) != 0) {
            return abandon(errno);
        }
        const bool sameOwner = made.st_uid == old->st_uid && made.st_gid == old->st_gid;
        if (fchmod(fd, old->st_mode & (sameOwner ? 07777 : 01777)) != 0) {
            return abandon(errno);
        }
    } else if (fchmod(fd, NewFileMode(folder)) != 0) {
        return abandon(errno);
    }
    // Only now, with its owner, group and permissions final, does the new
    // file get any of the bytes.
    if (const int error = Files().WriteNewFile(fd, bytes)) {
        return abandon(error);
    }
    if (fsync(fd) != 0) {
        return abandon(errno);
    }
    const int closed = close(fd);
    fd = -1;
    if (closed != 0) {
        return abandon(errno);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        // EBUSY: the old file is a mount point of its own (a single file
        // bound there, as containers get theirs), which only its contents
        // can change.
        const int error = errno;
        folderRefused = RefusedForPermission(error);
        return abandon(error);
    }
    return {SaveResult::kSaved, {}};
}

// While a save's new file exists, and while the old file is written in
// place, the signals that would end the program are held: one that comes
// meanwhile takes effect (its handler runs, or the program ends) once the new
// file has taken the old one's place or is gone, or the old file holds the
// whole of the new contents, so that no new file is ever left beside the old
// one, nor an old file left half rewritten. The wait is the save's own,
// which never blocks. Faults of the program itself are not held.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigfillset(&held);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
            sigdelset(&held, fault);
        }
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

// Writes `bytes` into the old file itself: from its start, then cut to their
// length. A failure part-way leaves it incomplete.
SaveResult SaveInPlace(const std::string& target, const std::string& bytes) {
    struct stat status {};
    const int fd = OpenRegularForWriting(target.c_str(), status);
    if (fd < 0) {
        return Failure(SaveResult::kCannotCreate, errno);
    }
    int error = WriteAll(fd, bytes);
    if (error == 0 && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        error = errno;
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error == 0 ? SaveResult{SaveResult::kSaved, {}} : Failure(SaveResult::kFailedInPlace, error);
}

}  // namespace

SaveFiles& SystemSaveFiles() {
    static SystemFiles files;
    return files;
}

SaveFiles* SetSaveFiles(SaveFiles* files) {
    SaveFiles* previous = installedFiles;
    installedFiles = files;
    return previous;
}

std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? std::string() : std::string(path, slash + 1);
}

SaveResult SaveFile(const char* path, const std::string& bytes) {
    std::string target;
    Folder folder;  // the file's, open while the save runs
    if (const int error = FollowLinks(path, folder, target)) {
        return Failure(SaveResult::kCannotCreate, error);
    }
    // What is there now must be a regular file this user may write.
    struct stat old {};
    int existing = -1;  // open on the old file while the save runs
    if (lstat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            return Failure(SaveResult::kCannotCreate, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        }
        existing = OpenRegularForWriting(target.c_str(), old);
        if (existing < 0) {
            return Failure(SaveResult::kCannotCreate, errno);
        }
    } else if (errno != ENOENT) {
        return Failure(SaveResult::kCannotCreate, errno);
    }
    // Nothing is written into a file of the kernel's own file systems
    // (/proc/self/comm, /sys/...), where a write changes the kernel's state,
    // nor made in a folder of theirs.
    for (const int fd : {existing, folder.fd()}) {
        std::string kernel = fd >= 0 ? KernelFileReason(fd) : std::string();
        if (!kernel.empty()) {
            if (existing >= 0) {
                close(existing);
            }
            return {SaveResult::kCannotCreate, std::move(kernel)};
        }
    }
    const bool exists = existing >= 0;

    // Signals are held through a save in place too: one that came between
    // its writing and its cut would leave the new contents over the rest of
    // the old ones.
    const HeldSignals held;
    bool folderRefused = false;
    const SaveResult result = SaveThroughNewFile(target, bytes, exists ? &old : nullptr, existing, folderRefused);
    if (exists) {
        close(existing);
    }
    if (result.status != SaveResult::kSaved && exists && folderRefused) {
        return SaveInPlace(target, bytes);
    }
    return result;
}

std::FILE* OpenRegularFileForReading(const char* path, std::string& reason) {
    // O_NONBLOCK: opening a FIFO waits for no writer. It is cleared again
    // once the file is known to be a regular one.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return nullptr;
    }
    // A file of the kernel's is refused before any byte of it is read.
    reason = KernelFileReason(fd);
    if (!reason.empty()) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        close(fd);
    }
    return file;
}

}  // namespace korvanti
