// The installer's process-wide state: one record, zero at start, that the
// install dialog owns and package extraction shares. Extraction reads the
// folder and the temporary file's name and reports its progress through it.
#pragma once
#include <cstdint>

namespace torvinst {

// Paths are at most 260 bytes including the terminating NUL.
constexpr uint32_t kPathSize = 260;

struct InstallState {
    char targetFolder[kPathSize];       // install folder; ends in a backslash once Install is pressed
    char tempFileName[kPathSize];       // the temporary package's path while it exists, else empty
    char currentMemberName[kPathSize];  // member being written, for the progress pane
    bool desktopIcon;                   // "Add icon to desktop" was ticked when Install was pressed
    bool cancelled;                     // Cancel was pressed: extraction stops before the next member
    bool installing;                    // Install was pressed: the progress pane shows the bar
    bool skipReadmeOffer;               // the final read-me question is not asked
    uint32_t progressBytes;             // package bytes consumed: offset of the next record
    uint32_t packageSize;               // size of the package: full scale of the bar
};

}  // namespace torvinst
