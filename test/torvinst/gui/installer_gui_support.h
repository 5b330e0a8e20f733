// Helpers of the installer's window tests: the package the program carries,
// the staged payload it was built from, shortcut files read back and the
// Shell Folders values. Windows, message boxes and pictures: win32_gui.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install_flow.h"
#include "member_header.h"
#include "program_image.h"
#include "resource_ids.h"

namespace torvinst_gui {

// ---- files and paths ----

inline bool readBytes(const std::string& path, std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

inline bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The package resource of this program, as bytes.
inline std::string embeddedPackage() { return win32_gui::ResourceBytes(MAKEINTRESOURCEA(TV_IDR_PACKAGE), "MYFILE"); }

// The member names of a package, in order, and the offset of each record.
struct PackageMember {
    std::string name;
    size_t offset;
};
inline std::vector<PackageMember> membersOf(const std::string& package) {
    std::vector<PackageMember> members;
    size_t offset = 0;
    while (offset + torvinst::kMemberFixedSize <= package.size()) {
        torvinst::MemberHeader header;
        if (!torvinst::parseMemberHeader(reinterpret_cast<const uint8_t*>(package.data() + offset), header)) break;
        members.push_back({std::string(package.c_str() + offset + torvinst::kMemberFixedSize), offset});
        offset += header.headerSize + header.packedSize;
    }
    return members;
}

// ---- shortcut files ----

struct ShortcutSeen {
    bool loaded = false;
    std::string target;
    std::string workingFolder;
};

inline ShortcutSeen readShortcut(const std::string& linkPath) {
    ShortcutSeen seen;
    const HRESULT com = CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            WCHAR wide[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
            if (SUCCEEDED(file->Load(wide, STGM_READ))) {
                char text[MAX_PATH] = {};
                seen.loaded = SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
                seen.target = text;
                char folder[MAX_PATH] = {};
                link->GetWorkingDirectory(folder, MAX_PATH);
                seen.workingFolder = folder;
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return seen;
}

// ---- the per-user Shell Folders values ----

constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

inline bool readShellFolder(const char* name, std::string& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char data[MAX_PATH] = {};
    DWORD size = sizeof data - 1;
    const bool ok = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    value = data;
    return ok;
}

// Sets (or, with `value` null, removes) Shell Folders values for a test, and
// puts the previous ones back when it ends, so that other tests and the
// prefix keep their folders.
class ShellFoldersOverride {
public:
    void set(const char* name, const char* value) {
        Saved saved{name, "", false};
        saved.existed = readShellFolder(name, saved.value);
        saved_.push_back(saved);
        write(name, value);
    }
    ~ShellFoldersOverride() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            write(it->name.c_str(), it->existed ? it->value.c_str() : nullptr);
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool existed;
    };
    static void write(const char* name, const char* value) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        if (value == nullptr) {
            RegDeleteValueA(key, name);
        } else {
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(strlen(value) + 1));
        }
        RegCloseKey(key);
    }
    std::vector<Saved> saved_;
};

// ---- what an installation leaves ----

inline std::string stageFolder() { return win32_gui::HostPathOnZ(TORVINST_STAGE_DIR); }

// The payload's list: the member names in the order the build packed them,
// torvelle.exe first, then those that lumivane-payload listed beside the
// staged folder. Empty when the list cannot be read.
inline std::vector<std::string> payloadNames() {
    std::string list;
    if (!readBytes(stageFolder() + ".names", list)) return {};
    std::vector<std::string> names = {"torvelle.exe"};
    size_t begin = 0;
    while (begin < list.size()) {
        size_t end = list.find('\n', begin);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(begin, end - begin);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(name);
        begin = end + 1;
    }
    return names;
}

inline std::vector<std::string> namesOf(const std::vector<PackageMember>& members) {
    std::vector<std::string> names;
    for (const PackageMember& m : members) names.push_back(m.name);
    return names;
}

// The package holds the payload's list, and its first `count` members (all
// of them by default) are under `folder` (ending in a backslash) with exactly
// the bytes of the staged payload file each was packed from.
inline void expectPayloadIn(const std::string& folder, size_t count = SIZE_MAX) {
    const std::vector<PackageMember> members = membersOf(embeddedPackage());
    ASSERT_EQ(namesOf(members), payloadNames());
    for (size_t i = 0; i < count && i < members.size(); ++i) {
        std::string installed;
        std::string staged;
        ASSERT_TRUE(readBytes(stageFolder() + "\\" + members[i].name, staged)) << members[i].name;
        EXPECT_TRUE(readBytes(folder + members[i].name, installed)) << members[i].name;
        EXPECT_TRUE(installed == staged) << members[i].name;
    }
}

inline bool sameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

inline void expectShortcut(const std::string& link, const std::string& target, const std::string& workingFolder) {
    const ShortcutSeen seen = readShortcut(link);
    ASSERT_TRUE(seen.loaded) << link;
    EXPECT_TRUE(sameText(seen.target, target)) << link << ": " << seen.target;
    EXPECT_TRUE(sameText(seen.workingFolder, workingFolder)) << link << ": " << seen.workingFolder;
}

class RecordingStarter : public torvinst::ProgramStarter {
public:
    void start(const char* commandLine) override { started.emplace_back(commandLine); }
    std::vector<std::string> started;
};

}  // namespace torvinst_gui
