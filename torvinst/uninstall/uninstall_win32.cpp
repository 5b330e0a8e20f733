/*
 * Implements the Win32 operations that need more than one system call. finalPath opens a folder
 * handle and asks the system for its final path. shortcutTarget loads a shortcut through the shell
 * link object. RegistryUninstallEntry::remove deletes the uninstall key only when its
 * InstallLocation names the folder being removed, and fullFolder puts both sides of that
 * comparison into one resolved form.
 */
#include "uninstall_win32.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>

#include "install_folder.h"
#include "text_paths.h"

namespace torvinst {

namespace {

// A folder in the one form the system resolves it to: an entry written by an
// installation that kept "C:/Lumi" or "C:\x\..\Lumi" as it was typed is
// still recognised as the folder's.
std::string fullFolder(const std::string& typed) {
    const std::string folder = withoutLongPrefix(typed);  // "\\?\C:\Lumi" is "C:\Lumi"
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    // When GetFullPathNameA fails or its result would not fit in MAX_PATH, the text is kept as
    // typed, without its long prefix.
    return withoutBackslash((length > 0 && length < sizeof full) ? std::string(full, length) : folder);
}

}  // namespace

bool Win32UninstallFiles::finalPath(const std::string& folder, std::string& finalPath) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder; only attributes are asked
    // for and every share mode is granted, so other programs' use of it does not block this.
    HANDLE opened = CreateFileA(withBackslash(folder).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const bool ok = finalPathOf(opened, finalPath);
    CloseHandle(opened);
    return ok;
}

bool Win32UninstallFiles::shortcutTarget(const std::string& linkPath, std::string& target) {
    // COM is uninitialised at the end only when this call succeeded, which includes S_FALSE when
    // it was already started on this thread.
    const HRESULT com = CoInitialize(nullptr);
    bool read = false;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        WCHAR widePath[MAX_PATH];
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            char path[MAX_PATH] = {};
            // The path is widened in the ANSI code page because IPersistFile::Load takes wide
            // text, and SLGP_RAWPATH returns the stored path without expanding environment
            // variables; if any step fails, `target` is left untouched.
            read = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH) > 0 &&
                   SUCCEEDED(file->Load(widePath, STGM_READ)) &&
                   SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH));
            if (read) target.assign(path, strnlen(path, MAX_PATH));
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return read;
}

bool RegistryUninstallEntry::remove(RegistryHive hive, const std::string& installFolder) {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(registryRoot(hive), kUninstallKey, 0, KEY_QUERY_VALUE, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    // InstallLocation is outside data: read into a bounded buffer, NUL added.
    char location[kPathSize + 1] = {};
    // Asking for at most kPathSize bytes into a buffer one byte larger keeps the last byte zero,
    // so the text always ends.
    DWORD size = kPathSize;
    DWORD type = 0;
    const LONG read =
        RegQueryValueExA(key, "InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(location), &size);
    RegCloseKey(key);
    // A value that cannot be read, is too long for the buffer, or is not REG_SZ counts as another
    // installation's, so the key stays and true is returned.
    const bool ours = read == ERROR_SUCCESS && type == REG_SZ &&
                      sameFolder(fullFolder(location), fullFolder(installFolder));
    if (!ours) return true;  // another installation's entry
    return RegDeleteKeyA(registryRoot(hive), kUninstallKey) == ERROR_SUCCESS;
}

}  // namespace torvinst
