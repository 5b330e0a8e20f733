/*
 * Implements the install flow's Win32 ports: message boxes, reading a Shell Folders registry key
 * value by value, shell shortcut files and starting a program. The registry reader needs open
 * before read, and close may be called more than once. Shortcut creation runs between begin, which
 * initialises COM, and end, which undoes that only if it succeeded.
 */
#include "installer_ports_win32.h"

#include <objbase.h>
#include <shlobj.h>

namespace torvinst {

namespace {
constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

UINT iconStyle(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::error:
        return MB_ICONERROR;
    case MessageIcon::warning:
        return MB_ICONWARNING;
    case MessageIcon::information:
        return MB_ICONINFORMATION;
    }
    // An icon value outside the switch gets no icon style.
    return 0;
}
// Keys typed before a message appears (a second Enter after Install, say)
// are dropped, so that none answers a message the user has not seen.
void discardWaitingKeys() {
    MSG key;
    while (PeekMessageA(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}
}  // namespace

bool Win32InstallPrompts::show(const InstallMessage& message) {
    // For example, a yes/no warning gives MB_YESNO | MB_ICONWARNING; only IDYES returns true, so
    // an OK box always returns false.
    const UINT style = (message.yesNo ? MB_YESNO : MB_OK) | iconStyle(message.icon);
    discardWaitingKeys();
    return MessageBoxA(message.ownedByDialog ? dialog_ : nullptr, message.text, message.caption, style) == IDYES;
}

bool RegistryShellFolders::open() {
    return RegOpenKeyExA(root_, kShellFoldersKey, 0, KEY_QUERY_VALUE, &key_) == ERROR_SUCCESS;
}

ShellFolderKey::Read RegistryShellFolders::read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize],
                                                uint32_t& dataSize) {
    // Both lengths are reset on each call because RegEnumValueA overwrites them with the lengths
    // it found.
    DWORD nameLength = kPathSize;
    DWORD dataLength = kPathSize;
    const LONG result = RegEnumValueA(key_, index, name, &nameLength, nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(data), &dataLength);
    // A value whose name or data does not fit kPathSize is skipped, leaving dataSize as it was, so
    // the caller can go on to the next index.
    if (result == ERROR_MORE_DATA) return Read::skipped;
    if (result != ERROR_SUCCESS) return Read::end;  // no more values, or the key failed: the search ends
    dataSize = dataLength;
    return Read::value;
}

void RegistryShellFolders::close() {
    if (key_ != nullptr) RegCloseKey(key_);
    // Clearing the handle keeps a second close from closing it again.
    key_ = nullptr;
}

// S_FALSE (COM already initialised on this thread) also counts as success, so end still balances
// it.
void ShellLinkShortcuts::begin() { initialised_ = SUCCEEDED(CoInitialize(nullptr)); }

void ShellLinkShortcuts::end() {
    if (initialised_) CoUninitialize();
    initialised_ = false;
}

long ShellLinkShortcuts::create(const char* target, const char* workingFolder, const char* linkPath) {
    IShellLinkA* link = nullptr;
    HRESULT result =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&link));
    if (FAILED(result)) return result;
    link->SetPath(target);
    link->SetWorkingDirectory(workingFolder);
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        WCHAR widePath[MAX_PATH];
        // A path that cannot be converted into MAX_PATH wide characters is reported as
        // E_INVALIDARG.
        if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) > 0) {
            result = file->Save(widePath, TRUE);
        } else {
            result = E_INVALIDARG;
        }
        file->Release();
    }
    link->Release();
    return result;
}

void WinExecStarter::start(const char* commandLine) { WinExec(commandLine, SW_SHOWMAXIMIZED); }

}  // namespace torvinst
