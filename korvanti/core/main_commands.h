// The main window's menu commands: the routing table from id to command,
// and the toggles of the test selection with their check marks.
// Plain C++ so that it is tested without a window; the Win32 layer only maps
// each routed command to its handler and the menu operations onto the menu.
#pragma once
#include <cstddef>
#include <optional>

#include "resource_ids.h"
#include "test_selection.h"

namespace korvanti {

static_assert(KV_CMD_DRIVE_Z - KV_CMD_DRIVE_C == 'Z' - 'C', "one id per drive letter");

// What the main window does for a routed command id.
enum class Command {
    kExit,
    kTestToggle,
    kDriveToggle,
    kLongTestsToggle,
    kRunCheckedTests,
    kLoad,
    kCompare,
    kSaveAs,
    kExport,
    kEnterDescription,
    kShowDescription,
    kHelp,
    kAbout,
};

// One row of the routing table: the ids first..last (inclusive) go to one
// command. The test items are not in it: their ids are the catalogue's.
struct CommandRoute {
    int first;
    int last;
    Command command;
};

// The routing table of the main window. Ids not in it (the greyed "Print")
// have no handler.
extern const CommandRoute kMainCommandTable[];
extern const size_t kMainCommandCount;

// The command of `id` (a test item's, or the routing table's), or none when
// the window does not answer it.
std::optional<Command> FindCommand(int id);

// The menu operations the toggles and the drive probe need.
class MenuMarks {
public:
    virtual ~MenuMarks() = default;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual void DeleteItem(int id) = 0;
};

// Drive items: the letter of a drive item ('C'..'Z'), or 0 for other ids;
// and the item of a letter ('C'..'Z').
char DriveOfCommand(int id);
int CommandOfDrive(char letter);

// The toggle of a test, drive or Long tests item: inverts the field of
// `selection` and sets the item's check mark to match. Returns false, and
// changes nothing, when `id` is none of these items.
bool ApplyToggle(int id, TestSelection& selection, MenuMarks& menu);

}  // namespace korvanti
