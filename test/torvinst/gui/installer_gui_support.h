// Helpers of the installer's window tests: message boxes caught in-process,
// the package the program carries, the staged payload it was built from,
// shortcut files read back, the Shell Folders values, and pictures of a
// window's client area.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install_flow.h"
#include "member_header.h"
#include "resource_ids.h"

namespace torvinst_gui {

// ---- message boxes: each one the thread shows is read, then answered ----

enum class BoxIcon { none, error, warning, information, other };

struct SeenBox {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::none;
    HWND owner = nullptr;
    std::vector<int> buttons;  // ids of the visible buttons
};

inline std::string windowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

inline SeenBox readBox(HWND box) {
    SeenBox seen;
    seen.caption = windowText(box);
    seen.owner = GetWindow(box, GW_OWNER);
    const struct {
        LPCSTR id;
        BoxIcon icon;
    } icons[] = {{IDI_ERROR, BoxIcon::error}, {IDI_WARNING, BoxIcon::warning}, {IDI_INFORMATION, BoxIcon::information}};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::string kind = classOf(child);
        if (kind == "Button") {
            seen.buttons.push_back(GetDlgCtrlID(child));
        } else if (kind == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
            seen.icon = BoxIcon::other;
            for (const auto& i : icons)
                if (shown == LoadIconA(nullptr, i.id)) seen.icon = i.icon;
        } else if (kind == "Static" && !windowText(child).empty()) {
            seen.text = windowText(child);
        }
    }
    return seen;
}

// While alive, a thread timer looks for dialog boxes of this thread (other
// than `ignored`, the window under test) inside whatever modal loop runs and
// hands each new one to `handle`, then presses the button it returns; 0
// means "not ready yet": the box is offered again at the next tick.
class DialogCatcher {
public:
    DialogCatcher(HWND ignored, std::function<int(HWND)> handle) : ignored_(ignored), handle_(std::move(handle)) {
        active() = this;
        timer_ = SetTimer(nullptr, 0, 25, &DialogCatcher::tick);
    }
    ~DialogCatcher() {
        KillTimer(nullptr, timer_);
        active() = nullptr;
    }
    DialogCatcher(const DialogCatcher&) = delete;
    DialogCatcher& operator=(const DialogCatcher&) = delete;

private:
    static DialogCatcher*& active() {
        static DialogCatcher* catcher = nullptr;
        return catcher;
    }
    static BOOL CALLBACK find(HWND window, LPARAM found) {
        DialogCatcher* self = active();
        if (window == self->ignored_ || classOf(window) != "#32770" || !IsWindowVisible(window)) return TRUE;
        for (HWND done : self->handled_)
            if (done == window) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogCatcher* self = active();
        if (self == nullptr) return;
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &DialogCatcher::find, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr) return;
        const int answer = self->handle_(box);
        if (answer == 0) return;
        self->handled_.push_back(box);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    }

    HWND ignored_;
    std::function<int(HWND)> handle_;
    std::vector<HWND> handled_;
    UINT_PTR timer_ = 0;
};

// Records every message box and answers OK, or `yesNoAnswer` to a question.
class BoxRecorder {
public:
    explicit BoxRecorder(HWND ignored, int yesNoAnswer = IDNO)
        : catcher_(ignored, [this, yesNoAnswer](HWND box) {
              seen.push_back(readBox(box));
              if (onBox) onBox(seen.back());
              const auto& buttons = seen.back().buttons;
              for (int id : buttons)
                  if (id == IDYES) return yesNoAnswer;
              return IDOK;
          }) {}
    std::vector<SeenBox> seen;
    std::function<void(const SeenBox&)> onBox;  // called while the box is on screen

private:
    DialogCatcher catcher_;
};

// ---- files and paths ----

// A host path as Wine's drive Z: shows it.
inline std::string hostPathOnZ(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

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
inline std::string embeddedPackage() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(TV_IDR_PACKAGE), "MYFILE");
    if (found == nullptr) return {};
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                       SizeofResource(module, found));
}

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

// ---- pictures of a client area, drawn by WM_PRINTCLIENT into a bitmap ----

class ClientPicture {
public:
    explicit ClientPicture(HWND window) {
        RECT client;
        GetClientRect(window, &client);
        width_ = client.right;
        height_ = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
        GdiFlush();
    }
    ~ClientPicture() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    ClientPicture(const ClientPicture&) = delete;
    ClientPicture& operator=(const ClientPicture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF at(int x, int y) const {
        const uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of `colour` in row y.
    int countInRow(int y, COLORREF colour) const {
        int n = 0;
        for (int x = 0; x < width_; ++x) n += at(x, y) == colour ? 1 : 0;
        return n;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// ---- what an installation leaves ----

// Removes the quit message a destroyed dialog posted, so that later message
// boxes of the test run their loops.
inline void drainQuit() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

inline std::string stageFolder() { return hostPathOnZ(TORVINST_STAGE_DIR); }

// Every member of the package is under `folder` (ending in a backslash) with
// exactly the bytes of the staged payload file it was packed from.
inline void expectPayloadIn(const std::string& folder, size_t count) {
    const std::vector<PackageMember> members = membersOf(embeddedPackage());
    ASSERT_EQ(members.size(), 58u);
    for (size_t i = 0; i < count; ++i) {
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
