#include "silent_install.h"

namespace torvinst {

const InstallMessage kRecordFailed = {
    "Setup can not write the uninstaller or the entry in the list of programs!\nYou can remove the program by hand.",
    "Warning..!", MessageIcon::warning, false, false};

const char* requestedFolder(const Switches& switches) {
    return switches.hasFolder ? switches.folder.c_str() : kDefaultInstallFolder;
}

bool installSucceeded(const InstallState& state) { return state.installing && !state.skipReadmeOffer; }

int runSilentInstall(InstallState& state, const Switches& switches, InstallPorts ports, RecordPlatform& record,
                     InstallLog& log) {
    LoggedPrompts prompts(log, nullptr);
    InstallRecorder recorder(log, ports.shortcuts);
    const InstallPorts silent{ports.files, ports.package, ports.decoder, prompts, ports.shellFolders, recorder};
    takeInstallChoices(state, requestedFolder(switches), !switches.noIcon);
    InstallFlow(state, silent).runInstall(&recorder);  // makes the folder absolute first
    if (!installSucceeded(state)) return prompts.lastShown() == &kTempFileFailed ? kExitTempFile : kExitUnpack;
    const RecordResult result = writeInstallRecord(state.targetFolder, recorder.made(), record, log);
    return result == RecordResult::written ? kExitInstalled : kExitUnpack;
}

void recordAfterDialog(const InstallState& state, const InstallRecorder& recorder, RecordPlatform& record,
                       InstallLog& log, InstallPrompts& prompts) {
    if (!installSucceeded(state)) return;
    if (writeInstallRecord(state.targetFolder, recorder.made(), record, log) != RecordResult::written)
        prompts.show(kRecordFailed);
}

}  // namespace torvinst
