/*
 * Runs an install with no window, turns its outcome into an exit code, and writes the install
 * record after a silent or a dialog install. runSilentInstall wraps the caller's ports in layers:
 * NotingFiles in front of InUseReplacingFiles in front of the real files, the recorder between the
 * flow and the shortcut maker, and prompts that only log. Once the files are in place, the
 * recorder's list is passed through withWaitingFiles with the replacing layer and handed to
 * writeInstallRecord. recordAfterDialog does the same recording for the dialog but reports through
 * prompts instead of an exit code.
 */
#include "silent_install.h"

#include "text_paths.h"

namespace torvinst {

// Shown only by recordAfterDialog; the silent path turns the same failure into kExitUnpack.
const InstallMessage kRecordFailed = {
    "Setup can not write the uninstaller or the entry in the list of programs!\nYou can remove the program by hand.",
    "Warning..!", MessageIcon::warning, false, false};

const char* requestedFolder(const Switches& switches) {
    return switches.hasFolder ? switches.folder.c_str() : kDefaultInstallFolder;
}

int silentExitCode(InstallResult result) {
    // A switch without a default: a result added to the flow and not given
    // its exit code here does not compile.
    switch (result) {
    case InstallResult::installed:
    case InstallResult::installedNoShortcuts:
        return kExitInstalled;
    case InstallResult::tempFileFailed:
        return kExitTempFile;
    case InstallResult::folderRefused:
        return kExitBadSwitch;
    case InstallResult::folderUnusable:
    case InstallResult::cancelled:
    case InstallResult::unpackFailed:
        return kExitUnpack;
    }
    // Reached only for a value outside the enumerators, which gets the unpack code.
    return kExitUnpack;
}

bool shortcutsForAllUsers(const Switches& switches, bool elevated) {
    // Example: /S, elevated, no /CURRENTUSER gives the common folders; /ALLUSERS alone gives them
    // even without elevation; /S without elevation gives the user's.
    return switches.allUsers || (switches.silent && elevated && !switches.currentUser);
}

int runSilentInstall(InstallState& state, const Switches& switches, InstallPorts ports, ShellFolderKey& machineFolders,
                     RecordPlatform& record, InstallLog& log) {
    // No forward: every message is only logged.
    LoggedPrompts prompts(log, nullptr);
    InstallRecorder recorder(log, ports.shortcuts);
    InUseReplacingFiles replacing(ports.files, log);
    NotingFiles files(replacing, log);
    CommonFolderKey commonFolders(machineFolders);
    // One choice sets both the recorder's folder kind and the Shell Folders key the flow reads, so
    // the shortcuts made and the folders recorded agree.
    const bool common = shortcutsForAllUsers(switches, record.elevated());
    recorder.useCommonFolders(common);
    ShellFolderKey& shellFolders = common ? static_cast<ShellFolderKey&>(commonFolders) : ports.shellFolders;
    const InstallPorts silent{files, ports.package, ports.decoder, prompts, shellFolders, recorder};
    takeInstallChoices(state, requestedFolder(switches), !switches.noIcon);
    InstallFlow flow(state, silent);
    const InstallResult installed = flow.runInstall(&recorder);  // makes the folder absolute first
    // A refused folder ends with code 4, its reason logged, and no record.
    if (installed == InstallResult::folderRefused) {
        log.line("folder refused " + withoutBackslash(state.targetFolder) + ": " + folderProblemText(flow.folderProblem()));
        return silentExitCode(installed);
    }
    if (!filesInPlace(installed)) {
        // The message says what failed; this line says where and why.
        if (!files.failure().empty()) log.line("failed " + files.failure());
        return silentExitCode(installed);
    }
    const UninstallList made = withWaitingFiles(recorder.made(), replacing, state.targetFolder);
    // A record that cannot be written gives 3, the same code as a failed unpack.
    if (writeInstallRecord(state.targetFolder, made, record, log) != RecordResult::written) return kExitUnpack;
    // 3010 is returned only after the record has been written.
    if (!replacing.restartNeeded()) return kExitInstalled;
    prompts.show(kRestartNeeded);
    return kExitRestartNeeded;
}

void recordAfterDialog(InstallResult result, const InstallState& state, const InstallRecorder& recorder,
                       const InUseReplacingFiles& replacing, RecordPlatform& record, InstallLog& log,
                       InstallPrompts& prompts) {
    // Without the files in place there is nothing to record.
    if (!filesInPlace(result)) return;
    const UninstallList made = withWaitingFiles(recorder.made(), replacing, state.targetFolder);
    if (writeInstallRecord(state.targetFolder, made, record, log) != RecordResult::written)
        prompts.show(kRecordFailed);
    // The restart message is shown even when the record failed.
    if (replacing.restartNeeded()) prompts.show(kRestartNeeded);
}

}  // namespace torvinst
