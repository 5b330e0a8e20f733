/*
 * Checks ProbeDrives against a scripted machine. FakeDrives answers TryMakeCurrent only for
 * letters in its present string and logs every call. DeletingMenu records deleted menu ids and
 * fails the test if any check mark is set. Together they require the probe to remember the current
 * drive, try C to Z in order, restore the drive, delete the item of each absent letter, and report
 * only present letters from C upward.
 */
#include "drive_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanti {
namespace {

using ::testing::ElementsAreArray;

// A machine with the drives in `present`; records every step of the probe.
class FakeDrives : public CurrentDrive {
public:
    FakeDrives(std::string present, char current) : present_(std::move(present)), current_(current) {}
    void Remember() override { remembered_ = current_; log.push_back("remember"); }
    // A failed try leaves current_ unchanged, so only a successful try moves the drive that
    // Restore must later put back.
    bool TryMakeCurrent(char letter) override {
        log.push_back(std::string("try ") + letter);
        if (present_.find(letter) == std::string::npos) {
            return false;
        }
        current_ = letter;
        return true;
    }
    void Restore() override { current_ = remembered_; log.push_back("restore"); }
    char current() const { return current_; }
    std::vector<std::string> log;

private:
    std::string present_;
    char current_;
    // Stays zero until Remember runs, so a Restore with no prior Remember would set the current
    // drive to 0.
    char remembered_ = 0;
};

class DeletingMenu : public MenuMarks {
public:
    // ADD_FAILURE records the error without ending the probe, so the rest of the log can still be
    // checked.
    void SetCheck(int, bool) override { ADD_FAILURE() << "the probe sets no marks"; }
    void DeleteItem(int id) override { deleted.push_back(id); }
    std::vector<int> deleted;
};

TEST(ProbeDrives, KeepsExactlyThePresentDrivesAndRestoresTheCurrentOne) {
    FakeDrives drives("CE", 'E');
    DeletingMenu menu;
    const DriveAvailability found = ProbeDrives(drives, menu);

    // The log must start with remember, list exactly 24 tries from C to Z, and end with restore;
    // no letter may be skipped or tried twice.
    std::vector<std::string> expectedLog = {"remember"};
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        expectedLog.push_back(std::string("try ") + letter);
    }
    expectedLog.push_back("restore");
    EXPECT_THAT(drives.log, ElementsAreArray(expectedLog));
    EXPECT_EQ(drives.current(), 'E');

    // The absent letters of "CE" within C..Z are D and F..Z, so 1 + 21 = 22 ids are deleted in
    // ascending letter order.
    std::vector<int> expectedDeleted = {40013};  // D
    for (int id = 40015; id <= 40035; ++id) {    // F..Z
        expectedDeleted.push_back(id);
    }
    EXPECT_THAT(menu.deleted, ElementsAreArray(expectedDeleted));

    std::string present;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // present is indexed by letter - 'A', so slot 0 stands for A.
        if (found.present[letter - 'A']) {
            present += letter;
        }
    }
    EXPECT_EQ(present, "CE");
}

TEST(ProbeDrives, NeverOffersAOrB) {
    // A and B are present and A is current, yet the probe never tries them.
    FakeDrives drives("ABCD", 'A');
    DeletingMenu menu;
    const DriveAvailability found = ProbeDrives(drives, menu);
    EXPECT_FALSE(found.present[0]);
    EXPECT_FALSE(found.present[1]);
    EXPECT_TRUE(found.present['D' - 'A']);
    // The drive A is restored even though it was never tried.
    EXPECT_EQ(drives.current(), 'A');
    // C and D are present, so the 22 letters E..Z lose their items; A and B have none to delete.
    EXPECT_EQ(menu.deleted.size(), 22u);  // E..Z
}

}  // namespace
}  // namespace korvanti
