// Drives korvanti's real main window, built from the program's resources,
// with messages, and reads back its menu, painting and dialogs.
#include "main_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client_picture.h"
#include "dialog_watch.h"
#include "program_image.h"

#include "about_dialog.h"
#include "drive_probe.h"
#include "fake_disk_platform.h"
#include "resource_ids.h"
#include "version.h"
#include "result_table.h"
#include "test_catalogue.h"
#include "test_selection.h"

namespace korvanti {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace win32_gui;

// ---- menus: one line per item, "text|id|flags" ----

std::string DescribeItem(HMENU menu, int position) {
    char text[128] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    // TRUE makes `position` a zero-based index rather than a command id. The zero-filled `text`
    // buffer goes in through dwTypeData with cch as its size, so longer item texts are cut to 127
    // characters. A failed query still yields an entry ("?"), so the list keeps one entry per
    // position and ElementsAre shows the mismatch in place.
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) {
        return "?";
    }
    // Separators become "-" before any text or id is read, matching the "-" entries in the
    // expected menus.
    if (info.fType & MFT_SEPARATOR) {
        return "-";
    }
    std::string item = std::string(text) + "|";
    // A submenu item has no command id worth comparing, so "popup" fills the id column, as in
    // "Disk throughput|popup".
    item += info.hSubMenu != nullptr ? std::string("popup") : std::to_string(info.wID);
    // Flags are added in a fixed order, grey before ticked, so an item that is both grayed and
    // checked reads "text|id|grey|ticked".
    if (info.fState & MFS_GRAYED) {
        item += "|grey";
    }
    if (info.fState & MFS_CHECKED) {
        item += "|ticked";
    }
    return item;
}

std::vector<std::string> DescribeMenu(HMENU menu) {
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        items.push_back(DescribeItem(menu, i));
    }
    return items;
}

// The item is found by command id, not position, so this works for any menu that holds the id.
bool IsTicked(HMENU menu, int id) { return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0; }

// ---- the window under test, with a count of its paint messages ----

struct PaintLog {
    // Counts of WM_PAINT and WM_ERASEBKGND that reached the window since SetUp last zeroed them.
    int paints = 0;
    int erases = 0;
};
// The counts are global because CountingProc is a plain window procedure with nowhere else to keep
// state.
PaintLog paintLog;
// The frame's own procedure, saved when SetUp subclasses the window. CountingProc passes every
// message on to it, so the window behaves as before apart from the counting.
WNDPROC frameProcedure = nullptr;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++paintLog.paints;
    } else if (message == WM_ERASEBKGND) {
        ++paintLog.erases;
    }
    return CallWindowProcA(frameProcedure, window, message, wParam, lParam);
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The selection, report lines and both result columns are program-wide. They are cleared
        // before the frame is created, or toggles and runs from an earlier test would show up
        // here.
        testSelection = TestSelection{};
        ClearLines(reportText);
        ClearCells(resultTable.thisComputer);
        ClearCells(resultTable.otherComputer);
        reportText.showingDescription = false;
        // The working directory is kept so the drive-submenu test can check that building the
        // window leaves it unchanged.
        GetCurrentDirectoryA(sizeof directoryBefore, directoryBefore);
        frame = MainFrame::Create(GetModuleHandleA(nullptr));
        ASSERT_NE(frame, nullptr);
        window = frame->window();
        // SW_SHOWNOACTIVATE shows the window without taking the focus. UpdateWindow forces the
        // first paint now, before the counting procedure is hooked in.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        // Subclassing after the first paint, then zeroing paintLog, means the counts cover only
        // what the test itself triggers.
        frameProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
        paintLog = PaintLog{};
    }
    void TearDown() override {
        // The Exit command may already have destroyed the window. Restoring the real starter
        // undoes any SetProcessStarter a test made.
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        SetProcessStarter(&StartDetachedProcess);
    }
    // SendMessageA handles WM_COMMAND synchronously, so every effect of the command, a whole test
    // run included, is in place when this returns. The high word 0 marks a menu command.
    LRESULT Command(int id) { return SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    HMENU Bar() const { return GetMenu(window); }
    // Bar positions 1 and 2 are the Test and Options menus, in the order the first test checks.
    HMENU TestMenu() const { return GetSubMenu(Bar(), 1); }
    // The submenu after the catalogue's test items.
    HMENU DiskMenu() const { return GetSubMenu(TestMenu(), static_cast<int>(kTestCount)); }
    HMENU OptionsMenu() const { return GetSubMenu(Bar(), 2); }
    // The client area as WM_PRINTCLIENT draws it, background erased.
    ClientPicture Picture() const { return ClientPicture(window, PRF_CLIENT | PRF_ERASEBKGND); }

    char directoryBefore[MAX_PATH] = {};
    MainFrame* frame = nullptr;
    HWND window = nullptr;
};

