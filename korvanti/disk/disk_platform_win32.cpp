// The disk test's system platform on Windows: files created with
// FILE_FLAG_NO_BUFFERING, so that the file cache serves no transfer, and a
// transfer buffer from VirtualAlloc, which is page-aligned and so aligned to
// any sector size.
#include <windows.h>

#include <new>

#include "disk_platform.h"
#include "interrupt_cleanup.h"
#include "system_error_text.h"

namespace korvanti {

namespace {

HANDLE FileOf(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

std::string TestFilePath(const char* name) {
    // "X:name" with a folder for X: that folder. Otherwise the name as it
    // stands, which the system resolves in drive X's current folder.
    if (name[0] != '\0' && name[1] == ':') {
        if (const char* folder = DriveFolder(name[0])) {
            return std::string(folder) + "\\" + (name + 2);
        }
    }
    return name;
}

SystemDiskPlatform::~SystemDiskPlatform() { CloseTestFile(); }

void SystemDiskPlatform::Sleep(int32_t ms) { ::Sleep(static_cast<DWORD>(ms)); }

double SystemDiskPlatform::ThreadCpuMs() {
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0.0;
    }
    // Both in units of 100 ns.
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

void* SystemDiskPlatform::ObtainBuffer() {
    void* buffer = VirtualAlloc(nullptr, disk::kBlockBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (buffer == nullptr) {
        throw std::bad_alloc();
    }
    return buffer;
}

void SystemDiskPlatform::ReleaseBuffer(void* buffer) {
    if (buffer != nullptr) {
        VirtualFree(buffer, 0, MEM_RELEASE);
    }
}

bool SystemDiskPlatform::CreateTestFile(const char* name) {
    CloseTestFile();
    path_ = TestFilePath(name);
    // The test file is always a new file (CREATE_NEW), so that a file with
    // another name (a hard link) never has its bytes overwritten: a regular
    // file of that name is deleted first. A link or a folder of that name is
    // left alone, and the creation then fails.
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        !DeleteFileA(path_.c_str())) {
        Fail(SystemErrorText(GetLastError()));
        return false;
    }
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_FLAG_NO_BUFFERING, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(SystemErrorText(GetLastError()));
        return false;
    }
    file_ = reinterpret_cast<intptr_t>(file);
    RemoveOnInterrupt(path_.c_str(), file_);
    return true;
}

int32_t SystemDiskPlatform::Moved(long long moved, int32_t bytes) {
    if (moved < 0) {
        Fail(SystemErrorText(GetLastError()));
        return 0;
    }
    if (moved < bytes) {
        Fail(std::to_string(moved) + " of " + std::to_string(bytes) + " bytes moved");
    }
    return static_cast<int32_t>(moved);
}

int32_t SystemDiskPlatform::Write(const void* buffer, int32_t bytes) {
    DWORD moved = 0;
    const BOOL done = WriteFile(FileOf(file_), buffer, static_cast<DWORD>(bytes), &moved, nullptr);
    return Moved(done ? static_cast<long long>(moved) : -1, bytes);
}

int32_t SystemDiskPlatform::Read(void* buffer, int32_t bytes) {
    DWORD moved = 0;
    const BOOL done = ReadFile(FileOf(file_), buffer, static_cast<DWORD>(bytes), &moved, nullptr);
    return Moved(done ? static_cast<long long>(moved) : -1, bytes);
}

void SystemDiskPlatform::Rewind() {
    if (SetFilePointer(FileOf(file_), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        Fail(SystemErrorText(GetLastError()));
    }
}

void SystemDiskPlatform::CloseTestFile() {
    if (file_ != -1) {
        RemoveOnInterrupt(path_.c_str(), -1);  // its handle is no longer one to close
        CloseHandle(FileOf(file_));
        file_ = -1;
    }
}

void SystemDiskPlatform::DeleteTestFile(const char* name) {
    DeleteFileA(TestFilePath(name).c_str());
    KeepOnInterrupt();
}

}  // namespace korvanti
