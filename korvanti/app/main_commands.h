// The main window's menu commands: their ids, the routing table from id to
// command, and the toggles of the test selection with their check marks.
// Plain C++ so that it is tested without a window; the Win32 layer only maps
// each routed command to its handler and the menu operations onto the menu.
#pragma once
#include <cstddef>

#include "resource_ids.h"
#include "test_selection.h"

namespace korvanti {

// Ids of menu 106 (resource_ids.h holds the numbers).
enum CommandId : int {
    kCmdLoad = KV_CMD_LOAD,
    kCmdCompare = KV_CMD_COMPARE,
    kCmdSaveAs = KV_CMD_SAVE_AS,
    kCmdExport = KV_CMD_EXPORT,
    kCmdPrint = KV_CMD_PRINT,
    kCmdExit = KV_CMD_EXIT,
    kCmdDhrystones = KV_CMD_DHRYSTONES,
    kCmdWhetstones = KV_CMD_WHETSTONES,
    kCmdEightQueens = KV_CMD_EIGHT_QUEENS,
    kCmdMatrixOperations = KV_CMD_MATRIX_OPERATIONS,
    kCmdNumberCrunching = KV_CMD_NUMBER_CRUNCHING,
    kCmdFloatingPointUnit = KV_CMD_FLOATING_POINT_UNIT,
    kCmdMemoryThroughput = KV_CMD_MEMORY_THROUGHPUT,
    kCmdDriveC = KV_CMD_DRIVE_C,  // "Drive C" .. "Drive Z": kCmdDriveC + (letter - 'C')
    kCmdDriveZ = KV_CMD_DRIVE_Z,
    kCmdRunCheckedTests = KV_CMD_RUN_CHECKED_TESTS,
    kCmdLongTests = KV_CMD_LONG_TESTS,
    kCmdEnterDescription = KV_CMD_ENTER_DESCRIPTION,
    kCmdShowDescription = KV_CMD_SHOW_DESCRIPTION,
    kCmdHelp = KV_CMD_HELP,
    kCmdAbout = KV_CMD_ABOUT,
};
static_assert(kCmdDriveZ - kCmdDriveC == 'Z' - 'C', "one id per drive letter");

constexpr int kMenuResourceId = KV_IDR_MAINMENU;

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
// command.
struct CommandRoute {
    int first;
    int last;
    Command command;
};

// The routing table of the main window. Ids not in it (the greyed "Print")
// have no handler.
extern const CommandRoute kMainCommandTable[];
extern const size_t kMainCommandCount;

// The route of `id`, or nullptr when the window does not answer it.
const CommandRoute* FindCommand(int id);

// The menu operations the toggles and the drive probe need.
class MenuMarks {
public:
    virtual ~MenuMarks() = default;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual void DeleteItem(int id) = 0;
};

// The flag of TestSelection that a test item toggles, or nullptr when `id`
// is no test item.
bool TestSelection::*TestFlagOfCommand(int id);
// The test item that toggles `flag`, or 0.
int CommandOfTestFlag(bool TestSelection::*flag);

// Drive items: the letter of a drive item ('C'..'Z'), or 0 for other ids;
// and the item of a letter ('C'..'Z').
char DriveOfCommand(int id);
int CommandOfDrive(char letter);

// The toggle of a test, drive or Long tests item: inverts the field of
// `selection` and sets the item's check mark to match. Returns false, and
// changes nothing, when `id` is none of these items.
bool ApplyToggle(int id, TestSelection& selection, MenuMarks& menu);

}  // namespace korvanti