TEST_F(MainFrameTest, StartsTitledWithTheFullMenuNothingTickedAndAnEmptyClientArea) {
    EXPECT_EQ(WindowText(window), "Korvanti");
    EXPECT_NE(GetClassLongPtrA(window, GCLP_HICON), 0);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

    EXPECT_THAT(DescribeMenu(Bar()), ElementsAre("File|popup", "Test|popup", "Options|popup", "Info|popup"));
    EXPECT_THAT(DescribeMenu(GetSubMenu(Bar(), 0)),
                ElementsAre("Load...|40007", "Compare...|40042", "Save as...|40006", "Export...|40037",
                            "Print|40008|grey", "-", "Exit|57665"));
    EXPECT_THAT(DescribeMenu(TestMenu()),
                ElementsAre("Dhrystones|40039", "Whetstones|40005", "Eight Queens|40004", "Matrix operations|40043",
                            "Number crunching|40040", "Floating point unit|40036", "Memory throughput|40002",
                            "Disk throughput|popup", "-", "Run checked tests|40003"));
    EXPECT_THAT(DescribeMenu(OptionsMenu()), ElementsAre("Long tests|40038", "-", "Enter Description|40044",
                                                         "Show Description/Results|40045"));
    EXPECT_THAT(DescribeMenu(GetSubMenu(Bar(), 3)), ElementsAre("Help|57670", "-", "About|57664"));

    const ClientPicture picture = Picture();
    // Nothing may be drawn anywhere in the client area before any run.
    EXPECT_FALSE(picture.InkIn(0, picture.height()).any());
}

// The window finds the drives' submenu at the position after the test items: the Test menu must hold
// exactly the catalogue's items, in its order, and then "Disk throughput", or the drives' check marks
// would go to no menu.
TEST_F(MainFrameTest, TestMenuHoldsTheCatalogueInItsOrderThenTheDiskSubmenu) {
    // The count must be strictly greater: the disk submenu sits at index kTestCount, and the
    // lookups below need it.
    ASSERT_GT(GetMenuItemCount(TestMenu()), static_cast<int>(kTestCount));
    for (size_t i = 0; i < kTestCount; ++i) {
        EXPECT_EQ(GetMenuItemID(TestMenu(), static_cast<int>(i)), static_cast<UINT>(kTestCatalogue[i].menuId)) << i;
    }
    char text[64] = {};
    GetMenuStringA(TestMenu(), static_cast<UINT>(kTestCount), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Disk throughput");
    ASSERT_NE(DiskMenu(), nullptr);
    // The submenu must end with drive Z's command.
    EXPECT_EQ(GetMenuItemID(DiskMenu(), GetMenuItemCount(DiskMenu()) - 1), static_cast<UINT>(KV_CMD_DRIVE_Z));

    // A drive's toggle marks its item in that submenu, and the test toggles theirs in the Test menu.
    Command(KV_CMD_DRIVE_Z);
    EXPECT_TRUE(IsTicked(DiskMenu(), KV_CMD_DRIVE_Z));
    for (size_t i = 0; i < kTestCount; ++i) {
        Command(kTestCatalogue[i].menuId);
        EXPECT_TRUE(IsTicked(TestMenu(), kTestCatalogue[i].menuId)) << i;
    }
}

TEST_F(MainFrameTest, DiskSubmenuHoldsExactlyThePresentDrivesAndTheCurrentFolderIsKept) {
    // Bit 0 of the mask is drive A, bit 25 drive Z.
    const DWORD drives = GetLogicalDrives();
    // A fresh wine prefix maps C: and Z:.
    ASSERT_TRUE(drives & (1u << ('C' - 'A')));
    ASSERT_TRUE(drives & (1u << ('Z' - 'A')));
    std::vector<std::string> expected;
    // A and B are never listed. Each present letter gets id 40012 + its offset from C, so C is
    // 40012 and Z is 40035, the ids the toggle and disk tests send.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const bool present = (drives >> (letter - 'A')) & 1u;
        // The program's own table of present drives must agree with the system's mask letter by
        // letter, not just the menu.
        EXPECT_EQ(driveAvailable.present[letter - 'A'], present) << letter;
        if (present) {
            expected.push_back(std::string("Drive ") + letter + "|" + std::to_string(40012 + letter - 'C'));
        }
    }
    EXPECT_THAT(DescribeMenu(DiskMenu()), ElementsAreArray(expected));

    char directoryAfter[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof directoryAfter, directoryAfter);
    EXPECT_STREQ(directoryAfter, directoryBefore);
}

