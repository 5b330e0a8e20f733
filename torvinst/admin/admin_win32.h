// The Win32 side of the install record: files that are never written or
// removed through a link (the uninstaller removes through these too), the
// entry under Software\Microsoft\Windows\CurrentVersion\Uninstall, the
// administrator's rights, and the log of /LOG=.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "install_record.h"
#include "path_kind.h"

namespace torvinst {

// The registry root of a hive.
HKEY registryRoot(RegistryHive hive);

PathKind pathKind(const std::string& path);
// Removes a regular file, checked on the open file itself: a link, a folder
// or a device is refused.
bool removeRegularFile(const std::string& path);
bool removeEmptyFolder(const std::string& path);
bool readWholeFile(const std::string& path, std::string& bytes, size_t limit);
// A regular file of that name is removed first; a link or anything else is
// refused. The new file is created exclusively.
bool replaceWithNewFile(const std::string& path, const std::string& bytes);

// The log file of /LOG=: made anew as replaceWithNewFile does, written line
// by line (CR LF) as the installation goes.
class FileLog : public InstallLog {
public:
    ~FileLog() override;
    bool open(const std::string& path);
    void line(const std::string& text) override;

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The installer's record: its own files, the uninstaller it carries as the
// custom resource TV_IDR_UNINSTALLER, its rights and the registry.
class Win32RecordPlatform : public RecordPlatform {
public:
    bool readFile(const std::string& path, std::string& bytes, size_t limit) override;
    bool replaceFile(const std::string& path, const std::string& bytes) override;
    bool fileSize(const std::string& path, uint64_t& size) override;
    bool uninstallerImage(std::string& bytes) override;
    bool elevated() override;
    bool writeEntry(RegistryHive hive, const std::vector<EntryValue>& values) override;
};

}  // namespace torvinst
