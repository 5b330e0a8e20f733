// Saving on Windows: CreateFileA with CREATE_NEW for the new file (with the
// old one's attributes), FlushFileBuffers, MoveFileExA over the old one; in
// place where the folder refuses the new file or the old one is in use.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "save_file.h"
#include "system_error_text.h"

namespace korvanti {

namespace {

SaveResult Failure(SaveResult::Status status, DWORD error) { return {status, SystemErrorText(error)}; }

// Ends a failed save: the new file goes, the error of the failed step stays.
SaveResult Abandon(HANDLE file, const std::string& temp, DWORD error) {
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    DeleteFileA(temp.c_str());
    return Failure(SaveResult::kFailed, error);
}

// The file a name stands for: a symbolic link (a reparse point that the
// system follows on open) is replaced by the final path of the file it leads
// to; any other name, or a link whose file cannot be opened, stands for itself.
std::string FollowLinks(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return path;
    }
    char final[MAX_PATH * 2] = {};
    const DWORD length = GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= sizeof final) {
        return path;
    }
    std::string target(final, length);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the names CreateFileA takes.
    if (target.rfind("\\\\?\\UNC\\", 0) == 0) {
        return "\\\\" + target.substr(8);
    }
    if (target.rfind("\\\\?\\", 0) == 0) {
        return target.substr(4);
    }
    return target;
}

// Opens `path` with `access` when it is a file on a disk; a device, a pipe
// or a console is closed again (ERROR_INVALID_FUNCTION), a folder is refused
// by CreateFileA itself.
HANDLE OpenDiskFile(const char* path, DWORD access, DWORD share) {
    HANDLE file = CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        SetLastError(ERROR_INVALID_FUNCTION);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Writes all of `bytes` at the handle's position; 0 or the error.
DWORD WriteAll(HANDLE file, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const size_t left = bytes.size() - written;
        const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr)) {
            return GetLastError();
        }
        if (n == 0) {
            return ERROR_WRITE_FAULT;
        }
        written += n;
    }
    return 0;
}

// The attributes a new file takes over from the one it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What a refused replace means: the old file is in use by another program
// (held open without sharing its deletion, as editors, viewers and virus
// scanners hold files), or the folder refuses the change. The old file may
// then still be written in place.
bool ReplaceRefused(DWORD error) {
    static const DWORD kRefusals[] = {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};
    for (const DWORD refusal : kRefusals) {
        if (error == refusal) {
            return true;
        }
    }
    return false;
}

// Writes `bytes` into the old file itself, then cuts it to their length. A
// failure part-way leaves it incomplete. Others may go on reading and
// writing it meanwhile, as they already do.
SaveResult SaveInPlace(const std::string& target, const std::string& bytes) {
    HANDLE file = OpenDiskFile(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return Failure(SaveResult::kCannotCreate, GetLastError());
    }
    DWORD error = WriteAll(file, bytes);
    if (error == 0 && !SetEndOfFile(file)) {
        error = GetLastError();
    }
    if (error == 0 && !FlushFileBuffers(file)) {
        error = GetLastError();
    }
    if (!CloseHandle(file) && error == 0) {
        error = GetLastError();
    }
    return error == 0 ? SaveResult{SaveResult::kSaved, {}} : Failure(SaveResult::kFailedInPlace, error);
}

}  // namespace

std::string FolderOf(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            last = p;
        }
    }
    return last == nullptr ? std::string() : std::string(path, last + 1);
}

SaveResult SaveFile(const char* path, const std::string& bytes) {
    const std::string target = FollowLinks(path);
    // What is there now must be a file on a disk this user may write.
    bool exists = false;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE existing =
        OpenDiskFile(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (existing != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information{};
        if (GetFileInformationByHandle(existing, &information) &&
            (information.dwFileAttributes & kKeptAttributes) != 0) {
            attributes = information.dwFileAttributes & kKeptAttributes;
        }
        CloseHandle(existing);
        exists = true;
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return Failure(SaveResult::kCannotCreate, error);
        }
    }

    const std::string folder = FolderOf(target.c_str());
    std::string temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = folder + "~kv" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(attempt) + ".tmp";
        // The new file has the old one's attributes (Hidden, for one) from the start.
        file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS || attempt == 999) {
                // The folder takes no new file; the old file may still be written.
                return exists ? SaveInPlace(target, bytes) : Failure(SaveResult::kCannotCreate, error);
            }
        }
    }

    if (const DWORD error = WriteAll(file, bytes)) {
        return Abandon(file, temp, error);
    }
    if (!FlushFileBuffers(file)) {
        return Abandon(file, temp, GetLastError());
    }
    if (!CloseHandle(file)) {
        return Abandon(INVALID_HANDLE_VALUE, temp, GetLastError());
    }
    if (!MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (exists && ReplaceRefused(error)) {
            DeleteFileA(temp.c_str());
            const SaveResult inPlace = SaveInPlace(target, bytes);
            // Not even the old file itself may be written: the replace's reason.
            return inPlace.status == SaveResult::kCannotCreate ? Failure(SaveResult::kFailed, error) : inPlace;
        }
        return Abandon(INVALID_HANDLE_VALUE, temp, error);
    }
    return {SaveResult::kSaved, {}};
}

std::FILE* OpenRegularFileForReading(const char* path, std::string& reason) {
    // A pipe would wait for a writer and a console for a key: only a file on
    // a disk is read.
    HANDLE file = OpenDiskFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemErrorText(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        reason = "no file descriptor for the file";
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        _close(fd);
        reason = "no stream for the file";
    }
    return stream;
}

}  // namespace korvanti
