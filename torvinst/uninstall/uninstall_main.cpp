// uninstall.exe: removes the Lumivane installation of its own folder.
//
// A running program's file cannot be removed, so the uninstaller started from
// the install folder copies itself to the temporary folder and lets the copy
// do the work: the copy is started with an inherited handle of its own file
// opened delete-on-close, so the system removes the copy when it ends. The
// copy reports its exit code back through a pipe; the uninstaller then ends
// with that code, and the copy, once it is gone, removes the uninstaller's
// file and the install folder when it is empty.
//   uninstall.exe [/S]                               as the user starts it
//   <copy> [/S] /PARENT=<process id> /D=<folder>     the copy
#include <windows.h>

#include <string>

#include "admin_win32.h"
#include "uninstall_win32.h"
#include "installer_ports_win32.h"
#include "switches.h"
#include "text_paths.h"

namespace torvinst {
namespace {

constexpr DWORD kParentWaitMs = 30000;  // the uninstaller ends right after the copy reports
constexpr int kRemoveTries = 40;        // its file may be held a moment after it ended
constexpr DWORD kRemovePauseMs = 250;

const InstallMessage kUnknownSwitch = {"Unknown switch!\nUse: uninstall.exe [/S]", "Error..!", MessageIcon::error,
                                       false, false};

std::string ownPath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return (length > 0 && length < sizeof path) ? std::string(path, length) : std::string();
}

// A new file in the temporary folder holding this program; its name, or empty.
std::string writeTemporaryCopy(const std::string& self) {
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    std::string image;
    if (length == 0 || length >= sizeof folder || !readWholeFile(self, image, 64u << 20)) return std::string();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string path = withBackslash(folder) + "~LvUn" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(attempt) + ".exe";
        if (pathKind(path) != PathKind::missing) continue;
        if (replaceWithNewFile(path, image)) return path;
    }
    return std::string();
}

// Runs the uninstall in a temporary copy and waits for its exit code; false
// when the copy could not be started.
bool runFromTemporaryCopy(const std::string& self, bool silent, int& exitCode) {
    const std::string copy = writeTemporaryCopy(self);
    if (copy.empty()) return false;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    // The copy's own file, removed by the system when its last handle (the copy's) closes.
    HANDLE copyFile = CreateFileA(copy.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited, OPEN_EXISTING,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (copyFile == INVALID_HANDLE_VALUE) {
        DeleteFileA(copy.c_str());
        return false;
    }
    HANDLE reportRead = nullptr, reportWrite = nullptr;
    if (!CreatePipe(&reportRead, &reportWrite, &inherited, 0)) {
        CloseHandle(copyFile);
        return false;
    }
    SetHandleInformation(reportRead, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine = "\"" + copy + "\"" + (silent ? " /S" : "") +
                              " /PARENT=" + std::to_string(GetCurrentProcessId()) + " /D=" + parentOf(self);
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = reportWrite;
    PROCESS_INFORMATION process{};
    // Started in the temporary folder: a folder that is a process's current one cannot be removed.
    const bool started = CreateProcessA(copy.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, folder,
                                        &startup, &process) != 0;
    CloseHandle(reportWrite);
    CloseHandle(copyFile);
    if (!started) {
        CloseHandle(reportRead);
        return false;
    }
    CloseHandle(process.hThread);
    // The copy writes its exit code before it removes this program's file; if
    // it ends without writing, its own exit code counts.
    int32_t reported = 0;
    DWORD got = 0;
    if (ReadFile(reportRead, &reported, sizeof reported, &got, nullptr) && got == sizeof reported) {
        exitCode = reported;
    } else {
        DWORD code = kUninstallIncomplete;
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
        exitCode = static_cast<int>(code);
    }
    CloseHandle(reportRead);
    CloseHandle(process.hProcess);
    return true;
}

// In the copy, after everything on the list is gone: once the uninstaller
// has ended, its file and then the install folder when it is empty.
void removeUninstaller(const std::string& folder, HANDLE parent) {
    if (parent != nullptr) WaitForSingleObject(parent, kParentWaitMs);
    const std::string uninstaller = withBackslash(folder) + kUninstallerName;
    for (int attempt = 0; attempt < kRemoveTries && pathKind(uninstaller) == PathKind::file; ++attempt) {
        if (removeRegularFile(uninstaller)) break;
        Sleep(kRemovePauseMs);
    }
    removeEmptyFolder(withoutBackslash(folder));
}

int uninstallIn(const std::string& folder, bool silent, HANDLE parent, HANDLE report) {
    Win32UninstallFiles files;
    RegistryUninstallEntry entry;
    Win32InstallPrompts prompts;
    RegistryShellFolders shellFolders;
    const UninstallOutcome outcome = runUninstall(folder, silent, {files, entry, prompts, shellFolders});
    if (report != nullptr && report != INVALID_HANDLE_VALUE) {
        const int32_t code = outcome.exitCode;
        DWORD written = 0;
        WriteFile(report, &code, sizeof code, &written, nullptr);
        CloseHandle(report);
    }
    if (outcome.listRemoved && parent != nullptr) removeUninstaller(folder, parent);
    return outcome.exitCode;
}

}  // namespace
}  // namespace torvinst

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    using namespace torvinst;
    const Switches switches = parseSwitches(commandLine, SwitchSet::uninstaller);
    if (!switches.bad.empty()) {
        if (!switches.silent) Win32InstallPrompts().show(kUnknownSwitch);
        return kUninstallBadSwitch;
    }
    if (switches.parent != 0 && switches.hasFolder) {
        // The copy: the uninstaller waits on the pipe for the report.
        HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, switches.parent);
        const int code = uninstallIn(switches.folder, switches.silent, parent, GetStdHandle(STD_OUTPUT_HANDLE));
        if (parent != nullptr) CloseHandle(parent);
        return code;
    }
    const std::string self = ownPath();
    int code = 0;
    if (!self.empty() && runFromTemporaryCopy(self, switches.silent, code)) return code;
    // No copy could be run: the uninstall runs here, and this file and its folder stay.
    return uninstallIn(parentOf(self), switches.silent, nullptr, nullptr);
}
