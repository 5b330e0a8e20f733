/*
 * Wraps the Win32 calls the install record needs: creating, reading and removing files with a
 * check of what each name really is, the uninstall registry entry, the token's elevation and the
 * system's error text. Removal goes through openCheckedFile. It opens a name without following a
 * reparse point and accepts only a disk file whose final path a FinalPathCheck allows; the delete
 * or rename is then done through that same handle. replaceWithNewFile and FileLog::open both use
 * createAnew, which removes an old regular file that way and then creates exclusively.
 * Win32RecordPlatform keeps the code of its last failing call in lastError_, so failureText can
 * describe it afterwards.
 */
#include "admin_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "resource_ids.h"
#include "text_paths.h"

namespace torvinst {

namespace {

// Writes in slices of at most 1 MiB (1u << 20) so each count fits a DWORD, and a short write
// counts as failure. For 2,500,000 bytes the slices are 1,048,576, 1,048,576 and then 402,848.
bool writeAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written != chunk) return false;
        done += chunk;
    }
    return true;
}

// Creates `path` anew: a regular file of that name is removed first, and the
// new one is created exclusively, so nothing is written through a link.
HANDLE createAnew(const std::string& path) {
    // Only a missing name or a regular file goes on. A link, folder or device is refused, and so
    // is a name whose attributes cannot be read for any reason but not-found.
    const PathKind kind = pathKind(path);
    if (kind == PathKind::file) {
        // The old file is removed through removeRegularFile(path), which refuses a file whose
        // final path is not its own name's.
        if (!removeRegularFile(path)) return INVALID_HANDLE_VALUE;
    } else if (kind != PathKind::missing) {
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_NEW fails if anything has appeared at the name since the removal. Share mode 0 keeps
    // anyone else from opening the file while it is open here.
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// SetDefaultDllDirectories is fetched from kernel32 at run time, and when it is absent nothing
// changes. The FARPROC is copied bytewise into the typed pointer rather than cast; the
// static_assert guards that both pointers have one size.
void searchLibrariesInSystemFolderOnly() {
    // Looked up by name: older systems and headers lack it.
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (found == nullptr) return;
    SetDefaultDllDirectoriesFunction setDefault;
    static_assert(sizeof setDefault == sizeof found, "function pointers of one size");
    std::memcpy(&setDefault, &found, sizeof setDefault);
    setDefault(kSearchSystem32);
}

HKEY registryRoot(RegistryHive hive) {
    return hive == RegistryHive::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The order of the tests matters: a reparse point is reported as a link even when it is also a
// directory, so a junction is never taken for a folder. Only a not-found error means missing; any
// other failure, access denied say, gives other, which callers refuse.
PathKind pathKind(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PathKind::missing : PathKind::other;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::other;
    return PathKind::file;
}

// A return of zero is an error, and one of the buffer's size or more is the length the path would
// need. A final path of 1024 characters or more is therefore refused rather than cut short.
bool finalPathOf(HANDLE opened, std::string& path) {
    char buffer[1024];
    const DWORD length = GetFinalPathNameByHandleA(opened, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof buffer) return false;
    path.assign(buffer, length);
    return true;
}

// The folder is opened with backup semantics, which lets CreateFile open a directory, and its
// final path is taken. The name's own last part is then added to it. Short 8.3 names are expanded
// first so the result can match a handle's long-form final path; when expansion fails, the full
// path is used as it is.
bool ownFinalPath(const std::string& path, std::string& expected) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return false;
    char longName[MAX_PATH];
    const DWORD longLength = GetLongPathNameA(full, longName, sizeof longName);
    const std::string named = (longLength > 0 && longLength < sizeof longName) ? longName : full;
    const std::string folder = parentOf(named);
    if (folder.empty()) return false;
    HANDLE opened = CreateFileA(withBackslash(folder).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    std::string folderFinal;
    const bool ok = finalPathOf(opened, folderFinal);
    CloseHandle(opened);
    // The last part comes from the name, not from the disk. If that last part is itself a link,
    // the open file's final path differs from expected, and the check in removeRegularFile refuses
    // it.
    if (ok) expected = withBackslash(plainFinalPath(folderFinal)) + lastNameOf(named);
    return ok;
}

bool removeRegularFile(const std::string& path) {
    std::string expected;
    if (!ownFinalPath(path, expected)) return false;
    // The check passes only when the opened file's final path equals expected, so nothing anywhere
    // along the name led elsewhere.
    return removeRegularFile(path, [&](const std::string& finalPath) { return sameFinalPath(finalPath, expected); });
}

namespace {

// Opens `path` for removal or renaming without following a link, when it is
// a regular file on a disk whose final path `allowed` accepts; what is then
// done through the handle is done to what was checked.
HANDLE openCheckedFile(const std::string& path, const FinalPathCheck& allowed) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target. DELETE access is
    // what both the disposition and the rename through this handle need, and full sharing lets a
    // file that others hold still be opened.
    HANDLE file = CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info;
    std::string finalPath;
    // Every test runs on the handle, not on the name, so swapping the name after the open cannot
    // change what is removed. The file must be on a disk, neither a link nor a folder, and its
    // final path must pass allowed; if any test fails, the handle is closed.
    if (GetFileInformationByHandle(file, &info) && GetFileType(file) == FILE_TYPE_DISK &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
        finalPathOf(file, finalPath) && allowed(finalPath))
        return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// A running program's file cannot be opened for writing, whatever the sharing asked.
bool heldByAProgram(const std::string& path) {
    // This is only a probe: the handle is closed at once and nothing is written. A failure other
    // than a sharing violation, such as access denied or not found, does not count as held.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Renames the open file to the full path `to`, never over an existing file.
// The name is given in the system's own form ("\??\C:\..."): a bare name
// would be taken in the current folder on some systems.
bool renameOpenFile(HANDLE file, const std::string& to) {
    const std::string systemPath = "\\??\\" + to;
    // With -1 the count includes the terminating NUL, so a length of 1 means an empty name.
    const int length = MultiByteToWideChar(CP_ACP, 0, systemPath.c_str(), -1, nullptr, 0);
    if (length <= 1) return false;
    // The block holds the fixed structure plus room for the whole wide name and its NUL.
    // FILE_RENAME_INFO already declares one WCHAR of FileName, so one character is to spare.
    std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) + static_cast<size_t>(length) * sizeof(WCHAR));
    FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    MultiByteToWideChar(CP_ACP, 0, systemPath.c_str(), -1, rename->FileName, length);
    // FileNameLength is in bytes: a 20-character name gives a length of 21 and 40 bytes.
    rename->FileNameLength = static_cast<DWORD>(length - 1) * sizeof(WCHAR);  // without the NUL
    // Because ReplaceIfExists is FALSE, renaming onto a taken name fails, and
    // removeHeldFileAtRestart then tries the next suffix.
    return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(block.size())) != 0;
}

}  // namespace

bool removeRegularFile(const std::string& path, const FinalPathCheck& allowed) {
    HANDLE file = openCheckedFile(path, allowed);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    // The disposition marks the file for deletion; it goes when the last handle to it closes.
    const bool removed = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    CloseHandle(file);
    return removed;
}

bool removeHeldFileAtRestart(const std::string& path, const FinalPathCheck& allowed) {
    // A file that no program holds is not handled here; this route is only for sharing violations.
    if (!heldByAProgram(path)) return false;
    HANDLE file = openCheckedFile(path, allowed);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string renamed;
    // Tries "<path>.~old", then ".~old2" up to ".~old9", and stops at the first rename that
    // succeeds.
    for (int attempt = 1; attempt <= 9 && renamed.empty(); ++attempt) {
        const std::string name = path + ".~old" + (attempt > 1 ? std::to_string(attempt) : std::string());
        if (renameOpenFile(file, name)) renamed = name;
    }
    CloseHandle(file);
    if (renamed.empty()) return false;
    // A null target with MOVEFILE_DELAY_UNTIL_REBOOT records a deletion for the next restart. When
    // the system refuses to record it, the rename is undone below.
    if (MoveFileExA(renamed.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    MoveFileExA(renamed.c_str(), path.c_str(), 0);  // its name back: it stays, as any file that cannot go
    return false;
}

bool removeEmptyFolder(const std::string& path) {
    // RemoveDirectoryA fails on a folder that holds anything. A link to a folder is reported as a
    // link and never reaches it.
    return pathKind(path) == PathKind::folder && RemoveDirectoryA(path.c_str()) != 0;
}

bool readWholeFile(const std::string& path, std::string& bytes, size_t limit) {
    // A file larger than limit is refused before any of it is read. Reading goes in 1 MiB slices,
    // and a short read fails the whole call, so bytes holds the file only when true is returned.
    if (pathKind(path) != PathKind::file) return false;
    // Read-only sharing makes the open fail while someone else has the file open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= limit;
    if (ok) {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        size_t done = 0;
        while (ok && done < bytes.size()) {
            DWORD got = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            ok = ReadFile(file, &bytes[done], chunk, &got, nullptr) && got == chunk;
            done += got;
        }
    }
    CloseHandle(file);
    return ok;
}

bool replaceWithNewFile(const std::string& path, const std::string& bytes) {
    HANDLE file = createAnew(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = writeAll(file, bytes);
    CloseHandle(file);
    // The file is half written here. The write's error code is saved around the delete, so
    // replaceFile records why the write failed.
    if (!written) {
        const DWORD error = GetLastError();  // why the write failed, not the clean-up's outcome
        DeleteFileA(path.c_str());  // our own new file, half written
        SetLastError(error);
    }
    return written;
}

FileLog::~FileLog() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool FileLog::open(const std::string& path) {
    // If this fails, file_ stays invalid and line writes nothing.
    file_ = createAnew(path);
    return file_ != INVALID_HANDLE_VALUE;
}

void FileLog::line(const std::string& text) {
    // A failed write is ignored; line has no way to report it.
    if (file_ != INVALID_HANDLE_VALUE) writeAll(file_, text + "\r\n");
}

LocalTime SystemClock::now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

bool Win32RecordPlatform::readFile(const std::string& path, std::string& bytes, size_t limit) {
    return readWholeFile(path, bytes, limit);
}

bool Win32RecordPlatform::replaceFile(const std::string& path, const std::string& bytes) {
    const bool replaced = replaceWithNewFile(path, bytes);
    // Taken right after the call, whose failure path has restored the write's own error code.
    if (!replaced) lastError_ = GetLastError();
    return replaced;
}

bool Win32RecordPlatform::fileSize(const std::string& path, uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // Joins the two 32-bit halves: a high part of 1 and a low part of 16 give 4,294,967,312 bytes.
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool Win32RecordPlatform::uninstallerImage(std::string& bytes) {
    // A null module means this program's own image, so the resource data is copied into bytes
    // straight from it. A missing or empty resource fails, and the system's last error is
    // recorded.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(TV_IDR_UNINSTALLER), "MYFILE");
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(nullptr, found) : 0;
    if (data == nullptr || size == 0) {
        lastError_ = GetLastError();
        return false;
    }
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

std::string Win32RecordPlatform::today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    // Eight digits, year then month then day, each zero-padded, so month 3 and day 7 end in
    // "0307".
    std::snprintf(text, sizeof text, "%04u%02u%02u", static_cast<unsigned>(now.wYear),
                  static_cast<unsigned>(now.wMonth), static_cast<unsigned>(now.wDay));
    return text;
}

// Returns false both when the process is not elevated and when the token cannot be read.
// writeInstallRecord then chooses the current user's hive.
bool Win32RecordPlatform::elevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    CloseHandle(token);
    return ok && elevation.TokenIsElevated != 0;
}

bool Win32RecordPlatform::writeEntry(RegistryHive hive, const std::vector<EntryValue>& values) {
    HKEY key = nullptr;
    // RegCreateKeyExA opens the key when it already exists, so a second install overwrites the
    // values in place.
    const LONG created =
        RegCreateKeyExA(registryRoot(hive), kUninstallKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) {
        lastError_ = static_cast<DWORD>(created);  // the registry returns its error, it does not set it
        return false;
    }
    bool ok = true;
    for (const EntryValue& value : values) {
        // A REG_SZ size includes the terminating NUL, so "abc" is written as 4 bytes; a number is
        // written as a 4-byte REG_DWORD.
        const LONG result =
            value.isNumber
                ? RegSetValueExA(key, value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number),
                                 sizeof value.number)
                : RegSetValueExA(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                                 static_cast<DWORD>(value.text.size() + 1));
        // Every value is attempted even after one fails. lastError_ keeps the first failure's
        // code, and the call returns false if any value failed.
        if (result != ERROR_SUCCESS && ok) lastError_ = static_cast<DWORD>(result);
        ok = ok && result == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

std::string Win32RecordPlatform::failureText() {
    char text[256] = {};
    // lastError_ starts as ERROR_SUCCESS, so before any failure the text describes success. When
    // the system has no text for a code, "error <code>" is used instead.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, lastError_, 0,
                                  text, sizeof text, nullptr);
    if (length == 0) {
        std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(lastError_));
        length = static_cast<DWORD>(std::strlen(text));
    }
    // The system's text ends in a line end; the log has its own.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
    return text;
}

}  // namespace torvinst
