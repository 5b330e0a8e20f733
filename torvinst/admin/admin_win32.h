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
#include "text_paths.h"

namespace torvinst {

// Libraries loaded at run time (by this program or by the system's own
// libraries on its behalf) come from the system folder only, never from the
// program's folder or the current one, where someone else may have put a
// library of the same name. Called first thing in both programs; systems
// without SetDefaultDllDirectories keep their search order.
void searchLibrariesInSystemFolderOnly();

// The registry root of a hive.
HKEY registryRoot(RegistryHive hive);

PathKind pathKind(const std::string& path);

// The system's final path of an open file or folder: every link and junction
// on its way resolved (Wine resolves the host's symbolic links there too).
bool finalPathOf(HANDLE opened, std::string& path);

// The final path `path` has when its last part is no link: its folder's final
// path and its own long name. False when its folder cannot be opened.
bool ownFinalPath(const std::string& path, std::string& expected);

// Removes a regular file, checked on the open file itself: a link, a folder
// or a device is refused, and so is a file whose final path `allowed`
// refuses. Without a check, the final path must be the name's own
// (ownFinalPath): under Wine a host's symbolic link shows as a regular file,
// and removing it would remove the file it leads to.
bool removeRegularFile(const std::string& path, const FinalPathCheck& allowed);
bool removeRegularFile(const std::string& path);
// A regular file that a running program holds (it cannot be opened for
// writing: a sharing violation), checked as removeRegularFile checks: renamed
// through the checked handle to "<name>.~old" (or ".~old2" to ".~old9" when
// taken) and named for removal at the next restart. False otherwise, and
// the file keeps its name.
bool removeHeldFileAtRestart(const std::string& path, const FinalPathCheck& allowed);
bool removeEmptyFolder(const std::string& path);
bool readWholeFile(const std::string& path, std::string& bytes, size_t limit);
// A regular file of that name is removed first (removeRegularFile, so never
// through a link); a link or anything else is refused. The new file is
// created exclusively: nothing is ever truncated or written through an old name.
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

// The system's local clock (GetLocalTime), for the log's times.
class SystemClock : public Clock {
public:
    LocalTime now() override;
};

// The installer's record: its own files, the uninstaller it carries as the
// custom resource TV_IDR_UNINSTALLER, its rights and the registry.
class Win32RecordPlatform : public RecordPlatform {
public:
    bool readFile(const std::string& path, std::string& bytes, size_t limit) override;
    bool replaceFile(const std::string& path, const std::string& bytes) override;
    bool fileSize(const std::string& path, uint64_t& size) override;
    bool uninstallerImage(std::string& bytes) override;
    std::string today() override;
    bool elevated() override;
    bool writeEntry(RegistryHive hive, const std::vector<EntryValue>& values) override;
    std::string failureText() override;

private:
    DWORD lastError_ = ERROR_SUCCESS;  // of the last call that failed
};

}  // namespace torvinst
