/*
 * Checks the main menu's routing. FindCommand maps a menu id to a Command through the id ranges in
 * kMainCommandTable. CommandOfDrive and DriveOfCommand convert between drive letters and ids.
 * ApplyToggle flips a TestSelection field and reports the new state through MenuMarks.
 * RecordingMenu logs each SetCheck as the id followed by + or -, and each deletion as "del id", so
 * tests can assert the exact order of mark calls.
 */
#include "main_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_catalogue.h"

namespace korvanti {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingMenu : public MenuMarks {
public:
    void SetCheck(int id, bool checked) override { calls.push_back(std::to_string(id) + (checked ? "+" : "-")); }
    void DeleteItem(int id) override { calls.push_back("del " + std::to_string(id)); }
    std::vector<std::string> calls;
};

TEST(MainCommandTable, RoutesEveryAnsweredIdAndNothingElse) {
    // Each expected Command is held in a named constant so that a case can store its address,
    // which leaves nullptr free to mean "must not route".
    static const Command kExit = Command::kExit, kTest = Command::kTestToggle, kDrive = Command::kDriveToggle,
                         kLong = Command::kLongTestsToggle, kRun = Command::kRunCheckedTests,
                         kHelp = Command::kHelp, kAbout = Command::kAbout, kLoad = Command::kLoad,
                         kCompare = Command::kCompare, kSave = Command::kSaveAs, kExport = Command::kExport,
                         kDescribe = Command::kEnterDescription, kShow = Command::kShowDescription;
    // Covers each test-toggle id, both ends of the drive range plus D, and every single-id
    // command.
    const std::vector<std::pair<int, const Command*>> cases = {
        {57665, &kExit}, {40039, &kTest}, {40005, &kTest},  {40004, &kTest},  {40043, &kTest},
        {40040, &kTest}, {40036, &kTest}, {40002, &kTest},  {40012, &kDrive}, {40013, &kDrive},
        {40035, &kDrive}, {40038, &kLong}, {40003, &kRun},  {57670, &kHelp},  {57664, &kAbout},
        {40007, &kLoad}, {40042, &kCompare}, {40006, &kSave}, {40037, &kExport}, {40044, &kDescribe},
        {40045, &kShow},
        // The greyed Print, and ids just outside the drive range.
        {40008, nullptr}, {40011, nullptr}, {0, nullptr},     {1, nullptr},
    };
    // Both fields of each pair are unpacked, and a null command expects an empty optional.
    for (const auto& [id, command] : cases) {
        const std::optional<Command> found = FindCommand(id);
        if (command == nullptr) {
            EXPECT_FALSE(found.has_value()) << id;
        } else {
            // ASSERT ends the test on an unrouted id, so the empty optional is never dereferenced
            // on the next line.
            ASSERT_TRUE(found.has_value()) << id;
            EXPECT_EQ(*found, *command) << id;
        }
    }
}

TEST(MainCommandTable, RoutesDoNotOverlapEachOtherOrATestItem) {
    for (size_t i = 0; i < kMainCommandCount; ++i) {
        // Each range is inclusive at both ends, so a single-id command has first equal to last.
        for (int id = kMainCommandTable[i].first; id <= kMainCommandTable[i].last; ++id) {
            EXPECT_EQ(FindCommand(id), kMainCommandTable[i].command) << id;
            // No id routed as a main command may also be found by FindTestByMenuId.
            EXPECT_EQ(FindTestByMenuId(id), nullptr) << id;
            // Comparing each range only with those listed before it checks every pair of ranges
            // once.
            for (size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(id >= kMainCommandTable[j].first && id <= kMainCommandTable[j].last) << id;
            }
        }
    }
}

// Drive ids are consecutive from 40012 for C, so Z is 40012 + 23 = 40035.
TEST(DriveItems, MapLettersToIdsBothWays) {
    EXPECT_EQ(CommandOfDrive('C'), 40012);
    EXPECT_EQ(CommandOfDrive('D'), 40013);
    EXPECT_EQ(CommandOfDrive('Z'), 40035);
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        EXPECT_EQ(DriveOfCommand(CommandOfDrive(letter)), letter);
    }
    // 40011 and 40036 lie just outside the drive range and map to letter 0.
    EXPECT_EQ(DriveOfCommand(40011), 0);
    EXPECT_EQ(DriveOfCommand(40036), 0);
}

