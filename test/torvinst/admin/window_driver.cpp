// Starts a program as a user or a deployment tool would, and watches the
// screen while it runs: every top-level window that appears (of any process,
// so also of programs it starts) is printed with its controls, and a dialog
// gets the next answer of the list pressed. Prints the program's exit code.
//   DRIVER_COMMAND='COMMAND LINE' window_driver.exe [--press BUTTON-TEXT]...
// The command line comes from the environment, so that it reaches the
// program exactly as written, quotes and spaces included.
// Output lines:
//   window CLASS "CAPTION"
//     CLASS id=N "TEXT" [checked|unchecked]
//   press "TEXT"
//   exit N | not started | timeout
// The driver's own exit code is 0 when the program ended, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 180000;
constexpr DWORD kPollMs = 100;

std::string oneLine(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        out += c == '\n' ? std::string(" / ") : std::string(1, c);
    }
    return out;
}

std::string textOf(HWND window) {
    char text[4096] = {};  // the help box's text is longer than 1 KB
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return oneLine(text);
}

std::string classOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string withoutAmpersand(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

struct Watch {
    std::set<HWND> seen;
    std::vector<HWND> fresh;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM param) {
    auto* watch = reinterpret_cast<Watch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() && IsWindowVisible(window) && watch->seen.insert(window).second)
        watch->fresh.push_back(window);
    return TRUE;
}

struct Controls {
    std::vector<HWND> list;
};

BOOL CALLBACK collectChild(HWND window, LPARAM param) {
    reinterpret_cast<Controls*>(param)->list.push_back(window);
    return TRUE;
}

// Prints the window and its controls; presses `answer` there when it is a
// dialog with a button of that text. True when it pressed.
bool describeAndAnswer(HWND window, const std::string* answer) {
    std::printf("window %s \"%s\"\n", classOf(window).c_str(), textOf(window).c_str());
    Controls controls;
    EnumChildWindows(window, &collectChild, reinterpret_cast<LPARAM>(&controls));
    HWND pressable = nullptr;
    for (HWND control : controls.list) {
        const std::string cls = classOf(control);
        const std::string text = textOf(control);
        std::string state;
        if (_stricmp(cls.c_str(), "Button") == 0) {
            const LONG style = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
            if (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX)
                state = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? " checked" : " unchecked";
            if (answer != nullptr && withoutAmpersand(text) == *answer) pressable = control;
        }
        std::printf("  %s id=%d \"%s\"%s\n", cls.c_str(), GetDlgCtrlID(control), text.c_str(), state.c_str());
    }
    if (pressable == nullptr) return false;
    std::printf("press \"%s\"\n", answer->c_str());
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(pressable), BN_CLICKED),
                 reinterpret_cast<LPARAM>(pressable));
    return true;
}

}  // namespace

int main() {
    const char* command = std::getenv("DRIVER_COMMAND");
    if (command == nullptr || *command == '\0') {
        std::fprintf(stderr, "usage: DRIVER_COMMAND='COMMAND LINE' window_driver.exe [--press TEXT]...\n");
        return 2;
    }
    std::vector<std::string> answers;
    for (int i = 1; i + 1 < __argc; ++i)
        if (std::strcmp(__argv[i], "--press") == 0) answers.emplace_back(__argv[++i]);
    std::string commandLine = command;

    Watch watch;
    EnumWindows(&collectTopLevel, reinterpret_cast<LPARAM>(&watch));  // what was there before
    watch.fresh.clear();

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("not started\n");
        return 1;
    }
    CloseHandle(process.hThread);
    size_t next = 0;
    DWORD waited = 0;
    DWORD status = WAIT_TIMEOUT;
    while (status == WAIT_TIMEOUT && waited < kTimeoutMs) {
        EnumWindows(&collectTopLevel, reinterpret_cast<LPARAM>(&watch));
        for (HWND window : watch.fresh) {
            const std::string* answer = next < answers.size() ? &answers[next] : nullptr;
            if (describeAndAnswer(window, answer)) ++next;
        }
        watch.fresh.clear();
        std::fflush(stdout);
        status = WaitForSingleObject(process.hProcess, kPollMs);
        waited += kPollMs;
    }
    if (status != WAIT_OBJECT_0) {
        std::printf("timeout\n");
        TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        return 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    std::printf("exit %lu\n", static_cast<unsigned long>(code));
    return 0;
}