TEST_F(MainFrameTest, TogglesSetFlagAndMarkTogether) {
    // Sending a toggle twice returns both the flag and the tick to where they started. For Long
    // tests the flag is the factor 2 or 1.
    Command(40004);  // Eight Queens
    EXPECT_TRUE(testSelection.eightQueens);
    EXPECT_TRUE(IsTicked(TestMenu(), 40004));
    Command(40004);
    EXPECT_FALSE(testSelection.eightQueens);
    EXPECT_FALSE(IsTicked(TestMenu(), 40004));

    Command(40038);  // Long tests
    EXPECT_EQ(testSelection.longTestsFactor, 2);
    EXPECT_TRUE(IsTicked(OptionsMenu(), 40038));
    Command(40038);
    EXPECT_EQ(testSelection.longTestsFactor, 1);
    EXPECT_FALSE(IsTicked(OptionsMenu(), 40038));

    Command(40012);  // Drive C
    EXPECT_TRUE(testSelection.testDrives['C' - 'A']);
    EXPECT_TRUE(IsTicked(DiskMenu(), 40012));
    // Drive Z (40035) stays unticked, so a toggle marks only its own drive.
    EXPECT_FALSE(IsTicked(DiskMenu(), 40035));
}

TEST_F(MainFrameTest, RunWithDhrystoneFillsTheReportAndPaintsItLineByLine) {
    // 40039 ticks Dhrystones, and 40003 runs the checked tests before Command returns.
    Command(40039);
    Command(40003);
    EXPECT_EQ(resultTable.thisComputer[0].code[0], 'd');
    // Only the first result cell is filled, so exactly one test ran.
    EXPECT_EQ(resultTable.thisComputer[1].code[0], '\0');
    EXPECT_EQ(std::string(reportText.line[3]).rfind("Dhrystone 2.1 Performance", 0), 0u) << reportText.line[3];
    EXPECT_GE(paintLog.paints, 2);  // the full redraw, then the repaint after the score
    EXPECT_GE(paintLog.erases, 1);  // the full redraw erases

    // Line i is drawn at y = 14 * i, starting at x = 10.
    const ClientPicture picture = Picture();
    const Ink line3 = picture.InkIn(14 * 3, 14 * 4);
    ASSERT_TRUE(line3.any());
    EXPECT_GE(line3.left, 10);
    EXPECT_LE(line3.left, 12);
    EXPECT_FALSE(picture.InkIn(14 * 2, 14 * 3).any());  // line 2 holds one blank
    EXPECT_FALSE(picture.InkIn(14 * 4, picture.height()).any());
    EXPECT_TRUE(picture.InkIn(0, 14).any());
}

