// Shows torvinst's dialog for tools/screenshots.sh, in one process:
//   prints the dialog's frame, then waits for the file "go1" in the current
//   folder; presses Install; half way through the package prints the frame
//   again and waits for "go2" before it lets the installation finish.
// A frame is printed as "WIDTHxHEIGHT+X+Y" (screen pixels). Shortcuts are not
// made, so the screenshot prefix's Start menu and desktop stay as they were.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "install_dialog.h"
#include "installer_ports_win32.h"
#include "member_stream_decoder.h"
#include "platform_package_files.h"
#include "resource_package_win32.h"

namespace {

using namespace torvinst;

void printFrame(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    std::printf("%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top, frame.left, frame.top);
    std::fflush(stdout);
}

// Keeps the window painted until the file `name` appears.
void waitFor(const char* name) {
    while (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(50);
    }
}

class NoShortcuts : public ShortcutMaker {
public:
    void begin() override {}
    void end() override {}
    long create(const char*, const char*, const char*) override { return 0; }
};

class HalfWay : public ExtractionProgress {
public:
    explicit HalfWay(HWND& dialog) : dialog_(dialog) {}
    void memberExtracted(const InstallState& state) override {
        if (++members_ != 29 || state.packageSize == 0) return;
        printFrame(dialog_);
        waitFor("go2");
    }

private:
    HWND& dialog_;
    int members_ = 0;
};

}  // namespace

int main() {
    static InstallState state;
    PlatformPackageFiles files;
    Win32ResourcePackage package(GetModuleHandleA(nullptr));
    MemberStreamDecoder decoder;
    Win32InstallPrompts prompts;
    RegistryShellFolders shellFolders;
    NoShortcuts shortcuts;
    HWND dialog = nullptr;
    HalfWay halfWay(dialog);
    InstallDialogSetup setup{state, {files, package, decoder, prompts, shellFolders, shortcuts}, &halfWay};
    dialog = createInstallDialog(GetModuleHandleA(nullptr), setup);
    if (dialog == nullptr) {
        std::fprintf(stderr, "the dialog could not be created\n");
        return 1;
    }
    prompts.setDialog(dialog);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    printFrame(dialog);
    waitFor("go1");
    SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return IsWindow(dialog) ? 1 : 0;
}
