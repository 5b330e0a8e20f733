// The disk test on the real system: unbuffered files, pauses, the CPU idle
// probe, and the drive folders that stand for drive letters where a drive
// letter is not a folder of its own.
#pragma once
#include <cstdint>
#include <string>

#include "disk_throughput.h"

namespace korvanti {

// Windows (disk_platform_win32.cpp): CreateFileA with FILE_FLAG_NO_BUFFERING
// and a buffer from VirtualAlloc. Linux (disk_platform_posix.cpp): open with
// O_DIRECT and a page-aligned buffer; a file system that refuses O_DIRECT
// fails the open, so that the file cache never serves a transfer.
class SystemDiskPlatform : public DiskTestPlatform {
public:
    SystemDiskPlatform() = default;
    ~SystemDiskPlatform() override;
    SystemDiskPlatform(const SystemDiskPlatform&) = delete;
    SystemDiskPlatform& operator=(const SystemDiskPlatform&) = delete;

    void Sleep(int32_t ms) override;
    void StartProbe() override;
    void StopProbe() override;
    double ThreadCpuMs() override;
    void* ObtainBuffer() override;
    void ReleaseBuffer(void* buffer) override;
    bool CreateTestFile(const char* name) override;
    int32_t Write(const void* buffer, int32_t bytes) override;
    int32_t Read(void* buffer, int32_t bytes) override;
    void Rewind() override;
    void CloseTestFile() override;
    void DeleteTestFile(const char* name) override;
    std::string LastError() const override { return lastError_; }

private:
    // Keeps "path: the system's reason" for LastError.
    void Fail(const std::string& reason);
    // The count a transfer of `bytes` returns: 0 when the system call failed
    // (moved < 0; its reason kept), the bytes moved otherwise, with a short
    // count kept as "path: N of M bytes moved".
    int32_t Moved(long long moved, int32_t bytes);

    intptr_t file_ = -1;   // the open test file (descriptor or handle), -1 when none
    std::string path_;     // the path of the open test file
    std::string lastError_;
};

// The program's one system platform.
SystemDiskPlatform& TheSystemDiskPlatform();

// Drive folders: the test file of a drive letter with a folder lies in that
// folder. Without one it lies in the drive's current folder on Windows, and
// in the current folder elsewhere. nullptr or "" removes the letter's folder.
void SetDriveFolder(char letter, const char* folder);
const char* DriveFolder(char letter);  // nullptr when the letter has none

// The path a test file name "X:name" stands for on this system.
std::string TestFilePath(const char* name);

}  // namespace korvanti