TEST_F(MainFrameTest, PaintsWithAFixedPitchFontUpToTheFirstNul) {
    // With a fixed-pitch font the bar after ten narrow letters stands where
    // the bar after ten wide ones does; text after a NUL is not drawn.
    std::snprintf(reportText.line[0], kReportLineLength, "iiiiiiiiii|");
    std::snprintf(reportText.line[1], kReportLineLength, "WWWWWWWWWW|");
    // Nine bytes are copied: "x", a NUL, "hidden" and the final NUL. The line buffer therefore
    // holds text past its first NUL, which painting must skip.
    std::memcpy(reportText.line[3], "x\0hidden", 9);
    const ClientPicture picture = Picture();
    const Ink narrow = picture.InkIn(0, 14);
    const Ink wide = picture.InkIn(14, 28);
    ASSERT_TRUE(narrow.any() && wide.any());
    // A pixel of slack for smoothed edges; a proportional font puts them
    // tens of pixels apart.
    EXPECT_NEAR(narrow.right, wide.right, 1);
    const Ink line3 = picture.InkIn(14 * 3, 14 * 4);
    ASSERT_TRUE(line3.any());
    // From x = 10, narrow.right - 10 spans eleven letters, so a fifth of it is about two letter
    // widths. A drawn "hidden" would be far wider than that.
    EXPECT_LT(line3.right - line3.left, (narrow.right - 10) / 5);  // one letter of eleven
}

TEST_F(MainFrameTest, RunWithNothingTickedLeavesTheWindowBlank) {
    // With nothing ticked, the run writes neither a report line nor a result.
    Command(40003);
    EXPECT_EQ(reportText.line[0][0], '\0');
    EXPECT_EQ(resultTable.thisComputer[0].code[0], '\0');
    const ClientPicture picture = Picture();
    EXPECT_FALSE(picture.InkIn(0, picture.height()).any());
}

// A test that, in the middle of the run, sends the window the commands a
// user could give through an error box's message loop.
HWND windowDuringRun = nullptr;
// Kept global because the run function gets only an int32_t and cannot be handed the window or a
// counter.
int runsStarted = 0;
// Stands in for the Dhrystone run. From inside the run it sends the commands and WM_CLOSE straight
// to the window. It returns 7, the score the result cell shows.
uint32_t SendCommandsDuringRun(int32_t) {
    ++runsStarted;
    // A WPARAM of 40004 has high word 0, the same as MAKEWPARAM(40004, 0).
    SendMessageA(windowDuringRun, WM_COMMAND, 40004, 0);  // Eight Queens
    SendMessageA(windowDuringRun, WM_COMMAND, 40003, 0);  // Run checked tests
    SendMessageA(windowDuringRun, WM_COMMAND, 57665, 0);  // Exit
    SendMessageA(windowDuringRun, WM_CLOSE, 0, 0);
    return 7;
}

TEST_F(MainFrameTest, CommandsDoNotStartWhileARunIsInProgress) {
    // Static, so the row kTable points to outlives the test body. It is a copy, so the catalogue's
    // own row keeps its real run function.
    static TestRow dhrystone = *FindTestByCode('d');
    dhrystone.run = SendCommandsDuringRun;
    dhrystone.loops = 1;
    static const RunTable kTable = {&dhrystone, 1, nullptr, 10};
    frame->UseRunTable(kTable);
    windowDuringRun = window;
    runsStarted = 0;
    Command(40039);
    Command(40003);
    // One start only: the Run command sent during the run did not start a second run.
    EXPECT_EQ(runsStarted, 1);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(testSelection.eightQueens);
    EXPECT_FALSE(IsTicked(TestMenu(), 40004));
    // The returned 7 appears right-aligned in ten columns.
    EXPECT_STREQ(resultTable.thisComputer[0].value, "         7");

    Command(40004);  // once the run is over, commands work again
    EXPECT_TRUE(testSelection.eightQueens);
}

