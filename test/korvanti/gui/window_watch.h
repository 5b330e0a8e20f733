// Helpers of the window tests: watch for the dialog box or message box that
// a command opens (they run message loops of their own) and read it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace korvanti::window_watch {

inline std::string WindowText(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// ---- dialogs: watch the first dialog box the thread shows, then press OK ----

struct DialogWatch {
    std::function<void(HWND)> inspect;
    bool seen = false;
    int ticks = 0;
};
inline DialogWatch* activeWatch = nullptr;

inline BOOL CALLBACK FindDialog(HWND window, LPARAM result) {
    if (ClassOf(window) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

inline void CALLBACK WatchTick(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) {
        if (++activeWatch->ticks > 250) {
            KillTimer(nullptr, timer);
        }
        return;
    }
    KillTimer(nullptr, timer);
    activeWatch->seen = true;
    activeWatch->inspect(dialog);
    // Unless `inspect` closed it already (a closed dialog is hidden at once).
    if (IsWindowVisible(dialog)) {
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
}

// Runs `action`; if it opens a dialog box (which runs its own message loop),
// `inspect` sees it open before OK closes it. Returns whether one was seen.
inline bool WatchDialog(const std::function<void()>& action, std::function<void(HWND)> inspect) {
    DialogWatch watch{std::move(inspect)};
    activeWatch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchTick);
    action();
    KillTimer(nullptr, timer);
    activeWatch = nullptr;
    return watch.seen;
}

// ---- message boxes ----

// The texts and icon of a message box.
struct MessageBoxSeen {
    std::string caption;
    std::vector<std::string> texts;
    bool stopIcon = false;
    HWND owner = nullptr;
};

inline MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.caption = WindowText(box);
    seen.owner = GetWindow(box, GW_OWNER);
    HICON stop = LoadIconA(nullptr, MAKEINTRESOURCEA(32513));  // the system's stop icon
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) != "Static") {
            continue;
        }
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            seen.stopIcon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == stop;
        } else if (!WindowText(child).empty()) {
            seen.texts.push_back(WindowText(child));
        }
    }
    return seen;
}

}  // namespace korvanti::window_watch
