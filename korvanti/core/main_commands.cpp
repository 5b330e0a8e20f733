/*
 * Maps menu command ids to Command values and applies the toggling commands. FindCommand checks
 * test menu ids first, then the range table. Drive ids form one contiguous range, which
 * DriveOfCommand and CommandOfDrive convert to and from a letter. ApplyToggle flips the matching
 * selection state and sets the menu check to match.
 */
#include "main_commands.h"

#include "test_catalogue.h"

namespace korvanti {

// Each entry covers ids from first to last inclusive, so all drive items share one range.
const CommandRoute kMainCommandTable[] = {
    {KV_CMD_EXIT, KV_CMD_EXIT, Command::kExit},
    {KV_CMD_DRIVE_C, KV_CMD_DRIVE_Z, Command::kDriveToggle},
    {KV_CMD_LONG_TESTS, KV_CMD_LONG_TESTS, Command::kLongTestsToggle},
    {KV_CMD_RUN_CHECKED_TESTS, KV_CMD_RUN_CHECKED_TESTS, Command::kRunCheckedTests},
    {KV_CMD_LOAD, KV_CMD_LOAD, Command::kLoad},
    {KV_CMD_COMPARE, KV_CMD_COMPARE, Command::kCompare},
    {KV_CMD_SAVE_AS, KV_CMD_SAVE_AS, Command::kSaveAs},
    {KV_CMD_EXPORT, KV_CMD_EXPORT, Command::kExport},
    {KV_CMD_ENTER_DESCRIPTION, KV_CMD_ENTER_DESCRIPTION, Command::kEnterDescription},
    {KV_CMD_SHOW_DESCRIPTION, KV_CMD_SHOW_DESCRIPTION, Command::kShowDescription},
    {KV_CMD_HELP, KV_CMD_HELP, Command::kHelp},
    {KV_CMD_ABOUT, KV_CMD_ABOUT, Command::kAbout},
};
const size_t kMainCommandCount = sizeof kMainCommandTable / sizeof kMainCommandTable[0];

std::optional<Command> FindCommand(int id) {
    if (FindTestByMenuId(id) != nullptr) {
        return Command::kTestToggle;
    }
    for (size_t i = 0; i < kMainCommandCount; ++i) {
        if (id >= kMainCommandTable[i].first && id <= kMainCommandTable[i].last) {
            return kMainCommandTable[i].command;
        }
    }
    return std::nullopt;
}

char DriveOfCommand(int id) {
    if (id < KV_CMD_DRIVE_C || id > KV_CMD_DRIVE_Z) {
        return 0;
    }
    // Drive ids are taken as consecutive from C: KV_CMD_DRIVE_C + 3 gives 'F'. Ids outside the
    // range give 0, which no letter uses.
    return static_cast<char>('C' + (id - KV_CMD_DRIVE_C));
}

int CommandOfDrive(char letter) { return KV_CMD_DRIVE_C + (letter - 'C'); }

bool ApplyToggle(int id, TestSelection& selection, MenuMarks& menu) {
    if (const TestRow* test = FindTestByMenuId(id)) {
        // The test row names its selection flag as a pointer to member, so this one path toggles
        // any test.
        bool& ticked = selection.*(test->flag);
        ticked = !ticked;
        menu.SetCheck(id, ticked);
        return true;
    }
    // DriveOfCommand returns 0 for ids that are not drives, so the if falls through to the next
    // check.
    if (const char drive = DriveOfCommand(id)) {
        bool& ticked = selection.testDrives[drive - 'A'];
        ticked = !ticked;
        menu.SetCheck(id, ticked);
        return true;
    }
    if (id == KV_CMD_LONG_TESTS) {
        // The menu check is set to whatever ToggleLongTests returns.
        menu.SetCheck(id, ToggleLongTests(selection));
        return true;
    }
    return false;
}

}  // namespace korvanti