TEST_F(MainFrameTest, AboutIsModalOverTheMainWindowWithTemplate118) {
    bool enabledWhileOpen = true;
    // The second lambda receives the dialog while it is open. The result tells whether a dialog
    // appeared at all.
    const bool seen = WatchDialog([&] { Command(57664); }, [&](HWND dialog) {
        // A modal dialog disables its owner while it is open, and the owner is enabled again once
        // it closes.
        enabledWhileOpen = IsWindowEnabled(window) != FALSE;
        EXPECT_EQ(WindowText(dialog), "About");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
        ExpectFont(dialog, "MS Sans Serif", 8);
        ExpectClientSizeInDialogUnits(dialog, 317, 124);

        std::vector<HWND> controls;
        // Children are walked in Z order, which for a dialog follows the template's control order:
        // two pictures, then OK.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            controls.push_back(child);
        }
        ASSERT_EQ(controls.size(), 3u);
        const SIZE pictureSizes[2] = {{260, 184}, {184, 89}};
        // Places are in dialog units (left, top, right, bottom), which MapDialogRect turns into
        // pixels. Only the top-left corner is compared.
        const RECT pictureSpots[2] = {{5, 5, 180, 119}, {190, 5, 314, 61}};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ClassOf(controls[i]), "Static");
            EXPECT_EQ(GetWindowLongA(controls[i], GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
            auto* picture = reinterpret_cast<HBITMAP>(SendMessageA(controls[i], STM_GETIMAGE, IMAGE_BITMAP, 0));
            ASSERT_NE(picture, nullptr) << i;
            BITMAP info{};
            GetObjectA(picture, sizeof info, &info);
            EXPECT_EQ(info.bmWidth, pictureSizes[i].cx);
            EXPECT_EQ(info.bmHeight, pictureSizes[i].cy);
            RECT spot = pictureSpots[i];
            MapDialogRect(dialog, &spot);
            EXPECT_EQ(PlaceInParent(controls[i]).left, spot.left) << i;
            EXPECT_EQ(PlaceInParent(controls[i]).top, spot.top) << i;
        }
        EXPECT_NE(GetWindowLongA(controls[0], GWL_STYLE) & SS_SUNKEN, 0);

        EXPECT_EQ(GetDlgCtrlID(controls[2]), IDOK);
        EXPECT_EQ(WindowText(controls[2]), "OK");
        EXPECT_EQ(GetWindowLongA(controls[2], GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        // Position and size are converted from dialog units separately.
        const RECT spot = DialogUnits(dialog, 265, 105, 50, 14);
        const RECT actual = PlaceInParent(controls[2]);
        EXPECT_EQ(actual.left, spot.left);
        EXPECT_EQ(actual.top, spot.top);
        EXPECT_EQ(actual.right - actual.left, spot.right - spot.left);
        EXPECT_EQ(actual.bottom - actual.top, spot.bottom - spot.top);
    });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(window));
}

std::vector<std::string> startedCommandLines;
// Both starters record the command line. One reports success, so no box appears; the other reports
// failure, which must bring up the error box.
bool RecordingStarter(const char* commandLine) {
    startedCommandLines.emplace_back(commandLine);
    return true;
}
bool FailingStarter(const char* commandLine) {
    startedCommandLines.emplace_back(commandLine);
    return false;
}

TEST_F(MainFrameTest, HelpStartsTheViewerAndTellsWhenItCannot) {
    startedCommandLines.clear();
    SetProcessStarter(&RecordingStarter);
    // When the start succeeds no dialog appears, so WatchDialog reports false.
    EXPECT_FALSE(WatchDialog([&] { Command(57670); }, [](HWND) {}));
    EXPECT_THAT(startedCommandLines, ElementsAre("Winhlp32 korvanti.hlp"));

    SetProcessStarter(&FailingStarter);
    MessageBoxSeen box;
    EXPECT_TRUE(WatchDialog([&] { Command(57670); }, [&](HWND dialog) { box = ReadMessageBox(dialog); }));
    EXPECT_THAT(box.texts, ElementsAre("Could not find help file!"));
    EXPECT_EQ(box.icon, BoxIcon::error);
    EXPECT_EQ(box.caption, "Korvanti");
    EXPECT_EQ(box.owner, window);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainFrameTest, ADriveRunShowsItsBlockAndAFailedDriveItsOwnMessageBox) {
    testing::FakeDiskPlatform drives;
    // The fake numbers passes from its first create, so drive C's open is pass 1 and fails, while
    // drive Z's is pass 2.
    drives.openFailsAtPass = 1;  // drive C fails at once, drive Z then succeeds
    Command(40012);                           // Drive C
    Command(40035);                           // Drive Z
    MessageBoxSeen box;
    EXPECT_TRUE(WatchDialog([&] { Command(40003); }, [&](HWND dialog) { box = ReadMessageBox(dialog); }));
    EXPECT_EQ(box.caption, "Error opening test file");
    EXPECT_THAT(box.texts, ElementsAre("Can't open test file"));
    EXPECT_EQ(box.icon, BoxIcon::error);
    // Unlike the help error box, this box has no owner window.
    EXPECT_EQ(box.owner, nullptr);

    // Nothing of drive C; drive Z's group and block.
    EXPECT_EQ(resultTable.thisComputer[0].code[0], 'Z');
    EXPECT_STREQ(resultTable.thisComputer[0].value, "     10240");
    // With cpuShare 0.25 the thread's time is a quarter of the clock's, giving 25 percent.
    EXPECT_STREQ(resultTable.thisComputer[6].value, "        25");  // the fake thread's quarter of the wall time
    EXPECT_EQ(resultTable.thisComputer[7].code[0], '\0');
    EXPECT_STREQ(reportText.line[4], "                             Drive Z        ");
    EXPECT_STREQ(reportText.line[11], "CPU usage                         25  percent ");
    const ClientPicture picture = Picture();
    EXPECT_TRUE(picture.InkIn(14 * 11, 14 * 12).any());
    EXPECT_FALSE(picture.InkIn(14 * 12, picture.height()).any());
}

