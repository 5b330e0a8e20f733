// The install flow's platform interfaces on Win32: message boxes, the
// per-user Shell Folders key, shell shortcut files and starting a program.
#pragma once
#include <windows.h>

#include "install_flow.h"

namespace torvinst {

// Message boxes; the keys typed before each one appears are dropped.
class Win32InstallPrompts : public InstallPrompts {
public:
    // The window that owns the messages that the dialog owns.
    void setDialog(HWND dialog) { dialog_ = dialog; }
    bool show(const InstallMessage& message) override;

private:
    HWND dialog_ = nullptr;
};

// The Shell Folders key of the user (HKEY_CURRENT_USER) or of the machine (HKEY_LOCAL_MACHINE).
class RegistryShellFolders : public ShellFolderKey {
public:
    explicit RegistryShellFolders(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
    bool open() override;
    Read read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize], uint32_t& dataSize) override;
    void close() override;

private:
    HKEY root_;
    HKEY key_ = nullptr;
};

// Shortcuts through the shell link object (IShellLinkA, saved with IPersistFile).
class ShellLinkShortcuts : public ShortcutMaker {
public:
    void begin() override;
    void end() override;
    long create(const char* target, const char* workingFolder, const char* linkPath) override;

private:
    bool initialised_ = false;
};

// Starts the command line with its window maximised; whether it started is not looked at.
class WinExecStarter : public ProgramStarter {
public:
    void start(const char* commandLine) override;
};

}  // namespace torvinst
