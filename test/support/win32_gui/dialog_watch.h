// Dialog boxes and message boxes of the thread under test. They run modal
// loops of their own, so a thread timer looks for them from inside those
// loops, hands each to the test, and presses the button the test chooses.
// Also: clicks, keys, and the messages left in the queue.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "window_query.h"

namespace win32_gui {

// ---- clicks and keys ----

inline void ClickButton(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Presses a button of a box another loop runs: posted, as a click would come.
inline void AnswerBox(HWND box, int id) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// A key pressed and released, posted to `target` for its message loop, with
// the repeat count and transition bits the keyboard gives.
inline void PostKey(HWND target, UINT key) {
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// Keys pressed and released on the keyboard, in order: input for the
// foreground window's thread, which takes it from its queue whenever it
// next reads input (also inside a modal loop that starts later).
inline void TypeKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> input;
    for (WORD key : keys) {
        for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT one{};
            one.type = INPUT_KEYBOARD;
            one.ki.wVk = key;
            one.ki.dwFlags = flags;
            input.push_back(one);
        }
    }
    EXPECT_EQ(SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)), input.size());
}

// ---- the queue ----

// Dispatches what is queued, through `dialog`'s keyboard handling, as its
// loop would, until nothing is left or the dialog is gone.
inline void DispatchPending(HWND dialog) {
    MSG message;
    while (IsWindow(dialog) && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
    }
}

// Removes the quit message a destroyed dialog posted, so that later message
// boxes of the test run their loops.
inline void DrainQuit() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// ---- finding dialog boxes ----

namespace detail {
struct DialogSearch {
    const std::vector<HWND>& skipped;
    HWND found;
};
// A callback of EnumThreadWindows: a lambda cannot be one where callbacks are stdcall (32-bit).
inline BOOL CALLBACK SeekDialogBox(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    if (ClassOf(window) != "#32770" || !IsWindowVisible(window)) return TRUE;
    for (HWND skip : search.skipped)
        if (skip == window) return TRUE;
    search.found = window;
    return FALSE;
}
}  // namespace detail

// The first visible dialog box (class #32770) among this thread's top-level
// windows that is not in `skipped`; nullptr when there is none.
inline HWND FindDialogBox(const std::vector<HWND>& skipped = {}) {
    detail::DialogSearch search{skipped, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &detail::SeekDialogBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// While alive, a thread timer looks for dialog boxes of this thread (other
// than `ignored`, the window under test) inside whatever modal loop runs and
// hands each new one to `handle`, then presses the button it returns unless
// `handle` closed the box itself; 0 means "not ready yet": the box is
// offered again at the next tick. One catcher at a time.
class DialogCatcher {
public:
    DialogCatcher(HWND ignored, std::function<int(HWND)> handle) : handle_(std::move(handle)) {
        if (ignored != nullptr) handled_.push_back(ignored);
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
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogCatcher* self = active();
        if (self == nullptr) return;
        HWND box = FindDialogBox(self->handled_);
        if (box == nullptr) return;
        const int answer = self->handle_(box);
        if (answer == 0) return;
        self->handled_.push_back(box);
        // A box the handler closed is hidden at once; its loop ends by itself.
        if (IsWindowVisible(box)) AnswerBox(box, answer);
    }

    std::function<int(HWND)> handle_;
    std::vector<HWND> handled_;  // and the ignored window
    UINT_PTR timer_ = 0;
};

// Runs `action`; if it opens a dialog box (which runs its own message loop),
// `inspect` sees it open before OK closes it (unless `inspect` closed it).
// Returns whether one was seen. A second box is a failure of the test, and
// is answered with OK so that the test goes on.
inline bool WatchDialog(const std::function<void()>& action, const std::function<void(HWND)>& inspect) {
    bool seen = false;
    DialogCatcher catcher(nullptr, [&](HWND dialog) {
        if (seen) {
            ADD_FAILURE() << "a second dialog box opened: " << WindowText(dialog);
        } else {
            seen = true;
            inspect(dialog);
        }
        return IDOK;
    });
    action();
    return seen;
}

// ---- message boxes ----

enum class BoxIcon { none, error, warning, information, other };

// What a message box shows.
struct MessageBoxSeen {
    std::string caption;
    std::vector<std::string> texts;  // its visible non-empty labels, in order
    BoxIcon icon = BoxIcon::none;
    HWND owner = nullptr;
    std::vector<int> buttons;  // ids of the visible buttons

    // The message, its labels one per line (a box has one).
    std::string text() const {
        std::string all;
        for (const std::string& t : texts) all += (all.empty() ? "" : "\n") + t;
        return all;
    }
};

inline MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.caption = WindowText(box);
    seen.owner = GetWindow(box, GW_OWNER);
    const struct {
        LPCSTR id;
        BoxIcon icon;
    } icons[] = {{IDI_ERROR, BoxIcon::error}, {IDI_WARNING, BoxIcon::warning}, {IDI_INFORMATION, BoxIcon::information}};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::string kind = ClassOf(child);
        if (kind == "Button") {
            seen.buttons.push_back(GetDlgCtrlID(child));
        } else if (kind == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
            if (shown == nullptr) continue;
            seen.icon = BoxIcon::other;
            for (const auto& i : icons)
                if (shown == LoadIconA(nullptr, i.id)) seen.icon = i.icon;
        } else if (kind == "Static" && !WindowText(child).empty()) {
            seen.texts.push_back(WindowText(child));
        }
    }
    return seen;
}

// While alive, records every message box of this thread (other than
// `ignored`) and answers OK, or `yesNoAnswer` to a question.
class BoxRecorder {
public:
    explicit BoxRecorder(HWND ignored, int yesNoAnswer = IDNO)
        : catcher_(ignored, [this, yesNoAnswer](HWND box) {
              seen.push_back(ReadMessageBox(box));
              if (onBox) onBox(seen.back());
              for (int id : seen.back().buttons)
                  if (id == IDYES) return yesNoAnswer;
              return IDOK;
          }) {}
    std::vector<MessageBoxSeen> seen;
    std::function<void(const MessageBoxSeen&)> onBox;  // called while the box is on screen

private:
    DialogCatcher catcher_;
};

}  // namespace win32_gui
