#include "level_app.h"

#include <commctrl.h>

#include "registry_win32.h"
#include "resource_ids.h"

namespace qulevel {

LevelState levelState;

namespace {

Win32SettingRegistry userRegistry;

// The system's text for a registry error, without its line break.
std::string systemReason(long error) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

// A message box, with the keys typed before it appeared dropped: an Enter
// pressed twice on OK must not close the restart message unseen.
int showMessage(HWND owner, const char* text, UINT style) {
    MSG key;
    while (PeekMessageA(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    return MessageBoxA(owner, text, kProgramTitle, style);
}

// Sizes and centres the main window around the dialog that is opening.
void placeAroundDialog(HWND dialog) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    const ScreenMetrics metrics = {GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYDLGFRAME),
                                   GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const WindowPlacement place =
        placeMainWindow(frame.right - frame.left, frame.bottom - frame.top, metrics);
    SetWindowPos(levelState.mainWindow, nullptr, place.x, place.y, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// LevelDialog opening: the box shows the setting read now, and has the focus.
void showSetting(HWND dialog) {
    readIconBpp(*levelState.registry, levelState.text);
    levelState.iconLevel = iconLevelOf(levelState.text);
    HWND box = GetDlgItem(dialog, QL_IDC_ALL_COLORS);
    SendMessageA(box, BM_SETCHECK, showsAllColors(levelState.iconLevel) ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
    levelState.dialogFocus = box;
}

// Leaving LevelDialog: OK writes if the box changed, and the user is told
// what happened.
void leaveSetting(HWND dialog, LevelExit exit) {
    const bool ticked = SendMessageA(GetDlgItem(dialog, QL_IDC_ALL_COLORS), BM_GETCHECK, 0, 0) == BST_CHECKED;
    const LevelOutcome outcome = leaveLevelDialog(*levelState.registry, levelState.iconLevel, ticked, exit);
    if (outcome.result == LevelResult::kChanged) {
        LoadStringA(levelState.instance, QL_IDS_RESTART, levelState.text, kTextBufferSize);
        showMessage(dialog, levelState.text, MB_OK);
    } else if (outcome.result == LevelResult::kWriteFailed) {
        const std::string message = writeFailedMessage(outcome.error, systemReason(outcome.error));
        showMessage(dialog, message.c_str(), MB_OK | MB_ICONERROR);
    }
}

// Closing: the dialog goes on its close request, the main window after it.
void closeDialog(HWND dialog, int id) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EndDialog(dialog, id);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        levelState.dialog = dialog;
        placeAroundDialog(dialog);
        if (lParam == QL_IDD_LEVEL) {
            showSetting(dialog);
            return FALSE;  // the focus is set
        }
        return TRUE;
    case WM_COMMAND: {
        // OK and Enter give IDOK; Cancel and Escape give IDCANCEL, in either dialog.
        const int id = LOWORD(wParam);
        if (id != IDOK && id != IDCANCEL) {
            break;
        }
        if (levelState.dialogId == QL_IDD_LEVEL) {
            leaveSetting(dialog, id == IDOK ? LevelExit::kOk : LevelExit::kCancel);
        }
        closeDialog(dialog, id);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(dialog);
        PostMessageA(levelState.mainWindow, WM_CLOSE, 0, 0);
        return TRUE;
    case WM_DESTROY:
        // Also when the main window is closed directly and takes its child.
        levelState.dialog = nullptr;
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Leaving the window: remember which of the dialog's controls had
        // the focus, so that coming back returns it there.
        if (LOWORD(wParam) == WA_INACTIVE && levelState.dialog != nullptr &&
            IsChild(levelState.dialog, GetFocus())) {
            levelState.dialogFocus = GetFocus();
        }
        return DefWindowProcA(window, message, wParam, lParam);  // focuses the window when activated
    case WM_SETFOCUS:
        // The focus goes on into the dialog: to the control that had it, or
        // the one the dialog chooses.
        if (levelState.dialog != nullptr) {
            SetFocus(IsChild(levelState.dialog, levelState.dialogFocus) ? levelState.dialogFocus : levelState.dialog);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the dialog covers the client area
    case WM_DESTROY:
        levelState.mainWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

bool registerLevelClass(HINSTANCE instance) {
    levelState.instance = instance;
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(QL_IDI_LEVEL));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = kWindowClass;  // no menu of that name: the window has none
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassA(&windowClass) != 0;
}

bool createLevelWindows(int dialogId, int showCommand) {
    if (levelState.registry == nullptr) {
        levelState.registry = &userRegistry;
    }
    levelState.mainWindow = CreateWindowExA(0, kWindowClass, kProgramTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                            0, 0, 0, 0, nullptr, nullptr, levelState.instance, nullptr);
    if (levelState.mainWindow == nullptr) {
        return false;
    }
    levelState.dialogId = dialogId;
    HWND dialog = CreateDialogParamA(levelState.instance, MAKEINTRESOURCEA(dialogId), levelState.mainWindow,
                                     dialogProc, dialogId);
    if (dialog == nullptr) {
        // A main window without its dialog could not be closed from the
        // keyboard and has no size: end instead.
        DestroyWindow(levelState.mainWindow);
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        return false;
    }
    levelState.dialog = dialog;
    ShowWindow(levelState.mainWindow, showCommand);
    ShowWindow(dialog, SW_SHOW);
    return true;
}

bool startQulevel(HINSTANCE instance, int showCommand) {
    if (!versionSupported(GetVersion())) {
        MessageBeep(MB_ICONHAND);
        showMessage(nullptr, kNeedsNewerSystem, MB_OK | MB_ICONERROR);
        return false;
    }
    if (HWND running = FindWindowA(kWindowClass, nullptr)) {
        ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
        return false;
    }
    if (!registerLevelClass(instance)) {
        return false;
    }
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    HDC screen = GetDC(nullptr);
    levelState.displayDepth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);

    return createLevelWindows(dialogForDepth(levelState.displayDepth), showCommand);
}

int runMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (levelState.dialog != nullptr && IsDialogMessageA(levelState.dialog, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

int runQulevel(HINSTANCE instance, int showCommand) {
    if (!startQulevel(instance, showCommand)) {
        return 0;
    }
    return runMessageLoop();
}

}  // namespace qulevel
