// The package's file layer on Windows, for the installer.
#include "platform_package_files.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>

namespace torvinst {

namespace {

HANDLE handle(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }

FileHandle wrap(HANDLE h) {
    FileHandle file;
    file.value = (h == INVALID_HANDLE_VALUE) ? -1 : reinterpret_cast<intptr_t>(h);
    return file;
}

}  // namespace

FileHandle PlatformPackageFiles::openForReading(const char* name) {
    return wrap(CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle PlatformPackageFiles::createNew(const char* name) {
    // CREATE_NEW fails on any entry of that name; FILE_FLAG_OPEN_REPARSE_POINT
    // keeps a link from being followed.
    return wrap(CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

FileHandle PlatformPackageFiles::createForWriting(const char* name) {
    const FileHandle created = createNew(name);
    if (created.valid()) return created;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return created;

    // The entry is opened as it stands, a link itself and not what it leads
    // to, and without emptying it, so that it can be looked at first.
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return wrap(h);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A folder, or a link or junction to one.
        CloseHandle(h);
        return wrap(INVALID_HANDLE_VALUE);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && info.nNumberOfLinks == 1) {
        // A plain file with this name alone is emptied.
        if (!SetEndOfFile(h)) {
            CloseHandle(h);
            return wrap(INVALID_HANDLE_VALUE);
        }
        return wrap(h);
    }
    // A link to a file, or a file with further names: the name goes and a
    // new file takes its place; the link's target, or the file behind the
    // other names, is not touched. Should the name be taken again in
    // between, the exclusive creation fails.
    CloseHandle(h);
    if (!DeleteFileA(name)) return wrap(INVALID_HANDLE_VALUE);
    return createNew(name);
}

void PlatformPackageFiles::close(FileHandle file) {
    if (file.valid()) CloseHandle(handle(file));
}

bool PlatformPackageFiles::fileSize(FileHandle file, uint64_t& size) {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(handle(file), &li) || li.QuadPart < 0) return false;
    size = static_cast<uint64_t>(li.QuadPart);
    return true;
}

bool PlatformPackageFiles::seek(FileHandle file, uint32_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(handle(file), to, nullptr, FILE_BEGIN) != 0;
}

bool PlatformPackageFiles::read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) {
    DWORD got = 0;
    const BOOL ok = ReadFile(handle(file), buffer, count, &got, nullptr);
    done = got;
    return ok != 0;
}

bool PlatformPackageFiles::write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) {
    DWORD put = 0;
    const BOOL ok = WriteFile(handle(file), buffer, count, &put, nullptr);
    done = put;
    return ok != 0;
}

bool PlatformPackageFiles::lockRange(FileHandle file, uint32_t offset, uint32_t size) {
    return LockFile(handle(file), offset, 0, size, 0) != 0;
}

bool PlatformPackageFiles::unlockRange(FileHandle file, uint32_t offset, uint32_t size) {
    return UnlockFile(handle(file), offset, 0, size, 0) != 0;
}

bool PlatformPackageFiles::deleteFile(const char* name) { return DeleteFileA(name) != 0; }

bool PlatformPackageFiles::currentDirectory(char* buffer, uint32_t size) {
    const DWORD n = GetCurrentDirectoryA(size, buffer);
    return n > 0 && n < size;
}

bool PlatformPackageFiles::setCurrentDirectory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool PlatformPackageFiles::normalizePath(char* path, uint32_t size) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full || length >= size) return false;
    CopyMemory(path, full, length + 1);
    return true;
}

bool PlatformPackageFiles::createDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool PlatformPackageFiles::makePrivateFolder(char* path, uint32_t size) {
    // "~LvIn" and 16 hexadecimal digits from the system's random numbers, as
    // the uninstaller names its copy's folder: nobody can make it ready in
    // advance, and a folder made anew in the user's own temporary folder
    // takes that folder's permissions, the user's alone.
    char temporary[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    if (length == 0 || length >= sizeof temporary) return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        unsigned char random[8];
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        char folder[MAX_PATH + 32];
        int n = std::snprintf(folder, sizeof folder, "%s~LvIn", temporary);
        for (unsigned char byte : random) n += std::snprintf(folder + n, sizeof folder - n, "%02x", byte);
        if (static_cast<uint32_t>(n) >= size) return false;
        if (!CreateDirectoryA(folder, nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;  // taken: another name
            return false;
        }
        CopyMemory(path, folder, n + 1);
        return true;
    }
    return false;
}

bool PlatformPackageFiles::removeFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && RemoveDirectoryA(path) != 0;
}

bool PlatformPackageFiles::isLink(const char* path) {
    char trimmed[MAX_PATH];
    const size_t length = lstrlenA(path);
    if (length >= sizeof trimmed) return true;  // too long to check: not to be trusted
    lstrcpyA(trimmed, path);
    for (size_t n = length; n > 1 && (trimmed[n - 1] == '\\' || trimmed[n - 1] == '/') && trimmed[n - 2] != ':'; --n)
        trimmed[n - 1] = '\0';
    const DWORD attributes = GetFileAttributesA(trimmed);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool PlatformPackageFiles::isFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    // A link to a folder shows the folder attribute; one to a file, or a
    // dangling one, has a name that no folder can be made at.
    return true;
}

void PlatformPackageFiles::lastErrorText(char* text, uint32_t size) {
    if (size == 0) return;
    const DWORD error = GetLastError();
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  size, nullptr);
    if (length == 0) {
        std::snprintf(text, size, "error %lu", static_cast<unsigned long>(error));
        length = static_cast<DWORD>(lstrlenA(text));
    }
    // The system's text ends in a line end; the log has its own.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
}

bool PlatformPackageFiles::lastFailureInUse() {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

bool PlatformPackageFiles::replaceAtRestart(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
}

void* PlatformPackageFiles::obtainBlock(uint32_t size) { return GlobalAlloc(GPTR, size); }

void PlatformPackageFiles::releaseBlock(void* block) { GlobalFree(block); }

}  // namespace torvinst
