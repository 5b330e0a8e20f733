// The test program's own resources (it is built from the program's resource
// script), and other programs started as processes: their paths as Wine
// shows them, their windows, their ends.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "window_query.h"

namespace win32_gui {

// ---- resources of this program ----

// The bytes of a resource of this program; empty when it has none such.
inline std::string ResourceBytes(LPCSTR name, LPCSTR type) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) return {};
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                       SizeofResource(module, found));
}

// The manifest the loader reads (id 1, RT_MANIFEST).
inline std::string Manifest() { return ResourceBytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)); }

// The version block of this program, or of the program file `path`: its
// strings (US English, Windows Latin 1) and its fixed part.
class VersionBlock {
public:
    VersionBlock() {
        char path[MAX_PATH] = {};
        if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return;
        Load(path);
    }
    explicit VersionBlock(const std::string& path) { Load(path.c_str()); }
    bool loaded() const { return !block_.empty(); }
    std::string text(const char* name) const {
        char* value = nullptr;
        UINT length = 0;
        const std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (!loaded() || !VerQueryValueA(block_.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            return "(missing)";
        return value;
    }
    // The strings of `names`, in order: a table to compare at once.
    std::vector<std::string> texts(std::initializer_list<const char*> names) const {
        std::vector<std::string> values;
        for (const char* name : names) values.push_back(text(name));
        return values;
    }
    // nullptr when missing.
    const VS_FIXEDFILEINFO* fixed() const {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (!loaded() || !VerQueryValueA(block_.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) return nullptr;
        return fixed;
    }

private:
    void Load(const char* path) {
        DWORD ignored = 0;
        block_.resize(GetFileVersionInfoSizeA(path, &ignored));
        if (block_.empty() || !GetFileVersionInfoA(path, 0, static_cast<DWORD>(block_.size()), block_.data()))
            block_.clear();
    }

    std::vector<char> block_;
};

// ---- other programs ----

// A host path as Wine's drive Z: (the Unix root) shows it; a path that is
// not a Unix one is kept as it is.
inline std::string HostPathOnZ(const std::string& hostPath) {
    std::string path = !hostPath.empty() && hostPath[0] == '/' ? "Z:" + hostPath : hostPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

namespace detail {
struct WindowSearch {
    DWORD process;
    const char* className;
    const char* caption;
    HWND found;
};
// A callback of EnumWindows: a lambda cannot be one where callbacks are stdcall (32-bit).
inline BOOL CALLBACK SeekWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if ((search.process != 0 && process != search.process) || !IsWindowVisible(window) ||
        ClassOf(window) != search.className || (search.caption != nullptr && WindowText(window) != search.caption))
        return TRUE;
    search.found = window;
    return FALSE;
}
}  // namespace detail

// A top-level window of the process `processId` (of any process when 0) of
// class `className` and, unless nullptr, caption `caption`, once it is
// visible; nullptr when `program` ends first or `timeoutMs` passes.
inline HWND WaitForWindow(const PROCESS_INFORMATION& program, DWORD processId, const char* className,
                          const char* caption, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        detail::WindowSearch search{processId, className, caption, nullptr};
        EnumWindows(&detail::SeekWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        if (WaitForSingleObject(program.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

}  // namespace win32_gui
