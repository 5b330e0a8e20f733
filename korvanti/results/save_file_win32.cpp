// Saving on Windows: CreateFileA with CREATE_NEW for the new file,
// FlushFileBuffers, MoveFileExA over the old one.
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
    HANDLE existing = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        CloseHandle(existing);
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return Failure(SaveResult::kCannotCreate, error);
        }
    }

    const std::string folder = FolderOf(path);
    std::string temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = folder + "~kv" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(attempt) + ".tmp";
        file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS || attempt == 999) {
                return Failure(SaveResult::kCannotCreate, error);
            }
        }
    }

    size_t written = 0;
    while (written < bytes.size()) {
        const size_t left = bytes.size() - written;
        const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr)) {
            return Abandon(file, temp, GetLastError());
        }
        if (n == 0) {
            return Abandon(file, temp, ERROR_WRITE_FAULT);
        }
        written += n;
    }
    if (!FlushFileBuffers(file)) {
        return Abandon(file, temp, GetLastError());
    }
    if (!CloseHandle(file)) {
        return Abandon(INVALID_HANDLE_VALUE, temp, GetLastError());
    }
    if (!MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Abandon(INVALID_HANDLE_VALUE, temp, GetLastError());
    }
    return {SaveResult::kSaved, {}};
}

}  // namespace korvanti