TEST_F(MainFrameTest, ExitClosesTheWindow) {
    Command(57665);
    EXPECT_FALSE(IsWindow(window));
}

TEST(ProcessStart, ReportsWhetherTheProgramStarted) {
    // The result reports only whether the process could be started, not how it ended.
    EXPECT_FALSE(StartDetachedProcess("no-such-program-kv.exe"));
    EXPECT_TRUE(StartDetachedProcess("cmd.exe /c exit"));
}

TEST(Resources, CarryTheVersionBlockAndTheManifest) {
    const VersionBlock version;
    ASSERT_TRUE(version.loaded());
    EXPECT_THAT(version.texts({"ProductName", "ProductVersion", "FileVersion", "OriginalFilename"}),
                ElementsAre("Korvanti", SUITE_VERSION_TEXT, SUITE_VERSION_TEXT, "korvanti.exe"));
    const VS_FIXEDFILEINFO* fixed = version.fixed();
    ASSERT_NE(fixed, nullptr);
    // The MS word holds major in its high 16 bits and minor in its low 16. The LS word holds patch
    // in its high half, so the fourth part is 0.
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>((SUITE_VERSION_MAJOR << 16) | SUITE_VERSION_MINOR));
    EXPECT_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(SUITE_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>((SUITE_VERSION_MAJOR << 16) | SUITE_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The manifest the loader reads (id 1): themed controls, Windows 10/11.
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
    EXPECT_NE(manifest.find("asInvoker"), std::string::npos);
}

TEST(Resources, CarryTheArtworkInItsFormats) {
    HMODULE module = GetModuleHandleA(nullptr);
    auto header = [&](int id) {
        // A bitmap resource begins directly with its BITMAPINFOHEADER, so the locked data can be
        // read as one. A missing id yields nullptr, which the ASSERT below catches.
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
        EXPECT_NE(found, nullptr) << id;
        return found ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found))) : nullptr;
    };
    const BITMAPINFOHEADER* chip = header(KV_IDB_CHIP);
    const BITMAPINFOHEADER* title = header(KV_IDB_TITLE);
    ASSERT_TRUE(chip && title);
    EXPECT_EQ(chip->biWidth, 260);
    EXPECT_EQ(chip->biHeight, 184);
    EXPECT_EQ(chip->biBitCount, 8);
    EXPECT_EQ(title->biWidth, 184);
    EXPECT_EQ(title->biHeight, 89);
    EXPECT_EQ(title->biBitCount, 8);

    // The icon group: one 32 x 32 image of 16 colours.
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(KV_IDI_STOPWATCH), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    // The group header is 6 bytes, with the image count in bytes 4 and 5 (low byte first). The
    // first entry follows at byte 6 with width, height and colour count.
    ASSERT_EQ(bytes[4] | (bytes[5] << 8), 1);  // image count
    EXPECT_EQ(bytes[6], 32);                    // width
    EXPECT_EQ(bytes[7], 32);                    // height
    EXPECT_EQ(bytes[8], 16);                    // colours
}

}  // namespace
}  // namespace korvanti
