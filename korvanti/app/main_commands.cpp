/*
 * Maps menu command ids to what the main window does, and to the TestSelection fields that the
 * toggles change. FindCommand scans the routing table in order and returns the first row whose
 * inclusive id range holds the id. TestFlagOfCommand and CommandOfTestFlag scan one private table
 * of test items, so each is the inverse of the other. ApplyToggle tries test items first, then
 * drive items, then Long tests. It changes the field in the selection and sets the check mark of
 * the item through MenuMarks to match the field's new value.
 */
#include "main_commands.h"

namespace korvanti {

const CommandRoute kMainCommandTable[] = {
    {kCmdExit, kCmdExit, Command::kExit},
    {kCmdDhrystones, kCmdDhrystones, Command::kTestToggle},
    {kCmdWhetstones, kCmdWhetstones, Command::kTestToggle},
    {kCmdEightQueens, kCmdEightQueens, Command::kTestToggle},
    {kCmdMatrixOperations, kCmdMatrixOperations, Command::kTestToggle},
    {kCmdNumberCrunching, kCmdNumberCrunching, Command::kTestToggle},
    {kCmdFloatingPointUnit, kCmdFloatingPointUnit, Command::kTestToggle},
    {kCmdMemoryThroughput, kCmdMemoryThroughput, Command::kTestToggle},
    {kCmdDriveC, kCmdDriveZ, Command::kDriveToggle},
    {kCmdLongTests, kCmdLongTests, Command::kLongTestsToggle},
    {kCmdRunCheckedTests, kCmdRunCheckedTests, Command::kRunCheckedTests},
    {kCmdLoad, kCmdLoad, Command::kLoad},
    {kCmdCompare, kCmdCompare, Command::kCompare},
    {kCmdSaveAs, kCmdSaveAs, Command::kSaveAs},
    {kCmdExport, kCmdExport, Command::kExport},
    {kCmdEnterDescription, kCmdEnterDescription, Command::kEnterDescription},
    {kCmdShowDescription, kCmdShowDescription, Command::kShowDescription},
    {kCmdHelp, kCmdHelp, Command::kHelp},
    {kCmdAbout, kCmdAbout, Command::kAbout},
};
// Derived from the table's size, so adding a row needs no change here.
const size_t kMainCommandCount = sizeof kMainCommandTable / sizeof kMainCommandTable[0];

const CommandRoute* FindCommand(int id) {
    for (size_t i = 0; i < kMainCommandCount; ++i) {
        // Each row is an inclusive range, and a single item has first equal to last. This is how
        // the one drive row answers every id from kCmdDriveC to kCmdDriveZ.
        if (id >= kMainCommandTable[i].first && id <= kMainCommandTable[i].last) {
            return &kMainCommandTable[i];
        }
    }
    return nullptr;
}

namespace {

// A pointer to a bool member of TestSelection, so that one table serves the lookup in both
// directions.
struct TestItem {
    int id;
    bool TestSelection::*flag;
};

const TestItem kTestItems[] = {
    {kCmdDhrystones, &TestSelection::dhrystone},
    {kCmdWhetstones, &TestSelection::whetstone},
    {kCmdEightQueens, &TestSelection::eightQueens},
    {kCmdMatrixOperations, &TestSelection::matrixOperations},
    {kCmdNumberCrunching, &TestSelection::numberCrunching},
    {kCmdFloatingPointUnit, &TestSelection::floatingPointUnit},
    {kCmdMemoryThroughput, &TestSelection::memoryThroughput},
};

}  // namespace

bool TestSelection::*TestFlagOfCommand(int id) {
    for (const TestItem& item : kTestItems) {
        if (item.id == id) {
            return item.flag;
        }
    }
    return nullptr;
}

int CommandOfTestFlag(bool TestSelection::*flag) {
    for (const TestItem& item : kTestItems) {
        if (item.flag == flag) {
            return item.id;
        }
    }
    return 0;
}

char DriveOfCommand(int id) {
    if (id < kCmdDriveC || id > kCmdDriveZ) {
        return 0;
    }
    // Letters follow id offsets, so kCmdDriveC + 2 gives 'E'.
    return static_cast<char>('C' + (id - kCmdDriveC));
}

int CommandOfDrive(char letter) { return kCmdDriveC + (letter - 'C'); }

bool ApplyToggle(int id, TestSelection& selection, MenuMarks& menu) {
    if (bool TestSelection::*flag = TestFlagOfCommand(id)) {
        selection.*flag = !(selection.*flag);
        menu.SetCheck(id, selection.*flag);
        return true;
    }
    if (const char drive = DriveOfCommand(id)) {
        // testDrives is indexed from 'A', so drive 'C' uses index 2.
        bool& ticked = selection.testDrives[drive - 'A'];
        ticked = !ticked;
        menu.SetCheck(id, ticked);
        return true;
    }
    if (id == kCmdLongTests) {
        // Any factor other than 1 goes back to 1, and 1 goes to 2. The check mark shows only for
        // 2.
        selection.longTestsFactor = selection.longTestsFactor == 1 ? 2 : 1;
        menu.SetCheck(id, selection.longTestsFactor == 2);
        return true;
    }
    return false;
}

}  // namespace korvanti
