/*
 * Runs the installer's modeless dialog. createInstallDialog hands an InstallDialogSetup to the
 * dialog procedure, which keeps it in DWLP_USER and gives its InstallState to the progress pane
 * through GWLP_USERDATA. OK runs the whole install on this same thread, and PaneRepaint makes the
 * pane paint after each member because no messages are handled meanwhile. OK and Cancel both
 * destroy the dialog, and WM_DESTROY posts the quit message that ends runDialogLoop, so the loop
 * must follow createInstallDialog.
 */
#include "install_dialog.h"

#include <shlobj.h>

#include <cstring>

#include "dialog_layout.h"
#include "resource_ids.h"

namespace torvinst {

namespace {

constexpr char kBrowseTitle[] = "Select directory for Lumivane...";

// Repaints the progress pane at once after each member, then tells the observer.
class PaneRepaint : public ExtractionProgress {
public:
    PaneRepaint(HWND pane, ExtractionProgress* observer) : pane_(pane), observer_(observer) {}
    void memberExtracted(const InstallState& state) override {
        // RDW_UPDATENOW paints before returning, which matters because extraction keeps the
        // message loop from running.
        RedrawWindow(pane_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        if (observer_ != nullptr) observer_->memberExtracted(state);
    }

private:
    HWND pane_;
    ExtractionProgress* observer_;
};

// Every message but painting goes to the default window procedure, not to
// the static control's own.
LRESULT CALLBACK progressPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    // Until onInitDialog stores the state, the user data is zero, so early messages fall through
    // to the default procedure.
    const auto* state = reinterpret_cast<const InstallState*>(GetWindowLongPtrA(pane, GWLP_USERDATA));
    if (state != nullptr && (message == WM_PAINT || message == WM_PRINTCLIENT)) {
        RECT client;
        GetClientRect(pane, &client);
        // WM_PRINTCLIENT brings its own device context in wParam and needs no BeginPaint and
        // EndPaint pair.
        if (message == WM_PRINTCLIENT) {
            paintProgressPane(reinterpret_cast<HDC>(wParam), client, *state);
            return 0;
        }
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(pane, &paint);
        paintProgressPane(dc, client, *state);
        EndPaint(pane, &paint);
        return 0;
    }
    return DefWindowProcA(pane, message, wParam, lParam);
}

void setIcon(HWND dialog, HINSTANCE instance, WPARAM which, int size) {
    // With LR_SHARED the system owns the loaded icon, so it is never destroyed here; a missing
    // icon leaves the default.
    HANDLE icon = LoadImageA(instance, MAKEINTRESOURCEA(TV_IDI_INSTALLER), IMAGE_ICON, size, size, LR_SHARED);
    if (icon != nullptr) SendMessageA(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

void onInitDialog(HWND dialog, InstallDialogSetup& setup) {
    RECT desktop;
    RECT frame;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(dialog, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const PixelPoint origin =
        centredOrigin(desktop.right - desktop.left, desktop.bottom - desktop.top, width, height);
    MoveWindow(dialog, origin.x, origin.y, width, height, FALSE);

    SetDlgItemTextA(dialog, TV_IDC_FOLDER, setup.initialFolder);
    CheckDlgButton(dialog, TV_IDC_DESKTOP, setup.initialDesktop ? BST_CHECKED : BST_UNCHECKED);
    HWND pane = GetDlgItem(dialog, TV_IDC_PROGRESS);
    // The state pointer is stored before the window procedure is replaced, so the first message
    // that reaches progressPaneProc already finds it.
    SetWindowLongPtrA(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&setup.state));
    SetWindowLongPtrA(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&progressPaneProc));

    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    setIcon(dialog, instance, ICON_BIG, GetSystemMetrics(SM_CXICON));
    setIcon(dialog, instance, ICON_SMALL, GetSystemMetrics(SM_CXSMICON));
}

// The folder browser, rooted at the desktop, file-system folders only; the
// chosen folder replaces the edit box's text.
void onBrowse(HWND dialog) {
    const HRESULT com = CoInitialize(nullptr);
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = dialog;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = kBrowseTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    if (LPITEMIDLIST chosen = SHBrowseForFolderA(&info)) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDListA(chosen, path)) SetDlgItemTextA(dialog, TV_IDC_FOLDER, path);
        CoTaskMemFree(chosen);
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

void onInstall(HWND dialog, InstallDialogSetup& setup) {
    // A second OK that arrives while the state already reports an install is ignored.
    if (setup.state.installing) return;
    char text[kPathSize] = {};
    // GetDlgItemTextA truncates the folder to kPathSize minus one characters and always ends the
    // text.
    GetDlgItemTextA(dialog, TV_IDC_FOLDER, text, sizeof text);
    takeInstallChoices(setup.state, text, IsDlgButtonChecked(dialog, TV_IDC_DESKTOP) == BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    // The pane shows the (empty) bar from now on, also behind an error box.
    HWND pane = GetDlgItem(dialog, TV_IDC_PROGRESS);
    RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PaneRepaint progress(pane, setup.observer);
    // runInstall returns only when the install has ended; its result stays in setup for the caller
    // after the loop, and the dialog goes whatever the outcome.
    setup.result = InstallFlow(setup.state, setup.ports).runInstall(&progress);
    DestroyWindow(dialog);
}

INT_PTR CALLBACK installDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // DWLP_USER is set before anything else; messages that come before WM_INITDIALOG find no
        // setup and return FALSE at the check below.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        onInitDialog(dialog, *reinterpret_cast<InstallDialogSetup*>(lParam));
        return TRUE;  // the platform sets the default focus
    }
    auto* setup = reinterpret_cast<InstallDialogSetup*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (setup == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            onInstall(dialog, *setup);
            return TRUE;
        case IDCANCEL:  // also the caption's close box and Escape
            cancelInstall(setup->state);
            DestroyWindow(dialog);
            return TRUE;
        case TV_IDC_BROWSE:
            onBrowse(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        // This makes GetMessageA in runDialogLoop return zero, which ends the loop.
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

HWND createInstallDialog(HINSTANCE instance, InstallDialogSetup& setup) {
    return CreateDialogParamA(instance, MAKEINTRESOURCEA(TV_IDD_INSTALL), nullptr, &installDialogProc,
                              reinterpret_cast<LPARAM>(&setup));
}

void runDialogLoop(HWND dialog) {
    MSG message;
    // The loop also ends on -1, a GetMessageA error. IsWindow covers messages that still arrive
    // after the dialog is gone, and IsDialogMessageA gives the dialog its Tab, Enter and Escape
    // keys.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsWindow(dialog) && IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void paintProgressPane(HDC dc, const RECT& client, const InstallState& state) {
    // Before the install, only the background and an etched bottom line are drawn; COLOR_BTNFACE +
    // 1 is the system-colour form of a brush.
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    if (!state.installing) {
        RECT line = client;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_BOTTOM);
        return;
    }
    // The layout is relative to the pane, so each rectangle is shifted by the client origin; the
    // filled part starts at the bar's inside and is filledWidth wide, worked out from
    // progressBytes against packageSize.
    const ProgressPaneLayout layout = layoutProgressPane(client.right - client.left, client.bottom - client.top,
                                                         state.progressBytes, state.packageSize);
    RECT bar = {client.left + layout.bar.left, client.top + layout.bar.top, client.left + layout.bar.right,
                client.top + layout.bar.bottom};
    DrawEdge(dc, &bar, EDGE_SUNKEN, BF_RECT);
    RECT filled = {client.left + layout.inside.left, client.top + layout.inside.top,
                   client.left + layout.inside.left + layout.filledWidth, client.top + layout.inside.bottom};
    FillRect(dc, &filled, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));

    HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
    const char* name = state.currentMemberName;
    // strnlen bounds the name at kPathSize characters, and the previous font is selected back
    // afterwards.
    const size_t length = strnlen(name, kPathSize);
    TextOutA(dc, client.left + layout.textX, client.top + layout.textBottom, name, static_cast<int>(length));
    SelectObject(dc, previousFont);
}

}  // namespace torvinst
