// torvinst.exe: shows the install dialog until it closes, asks about the
// read-me unless that was called off, and ends with exit code 1.
#include <windows.h>

#include <commctrl.h>

#include "install_dialog.h"
#include "installer_ports_win32.h"
#include "member_stream_decoder.h"
#include "platform_package_files.h"
#include "resource_package_win32.h"

namespace {
// The installer's one process-wide state, zero at start.
torvinst::InstallState installState;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace torvinst;
    char startDirectory[kPathSize] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof startDirectory, startDirectory);

    // Loads the themed common controls the manifest asks for.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    PlatformPackageFiles files;
    Win32ResourcePackage package(instance);
    MemberStreamDecoder decoder;
    Win32InstallPrompts prompts;
    RegistryShellFolders shellFolders;
    ShellLinkShortcuts shortcuts;
    WinExecStarter starter;
    InstallDialogSetup setup{installState, {files, package, decoder, prompts, shellFolders, shortcuts}};

    if (HWND dialog = createInstallDialog(instance, setup)) {
        prompts.setDialog(dialog);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        runDialogLoop(dialog);
        offerReadme(installState, prompts, starter);
    }
    if (length > 0 && length < sizeof startDirectory) SetCurrentDirectoryA(startDirectory);
    return 1;
}
