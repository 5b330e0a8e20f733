// The switches of torvinst and of its uninstaller, read from the command
// line (the part after the program's name) without regard to case:
//   /S          no window and no message box
//   /NOICON     no desktop shortcut (installer)
//   /LOG=file   a plain-text log of what was made (installer)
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
    bool noIcon = false;
    std::string logFile;  // empty: no log
    bool hasFolder = false;
    std::string folder;
    uint32_t parent = 0;  // the uninstaller's /PARENT=, 0 when not given
    std::string bad;      // the first switch not understood, or of a value that is not usable; empty when none
};

Switches parseSwitches(const char* commandLine, SwitchSet set);

}  // namespace torvinst