TEST(Toggles, EachTestItemTogglesItsOwnFlagAndMark) {
    // Pointers to members let one loop drive every test flag and read each back.
    const std::vector<std::pair<int, bool TestSelection::*>> items = {
        {40039, &TestSelection::dhrystone},        {40005, &TestSelection::whetstone},
        {40004, &TestSelection::eightQueens},      {40043, &TestSelection::matrixOperations},
        {40040, &TestSelection::numberCrunching},  {40036, &TestSelection::floatingPointUnit},
        {40002, &TestSelection::memoryThroughput},
    };
    for (const auto& [id, flag] : items) {
        // A fresh selection each time means exactly one flag is ticked after the first toggle.
        TestSelection selection;
        RecordingMenu menu;
        ASSERT_TRUE(ApplyToggle(id, selection, menu));
        EXPECT_TRUE(selection.*flag) << id;
        int ticked = 0;
        for (const auto& [otherId, otherFlag] : items) {
            ticked += selection.*otherFlag ? 1 : 0;
        }
        EXPECT_EQ(ticked, 1) << id;
        ASSERT_TRUE(ApplyToggle(id, selection, menu));
        EXPECT_FALSE(selection.*flag) << id;
        // Each toggle reports the mark's new state: set on the first call, cleared on the second.
        EXPECT_THAT(menu.calls, ElementsAre(std::to_string(id) + "+", std::to_string(id) + "-"));
    }
}

// C and E start ticked. Toggling D on and then C off must leave D and E, and touch no other
// letter.
TEST(Toggles, DriveItemChangesOnlyItsOwnDrive) {
    TestSelection selection;
    selection.testDrives['C' - 'A'] = true;
    selection.testDrives['E' - 'A'] = true;
    RecordingMenu menu;
    ASSERT_TRUE(ApplyToggle(40013, selection, menu));  // Drive D on
    ASSERT_TRUE(ApplyToggle(40012, selection, menu));  // Drive C off
    std::string ticked;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (selection.testDrives[letter - 'A']) {
            ticked += letter;
        }
    }
    EXPECT_EQ(ticked, "DE");
    EXPECT_THAT(menu.calls, ElementsAre("40013+", "40012-"));
}

// longTestsFactor starts at 1, as the last test also checks, and the toggle alternates it with 2.
TEST(Toggles, LongTestsSwitchesFactorBetweenOneAndTwo) {
    TestSelection selection;
    RecordingMenu menu;
    ASSERT_TRUE(ApplyToggle(40038, selection, menu));
    EXPECT_EQ(selection.longTestsFactor, 2);
    ASSERT_TRUE(ApplyToggle(40038, selection, menu));
    EXPECT_EQ(selection.longTestsFactor, 1);
    EXPECT_THAT(menu.calls, ElementsAre("40038+", "40038-"));
}

TEST(Toggles, OtherIdsChangeNothing) {
    // Run, load, the id below the drive range, about, and 0 all return false and change neither
    // the selection nor the marks.
    for (int id : {40003, 40007, 40011, 57664, 0}) {
        TestSelection selection;
        RecordingMenu menu;
        EXPECT_FALSE(ApplyToggle(id, selection, menu)) << id;
        EXPECT_FALSE(selection.dhrystone || selection.memoryThroughput || selection.testDrives['C' - 'A']);
        EXPECT_EQ(selection.longTestsFactor, 1);
        EXPECT_THAT(menu.calls, IsEmpty());
    }
}

}  // namespace
}  // namespace korvanti
