// torvinst.exe: shows the install dialog until it closes, leaves the record
// for the uninstaller when it installed, asks about the read-me unless that
// was called off, and ends with exit code 1. With /S it installs without a
// window and ends with the silent install's exit code.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "admin_win32.h"
#include "install_dialog.h"
#include "installer_ports_win32.h"
#include "member_stream_decoder.h"
#include "platform_package_files.h"
#include "resource_package_win32.h"
#include "silent_install.h"

namespace {
// The installer's one process-wide state, zero at start.
torvinst::InstallState installState;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    using namespace torvinst;
    searchLibrariesInSystemFolderOnly();
    const Switches switches = parseSwitches(commandLine, SwitchSet::installer);
    if (switches.help && switches.bad.empty()) {
        const std::string text = installerHelp();
        if (!switches.silent)
            Win32InstallPrompts().show({text.c_str(), kHelpCaption, MessageIcon::information, false, false});
        return 0;
    }
    FileLog logFile;
    SystemClock clock;
    TimedLog log(logFile, clock);
    if (!switches.bad.empty() || (!switches.logFile.empty() && !logFile.open(switches.logFile))) {
        const std::string text = "Unknown switch, or one whose value can not be used:\n" +
                                 (switches.bad.empty() ? "/LOG=" + switches.logFile : switches.bad) +
                                 "\nUse: " + kInstallerUsage;
        if (!switches.silent) Win32InstallPrompts().show({text.c_str(), "Error..!", MessageIcon::error, false, false});
        return kExitBadSwitch;
    }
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
    RegistryShellFolders machineFolders(HKEY_LOCAL_MACHINE);
    ShellLinkShortcuts shortcuts;
    WinExecStarter starter;
    Win32RecordPlatform record;
    if (switches.silent) {
        const int code = runSilentInstall(installState, switches,
                                          {files, package, decoder, prompts, shellFolders, shortcuts}, machineFolders,
                                          record, log);
        if (length > 0 && length < sizeof startDirectory) SetCurrentDirectoryA(startDirectory);
        return code;
    }
    // The switches preset the dialog; the log hears every message and notes what is made.
    LoggedPrompts loggedPrompts(log, &prompts);
    InstallRecorder recorder(log, shortcuts);
    InUseReplacingFiles replacing(files, log);
    NotingFiles notingFiles(replacing, log);
    // In the dialog only /ALLUSERS takes the folders every user sees.
    CommonFolderKey commonFolders(machineFolders);
    const bool common = shortcutsForAllUsers(switches, false);
    recorder.useCommonFolders(common);
    InstallDialogSetup setup{installState,
                             {notingFiles, package, decoder, loggedPrompts,
                              common ? static_cast<ShellFolderKey&>(commonFolders) : shellFolders, recorder},
                             &recorder,
                             requestedFolder(switches),
                             !switches.noIcon};

    if (HWND dialog = createInstallDialog(instance, setup)) {
        prompts.setDialog(dialog);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        runDialogLoop(dialog);
        recordAfterDialog(setup.result, installState, recorder, replacing, record, log, loggedPrompts);
        offerReadme(installState, loggedPrompts, starter);
    }
    if (length > 0 && length < sizeof startDirectory) SetCurrentDirectoryA(startDirectory);
    return 1;
}
