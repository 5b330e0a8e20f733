// uninstall.exe: removes the Lumivane installation of its own folder.
//
// A running program's file cannot be removed, so the uninstaller started from
// the install folder copies itself into a new folder of its own, with an
// unpredictable name, in the temporary folder and lets the copy do the work:
// the copy is started with inherited handles of its own file and of that
// folder, both opened delete-on-close, so the system removes them when the
// copy ends. The copy reports its exit code back through a pipe; the
// uninstaller then ends with that code, and the copy, once it is gone,
// removes the uninstaller's file and the install folder when it is empty.
//   uninstall.exe [/S]                               as the user starts it
//   <copy> [/S] /PARENT=<process id> /D=<folder>     the copy
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin_win32.h"
#include "uninstall_win32.h"
#include "install_folder.h"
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

// "~LvUn" and 16 hexadecimal digits from the system's random numbers: a name
// nobody can make ready in advance. Empty when no random numbers are had.
std::string unpredictableName() {
    unsigned char random[8];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string name = "~LvUn";
    for (unsigned char byte : random) {
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}

// A new folder of its own in the temporary folder, with an unpredictable
// name, holding a copy of this program: the copy's libraries cannot be
// planted beside it there. The copy's path, or empty (and nothing left).
std::string writeTemporaryCopy(const std::string& self) {
    char temporary[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    std::string image;
    if (length == 0 || length >= sizeof temporary || !readWholeFile(self, image, 64u << 20)) return std::string();
    for (unsigned attempt = 0; attempt < 10; ++attempt) {
        const std::string name = unpredictableName();
        if (name.empty()) return std::string();
        const std::string folder = withBackslash(temporary) + name;
        if (!CreateDirectoryA(folder.c_str(), nullptr)) continue;  // taken: another name
        const std::string path = folder + "\\" + kUninstallerName;
        if (replaceWithNewFile(path, image)) return path;
        RemoveDirectoryA(folder.c_str());
        return std::string();
    }
    return std::string();
}

// The copy's last step, for its own folder: a running program's file cannot
// be removed, so the folder cannot go while the copy runs. Its inherited
// delete-on-close handle removes it when the copy ends, if the copy's file is
// gone by then; the system removes it at the next restart otherwise.
void removeOwnFolderLater() {
    const std::string folder = parentOf(ownPath());
    if (startsWithText(lastNameOf(folder), "~LvUn"))
        MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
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
    const std::string copyFolder = parentOf(copy);
    if (copyFile == INVALID_HANDLE_VALUE) {
        DeleteFileA(copy.c_str());
        RemoveDirectoryA(copyFolder.c_str());
        return false;
    }
    // Its folder likewise, opened after the file so that it is closed after
    // it when the copy ends, and then empty.
    HANDLE copyFolderHandle =
        CreateFileA(copyFolder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    HANDLE reportRead = nullptr, reportWrite = nullptr;
    if (!CreatePipe(&reportRead, &reportWrite, &inherited, 0)) {
        CloseHandle(copyFile);
        if (copyFolderHandle != INVALID_HANDLE_VALUE) CloseHandle(copyFolderHandle);
        return false;
    }
    SetHandleInformation(reportRead, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine = "\"" + copy + "\"" + (silent ? " /S" : "") +
                              " /PARENT=" + std::to_string(GetCurrentProcessId()) + " /D=" + withoutLongPrefix(parentOf(self));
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
    if (copyFolderHandle != INVALID_HANDLE_VALUE) CloseHandle(copyFolderHandle);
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

// The folders of the members that go at the next restart, deepest first and
// the install folder last, named for removal then too, after those members:
// the system removes a folder only when it is empty by then.
void removeFoldersAtRestart(const std::string& folder, const std::vector<std::string>& atRestart) {
    std::vector<std::string> folders;
    for (const std::string& member : atRestart)
        for (std::string part = parentOf(member); part.size() > withoutBackslash(folder).size(); part = parentOf(part))
            if (std::find(folders.begin(), folders.end(), part) == folders.end()) folders.push_back(part);
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    folders.push_back(withoutBackslash(folder));
    for (const std::string& part : folders)
        if (pathKind(part) == PathKind::folder) MoveFileExA(part.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// In the copy, after everything on the list is gone: once the uninstaller
// has ended, its file and then the install folder when it is empty, or at
// the next restart when members wait for it.
void removeUninstaller(const std::string& folder, HANDLE parent, const std::vector<std::string>& atRestart) {
    if (parent != nullptr) WaitForSingleObject(parent, kParentWaitMs);
    const std::string uninstaller = withBackslash(folder) + kUninstallerName;
    for (int attempt = 0; attempt < kRemoveTries && pathKind(uninstaller) == PathKind::file; ++attempt) {
        if (removeRegularFile(uninstaller)) break;
        Sleep(kRemovePauseMs);
    }
    if (!removeEmptyFolder(withoutBackslash(folder)) && !atRestart.empty()) removeFoldersAtRestart(folder, atRestart);
}

int uninstallIn(const std::string& folder, bool silent, HANDLE parent, HANDLE report) {
    Win32UninstallFiles files;
    RegistryUninstallEntry entry;
    Win32InstallPrompts prompts;
    RegistryShellFolders shellFolders;
    RegistryShellFolders machineFolders(HKEY_LOCAL_MACHINE);
    const UninstallOutcome outcome =
        runUninstall(folder, silent, {files, entry, prompts, shellFolders, machineFolders});
    if (report != nullptr && report != INVALID_HANDLE_VALUE) {
        const int32_t code = outcome.exitCode;
        DWORD written = 0;
        WriteFile(report, &code, sizeof code, &written, nullptr);
        CloseHandle(report);
    }
    if (outcome.listRemoved && parent != nullptr) removeUninstaller(folder, parent, outcome.atRestart);
    return outcome.exitCode;
}

}  // namespace
}  // namespace torvinst

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    using namespace torvinst;
    searchLibrariesInSystemFolderOnly();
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
        removeOwnFolderLater();
        return code;
    }
    const std::string self = ownPath();
    int code = 0;
    if (!self.empty() && runFromTemporaryCopy(self, switches.silent, code)) return code;
    // No copy could be run: the uninstall runs here, and this file and its folder stay.
    return uninstallIn(withoutLongPrefix(parentOf(self)), switches.silent, nullptr, nullptr);
}
