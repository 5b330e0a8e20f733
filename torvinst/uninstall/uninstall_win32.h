// The uninstaller's platform on Win32: its files, reached through the install
// record's link-safe file operations, shortcut targets read through the shell
// link object, and the registry entry.
#pragma once
#include <windows.h>

#include <string>

#include "admin_win32.h"
#include "uninstall.h"

namespace torvinst {

class Win32UninstallFiles : public UninstallFiles {
public:
    PathKind kind(const std::string& path) override { return pathKind(path); }
    bool finalPath(const std::string& folder, std::string& finalPath) override;
    bool removeFile(const std::string& path, const FinalPathCheck& allowed) override {
        return removeRegularFile(path, allowed);
    }
    bool removeAtRestart(const std::string& path, const FinalPathCheck& allowed) override {
        return removeHeldFileAtRestart(path, allowed);
    }
    bool removeFolder(const std::string& path) override { return removeEmptyFolder(path); }
    bool shortcutTarget(const std::string& linkPath, std::string& target) override;
    bool readFile(const std::string& path, std::string& bytes, size_t limit) override {
        return readWholeFile(path, bytes, limit);
    }
    bool replaceFile(const std::string& path, const std::string& bytes) override {
        return replaceWithNewFile(path, bytes);
    }
};

// Removes the entry when its InstallLocation is the folder being removed: an
// entry that a later installation elsewhere made stays.
class RegistryUninstallEntry : public UninstallEntry {
public:
    bool remove(RegistryHive hive, const std::string& installFolder) override;
};

}  // namespace torvinst
