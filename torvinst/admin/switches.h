// The switches of torvinst and of its uninstaller, read from the command
// line (the part after the program's name) without regard to case:
//   /S          no window and no message box
//   /NOICON     no desktop shortcut (installer)
//   /LOG=file   a plain-text log of what was made (installer)
//   /ALLUSERS   shortcuts in the folders every user sees (installer)
//   /CURRENTUSER shortcuts in the current user's folders under /S (installer)
//   /? /H /HELP the switches and exit codes in a message box (installer)
//   /D=folder   the install folder; it comes last and runs to the end of the
//               line, spaces included, or the whole switch is quoted:
//               "/D=C:\Lumi Test"
// Any switch may be quoted as a whole. The uninstaller's copy in the
// temporary folder also gets /PARENT=id, the process it waits for.
#pragma once
#include <cstdint>
#include <string>

namespace torvinst {

enum class SwitchSet { installer, uninstaller };

struct Switches {
    bool silent = false;
    bool help = false;  // /?, /H or /HELP
    bool noIcon = false;
    bool allUsers = false;     // /ALLUSERS
    bool currentUser = false;  // /CURRENTUSER; never together with /ALLUSERS
    std::string logFile;  // empty: no log
    bool hasFolder = false;
    std::string folder;
    uint32_t parent = 0;  // the uninstaller's /PARENT=, 0 when not given
    std::string bad;      // the first switch not understood, or of a value that is not usable; empty when none
};

Switches parseSwitches(const char* commandLine, SwitchSet set);

// One row of the installer's help: a switch and what it does, or an exit
// code and what it means. The README's tables say the same, word for word
// (a test compares them).
struct HelpRow {
    const char* name;
    const char* text;
};
extern const HelpRow kSwitchHelp[7];
extern const HelpRow kExitCodeHelp[6];

// The help's text, for its message box: the usage line, then the rows.
std::string installerHelp();
extern const char kHelpCaption[];
// "torvinst.exe [/S] [/NOICON] [/ALLUSERS | /CURRENTUSER] [/LOG=file] [/D=folder]": the help's first
// line, and the error box's for a switch it does not know.
extern const char kInstallerUsage[];

}  // namespace torvinst
