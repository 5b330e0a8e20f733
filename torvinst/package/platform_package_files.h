// The file layer of the system being built for, declared once:
// package_files_win32.cpp implements it for the installer, and
// package_files_posix.cpp for the host tools and the native tests. The POSIX
// side maps the package's backslashes to '/'; "without sharing" has no POSIX
// counterpart there, and the written range is locked with an advisory record
// lock.
#pragma once
#include "package_platform.h"

namespace torvinst {

class PlatformPackageFiles : public PackageFiles {
public:
    FileHandle openForReading(const char* name) override;
    FileHandle createForWriting(const char* name) override;
    FileHandle createNew(const char* name) override;
    void close(FileHandle file) override;
    bool fileSize(FileHandle file, uint64_t& size) override;
    bool seek(FileHandle file, uint32_t offset) override;
    bool read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) override;
    bool write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) override;
    bool lockRange(FileHandle file, uint32_t offset, uint32_t size) override;
    bool unlockRange(FileHandle file, uint32_t offset, uint32_t size) override;
    bool deleteFile(const char* name) override;
    bool currentDirectory(char* buffer, uint32_t size) override;
    bool setCurrentDirectory(const char* path) override;
    bool normalizePath(char* path, uint32_t size) override;
    bool createDirectory(const char* path) override;
    bool makePrivateFolder(char* path, uint32_t size) override;
    bool removeFolder(const char* path) override;
    bool isLink(const char* path) override;
    bool isFile(const char* path) override;
    void lastErrorText(char* text, uint32_t size) override;
    bool lastFailureInUse() override;
    bool replaceAtRestart(const char* from, const char* to) override;
    void* obtainBlock(uint32_t size) override;
    void releaseBlock(void* block) override;
};

}  // namespace torvinst
