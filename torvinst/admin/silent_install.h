// torvinst started with switches: the silent install with its exit codes,
// and the record that every successful install leaves, silent or not.
#pragma once
#include "files_in_use.h"
#include "install_record.h"
#include "switches.h"

namespace torvinst {

// Exit codes of a silent install (an interactive one always ends with 1).
constexpr int kExitInstalled = 0;  // installed; a shortcut warning is logged and still gives 0
constexpr int kExitTempFile = 2;   // the temporary file could not be made
constexpr int kExitUnpack = 3;     // the package could not be unpacked or written
constexpr int kExitBadSwitch = 4;  // a switch it does not know, or an unusable value
constexpr int kExitRestartNeeded = 3010;  // installed; files in use are replaced at the next restart

// Told when the install record could not be written after an interactive install.
extern const InstallMessage kRecordFailed;

// The folder the switches ask for, or the dialog's default.
const char* requestedFolder(const Switches& switches);

// The silent install's exit code for what the installation came to (before
// its record is written).
int silentExitCode(InstallResult result);

// The shortcuts go to the folders every user sees when /ALLUSERS asks for it,
// and under /S with administrator rights unless /CURRENTUSER keeps them the user's.
bool shortcutsForAllUsers(const Switches& switches, bool elevated);

// Installs as Install with the switches' folder and desktop choice would,
// with no window and no question; every message goes to the log. The
// shortcuts go to the user's folders (ports.shellFolders) or to those every
// user sees (the machine's Shell Folders key, `machineFolders`), as
// shortcutsForAllUsers says. Leaves the install record when the files are in
// place. Returns the exit code.
int runSilentInstall(InstallState& state, const Switches& switches, InstallPorts ports, ShellFolderKey& machineFolders,
                     RecordPlatform& record, InstallLog& log);

// After the dialog: when the files are in place, writes the record of the
// installation in `state`'s folder with what `recorder` noted, and says when
// members wait for the next restart (`replacing`); a failure is told
// through `prompts`.
void recordAfterDialog(InstallResult result, const InstallState& state, const InstallRecorder& recorder,
                       const InUseReplacingFiles& replacing, RecordPlatform& record, InstallLog& log,
                       InstallPrompts& prompts);

}  // namespace torvinst
