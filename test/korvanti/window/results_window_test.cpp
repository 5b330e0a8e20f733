// Drives the description dialog and the file commands of korvanti's real
// window, built from the program's resources. The common file dialogs are
// answered through their seam, which also shows what the real dialog gets.
#include <windows.h>
// windows.h first: commctrl.h and commdlg.h need its types.
#include <commctrl.h>
#include <commdlg.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_watch.h"
#include "program_image.h"

#include "description_store.h"
#include "file_chooser.h"
#include "main_frame.h"
#include "resource_ids.h"
#include "result_table.h"
#include "test_folder.h"
#include "test_selection.h"
#include "text_export.h"
#include "version.h"

namespace korvanti {
namespace {

using ::testing::ElementsAre;
using namespace win32_gui;
using testing::ReadWhole;
using testing::WriteWhole;

// The exact bytes Save As must write for the description built in
// SaveCompareLoadAndExportThroughTheFileDialogs, with the two scores that test enters. The lines
// are separated by CRLF and no CRLF follows the last one, so the comparison with ReadWhole is byte
// for byte.
const char kWorkedExampleFile[] =
    "d      1234Bm       600G\r\nx           \r\nGeneric\r\nTower 133\r\n\r\n586\r\n133 MHz\r\n66 MHz\r\n256 kB\r\n"
    "write-back\r\n32 MB\r\nEDO\r\n60 ns\r\n\r\nC\r\n1.2 GB\r\nPCI EIDE\r\n32-bit";

// ---- the file dialog seam: what the real dialog would get, and the answer ----

struct ChooserCall {
    // Copied from the OPENFILENAMEA before any answer is written, so these are the values the
    // program set up, not the user's reply.
    bool save;
    HWND owner;
    std::string filter;  // with its NULs, up to and including the closing pair
    // Compared with 1 in every call, so each dialog opens on the first filter pair.
    DWORD filterIndex;
    std::string title;
    std::string initialName;
    // The room the program gave for the path; RecordingChooser refuses any answer that would not
    // fit in it with its terminator.
    DWORD bufferSize;
    DWORD flags;
    // Only whether lpstrDefExt was set; its text is not kept.
    bool defaultExtension;
};
// Global because the seam takes a plain function pointer, which cannot carry a fixture; SetUp
// clears it so each test counts only its own dialogs.
std::vector<ChooserCall> chooserCalls;
// Read by every later dialog until changed, so a test that runs several commands sets it again
// before each one.
std::string chooserAnswer;  // empty: the user cancels

// Replaces GetOpenFileNameA or GetSaveFileNameA, depending on save. It records the call and then
// answers like the common dialog: true with the path written into lpstrFile, or false as if the
// user had cancelled.
bool RecordingChooser(OPENFILENAMEA& parameters, bool save) {
    const char* end = parameters.lpstrFilter;
    // The filter is a list of NUL-terminated strings ended by an empty one, so the scan stops only
    // at two NULs in a row; end is left on the first of that pair.
    while (end[0] != '\0' || end[1] != '\0') {
        ++end;
    }
    // end + 2 keeps both closing NULs, so a filter that lacks its final empty string cannot equal
    // kResultFilter or kTextFilter.
    chooserCalls.push_back({save, parameters.hwndOwner, std::string(parameters.lpstrFilter, end + 2),
                            parameters.nFilterIndex, parameters.lpstrTitle, parameters.lpstrFile, parameters.nMaxFile,
                            parameters.Flags, parameters.lpstrDefExt != nullptr});
    // The answer needs size() + 1 bytes with its terminator. With nMaxFile 260, a 259-character
    // path fits and a 260-character one is refused as a cancel.
    if (chooserAnswer.empty() || chooserAnswer.size() >= parameters.nMaxFile) {
        return false;
    }
    // The + 1 copies the terminating NUL too, so nothing of the initial "*.kvr" or "*.txt" is left
    // after a short answer.
    std::memcpy(parameters.lpstrFile, chooserAnswer.c_str(), chooserAnswer.size() + 1);
    return true;
}

// The length must be given because the text holds NULs: the const char* constructor would stop
// after "Korvanti Files (*.kvr) ". 51 counts every byte up to and including the closing pair, as
// RecordingChooser records it.
const std::string kResultFilter("Korvanti Files (*.kvr) \0*.kvr\0All files (*.*)\0*.*\0\0", 51);
// Built the same way: 19 + 1 + 5 + 1 + 15 + 1 + 3 + 1 + 1 = 47 bytes.
const std::string kTextFilter("Text Files (*.txt) \0*.txt\0All files (*.*)\0*.*\0\0", 47);

class ResultsWindowTest : public ::testing::Test {
protected:
    // The program's state lives in globals that the window reads and writes, so they are reset
    // before the window is created. Otherwise one test would see another's scores and
    // descriptions.
    void SetUp() override {
        testSelection = TestSelection{};
        resultTable = ResultTable{};
        reportText = ReportText{};
        descriptionStore = DescriptionStore{};
        chooserCalls.clear();
        chooserAnswer.clear();
        // Installed before MainFrame::Create, so no file command can reach the real common dialog.
        // The previous runner is kept for TearDown.
        previousChooser = SetFileDialogRunner(&RecordingChooser);
        frame = MainFrame::Create(GetModuleHandleA(nullptr));
        ASSERT_NE(frame, nullptr);
        window = frame->window();
        // Shown without activation, so the test does not take focus from other windows;
        // UpdateWindow paints it at once.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
    }
    // A test may already have destroyed the window, so IsWindow guards a second destroy. The
    // runner is restored even when SetUp's ASSERT stopped early.
    void TearDown() override {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        SetFileDialogRunner(previousChooser);
    }
    // High word 0 and lParam 0 make this look like a menu choice. SendMessageA returns only once
    // the handler is done, so a modal dialog opened by the command runs inside this call, which is
    // why dialogs are examined through WatchDialog.
    LRESULT Command(int id) { return SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    std::string PathOf(const char* name) const { return files.PathOf(name); }

    testing::TestFolder files{"kv-gui-"};
    // Initialised from files, which is declared just above. Members are built in declaration
    // order, so moving folder above files would read a folder not yet made.
    const std::string folder = files.path().string();
    FileDialogRunner previousChooser = nullptr;
    MainFrame* frame = nullptr;
    HWND window = nullptr;
};

// ---- the description dialog ----

std::string BoxText(HWND dialog, int box) {
    // 255 characters and the terminator fit; every edit box is limited to 63, so no box text is
    // cut here.
    char text[256] = {};
    GetDlgItemTextA(dialog, box, text, sizeof text);
    return text;
}

// Types into a box as the keyboard does: one character message each.
void Type(HWND dialog, int box, const std::string& text) {
    // Sending WM_CHAR straight to the edit control goes through its own limit and its
    // notifications to the dialog, which is how typing changes the store at once.
    HWND edit = GetDlgItem(dialog, box);
    for (char c : text) {
        // The cast keeps characters above 127 from being sign-extended into a huge WPARAM.
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
}

// Clicks the upper (up) or lower (down) arrow of the spin control.
void ClickSpin(HWND dialog, bool up) {
    HWND spin = GetDlgItem(dialog, KV_IDC_DRIVE_SPIN);
    RECT r;
    GetClientRect(spin, &r);
    // For a vertical up-down control the upper half is the up arrow. With a client height of 20
    // the click lands at y 5 for up and 15 for down, well inside each half.
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(spin, WM_LBUTTONUP, 0, at);
}

// One row per child of the dialog, read in the children's window order.
struct ControlSpec {
    int id;  // -1: a label, group box or picture
    const char* className;
    const char* text;         // nullptr: not checked
    int x, y, width, height;  // dialog units; width 0: not checked (labels)
};

// Template 108 in its order, which is also the tab order of the boxes.
const ControlSpec kDescriptionControls[] = {
    {-1, "Button", "Computer System", 5, 0, 250, 50},
    {-1, "Static", "Brand", 15, 10, 0, 0},
    {1001, "Edit", "", 60, 10, 190, 15},
    {-1, "Static", "Model", 15, 30, 0, 0},
    {1000, "Edit", "", 60, 30, 190, 15},
    {-1, "Button", "Motherboard/Processor/Cache/Memory", 5, 50, 250, 130},
    {-1, "Static", "Motherboard", 15, 60, 0, 0},
    {1009, "Edit", "", 60, 60, 190, 14},
    {-1, "Static", "CPU", 15, 80, 0, 0},
    {1002, "Edit", "", 60, 79, 190, 15},
    {-1, "Static", "Internal clock", 15, 100, 0, 0},
    {1003, "Edit", "", 60, 100, 65, 15},
    {-1, "Static", "External Clock", 130, 100, 0, 0},
    {1024, "Edit", "", 180, 100, 70, 15},
    {-1, "Static", "Cache Size", 15, 120, 0, 0},
    {1004, "Edit", "", 60, 120, 40, 14},
    {-1, "Static", "Cache Type", 110, 120, 0, 0},
    {1005, "Edit", "", 155, 120, 95, 15},
    {-1, "Static", "RAM Size", 15, 140, 0, 0},
    {1007, "Edit", "", 60, 140, 40, 15},
    {-1, "Static", "RAM Type", 105, 140, 0, 0},
    {1008, "Edit", "", 145, 140, 105, 15},
    {-1, "Static", "RAM Speed", 15, 160, 0, 0},
    {1011, "Edit", "", 60, 160, 40, 14},
    {-1, "Button", "Mass storage subsystem", 260, 0, 220, 90},
    {-1, "Static", "Drive Letter", 270, 10, 0, 0},
    {1020, "Edit", "C", 315, 10, 30, 15},
    {1023, "msctls_updown32", "", 345, 10, 10, 15},
    {1026, "Button", "Delete", 440, 10, 35, 15},
    {-1, "Static", "Harddisk", 270, 30, 0, 0},
    {1012, "Edit", "", 315, 30, 160, 15},
    {-1, "Static", "Controller", 270, 50, 0, 0},
    {1013, "Edit", "", 315, 50, 160, 15},
    {-1, "Static", "Driver", 270, 70, 0, 0},
    {1010, "Edit", "", 315, 70, 160, 15},
    {-1, "Button", "Operating system", 260, 95, 220, 30},
    {-1, "Static", "OS", 270, 106, 0, 0},
    {1014, "Edit", "", 315, 106, 160, 15},
    {-1, "Static", nullptr, 260, 127, 0, 0},  // the picture: sized by its bitmap
    {IDCANCEL, "Button", "Cancel", 375, 160, 50, 14},
    {IDOK, "Button", "OK", 430, 160, 50, 14},
};

// The dialog is examined while it is open, from WatchDialog's callback, because it is modal and
// its controls exist only then.
TEST_F(ResultsWindowTest, DescriptionDialogFollowsTemplate108) {
    // Starts true, so if the callback never ran the expectation below fails together with seen.
    bool enabledWhileOpen = true;
    const bool seen = WatchDialog([&] { Command(KV_CMD_ENTER_DESCRIPTION); }, [&](HWND dialog) {
        enabledWhileOpen = IsWindowEnabled(window) != FALSE;
        EXPECT_EQ(WindowText(dialog), "Description of current machine");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        // All three bits are masked and compared at once, so losing any one of them fails.
        EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
        EXPECT_STREQ(FontOf(dialog).lfFaceName, "MS Sans Serif");
        ExpectClientSizeInDialogUnits(dialog, 487, 185);

        size_t i = 0;
        // The children are walked in window order, which is template order, so the table position
        // i must match each child.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++i) {
            // Stops the callback before kDescriptionControls is indexed past its end when the
            // dialog has extra children.
            ASSERT_LT(i, std::size(kDescriptionControls));
            const ControlSpec& spec = kDescriptionControls[i];
            // A label such as "Brand/-1" or "picture/-1" makes a failing row easy to find.
            const std::string name = std::string(spec.text ? spec.text : "picture") + "/" + std::to_string(spec.id);
            EXPECT_EQ(ClassOf(child), spec.className) << name;
            if (spec.id != -1) {
                EXPECT_EQ(GetDlgCtrlID(child), spec.id) << name;
            }
            // Edit boxes are skipped because their table text is "", except the drive letter box,
            // which must start as "C".
            if (spec.text != nullptr && (ClassOf(child) != "Edit" || spec.id == KV_IDC_DRIVE_LETTER)) {
                EXPECT_EQ(WindowText(child), spec.text) << name;
            }
            // The table is in dialog units; DialogUnits converts them with this dialog's font, so
            // a wrong font also shows as wrong places.
            const RECT spot = DialogUnits(dialog, spec.x, spec.y, spec.width, spec.height);
            const RECT actual = PlaceInParent(child);
            EXPECT_EQ(actual.left, spot.left) << name;
            EXPECT_EQ(actual.top, spot.top) << name;
            if (spec.width != 0) {
                // Wine's spin control keeps a width of its own.
                if (spec.id != KV_IDC_DRIVE_SPIN) {
                    EXPECT_EQ(actual.right - actual.left, spot.right - spot.left) << name;
                }
                EXPECT_EQ(actual.bottom - actual.top, spot.bottom - spot.top) << name;
            }
            const LONG controlStyle = GetWindowLongA(child, GWL_STYLE);
            if (ClassOf(child) == "Edit") {
                // Single-line, bordered (the dialog turns the border into a
                // sunken edge), scrolling, reached with the tab key, and at
                // most 63 characters.
                EXPECT_EQ(controlStyle & (ES_MULTILINE | ES_AUTOHSCROLL | WS_TABSTOP), ES_AUTOHSCROLL | WS_TABSTOP)
                    << name;
                EXPECT_TRUE((controlStyle & WS_BORDER) || (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
                    << name;
                // Only the drive letter box is read-only: it changes only through the spin control
                // or its arrow keys.
                EXPECT_EQ((controlStyle & ES_READONLY) != 0, spec.id == KV_IDC_DRIVE_LETTER) << name;
                EXPECT_EQ(SendMessageA(child, EM_GETLIMITTEXT, 0, 0), 63) << name;
            }
            if (spec.id == IDOK) {
                EXPECT_EQ(controlStyle & BS_TYPEMASK, BS_DEFPUSHBUTTON);
            }
        }
        EXPECT_EQ(i, std::size(kDescriptionControls));

        // The picture: bitmap 117, 107 x 84, sunken.
        HWND picture = GetWindow(GetDlgItem(dialog, IDCANCEL), GW_HWNDPREV);
        // The picture is the child just before Cancel in window order, which matches its place in
        // the table.
        EXPECT_NE(GetWindowLongA(picture, GWL_STYLE) & SS_SUNKEN, 0);
        auto* bitmap = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 107);
        EXPECT_EQ(info.bmHeight, 84);

        int low = 0;
        int high = 0;
        // The range comes back in low and high as character codes, so 'C' to 'Z' limits the letter
        // to drives C through Z.
        SendDlgItemMessageA(dialog, KV_IDC_DRIVE_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                            reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, 'C');
        EXPECT_EQ(high, 'Z');
    });
    EXPECT_TRUE(seen);
    // A modal dialog disables its owner while open; the next line checks that closing it enables
    // the window again.
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(ResultsWindowTest, DescriptionDialogTypedSpunDeletedCancelledAndConfirmed) {
    // A reference into the live store, so each check below sees changes as they happen, while the
    // dialog is still open.
    const MachineDescription& mine = descriptionStore.thisMachine;
    // First opening: type a drive, a brand and a long motherboard, spin, cancel.
    EXPECT_TRUE(WatchDialog([&] { Command(KV_CMD_ENTER_DESCRIPTION); }, [&](HWND dialog) {
        EXPECT_EQ(BoxText(dialog, KV_IDC_DRIVE_LETTER), "C");
        EXPECT_EQ(BoxText(dialog, KV_IDC_BRAND), "");
        Type(dialog, KV_IDC_HARDDISK, "1.2 GB");
        // Typing into a drive box marks that drive as described straight away, and Cancel does not
        // undo it.
        EXPECT_TRUE(DriveInUse(mine, 0));  // at once, before OK
        EXPECT_STREQ(mine.drives[0].harddisk, "1.2 GB");
        Type(dialog, KV_IDC_BRAND, "Generic");
        Type(dialog, KV_IDC_MOTHERBOARD, std::string(70, 'm'));
        // 70 characters are typed, but the edit limit of 63 keeps the rest out.
        EXPECT_EQ(BoxText(dialog, KV_IDC_MOTHERBOARD), std::string(63, 'm'));

        // Moving to D shows D's empty drive texts. The brand is not stored per drive, so it stays.
        ClickSpin(dialog, true);
        EXPECT_EQ(BoxText(dialog, KV_IDC_DRIVE_LETTER), "D");
        EXPECT_EQ(BoxText(dialog, KV_IDC_HARDDISK), "");
        EXPECT_EQ(BoxText(dialog, KV_IDC_BRAND), "Generic");
        // The arrow keys in the drive letter box step the spin control too.
        SendDlgItemMessageA(dialog, KV_IDC_DRIVE_LETTER, WM_KEYDOWN, VK_UP, 0);
        SendDlgItemMessageA(dialog, KV_IDC_DRIVE_LETTER, WM_KEYUP, VK_UP, 0);
        EXPECT_EQ(BoxText(dialog, KV_IDC_DRIVE_LETTER), "E");
        ClickSpin(dialog, false);
        ClickSpin(dialog, false);
        // E to D to C, and the third click is clamped at the low end of the range.
        ClickSpin(dialog, false);  // C is the lowest
        EXPECT_EQ(BoxText(dialog, KV_IDC_DRIVE_LETTER), "C");
        EXPECT_EQ(BoxText(dialog, KV_IDC_HARDDISK), "1.2 GB");
        ClickButton(dialog, IDCANCEL);
    }));
    // After Cancel the general texts typed in this opening are gone, while the drive change made
    // above is kept.
    EXPECT_STREQ(mine.texts[kBrand], "");
    EXPECT_STREQ(mine.texts[kMotherboard], "");
    EXPECT_TRUE(DriveInUse(mine, 0));

    // Second: Delete, then a brand and OK.
    EXPECT_TRUE(WatchDialog([&] { Command(KV_CMD_ENTER_DESCRIPTION); }, [&](HWND dialog) {
        EXPECT_EQ(BoxText(dialog, KV_IDC_BRAND), "");
        EXPECT_EQ(BoxText(dialog, KV_IDC_HARDDISK), "1.2 GB");
        ClickButton(dialog, KV_IDC_DRIVE_DELETE);
        EXPECT_FALSE(DriveInUse(mine, 0));
        EXPECT_EQ(BoxText(dialog, KV_IDC_HARDDISK), "");
        Type(dialog, KV_IDC_BRAND, "Generic");
        Type(dialog, KV_IDC_OS, std::string(63, 'o'));
        ClickButton(dialog, IDOK);
    }));
    EXPECT_STREQ(mine.texts[kBrand], "Generic");
    EXPECT_EQ(std::string(mine.texts[kOs]), std::string(63, 'o'));
    EXPECT_FALSE(DriveInUse(mine, 0));
    EXPECT_STREQ(mine.drives[0].harddisk, "1.2 GB");  // kept for later

    // Third: drive C's kept texts are shown, but showing them describes
    // nothing; move to E and close from the caption.
    EXPECT_TRUE(WatchDialog([&] { Command(KV_CMD_ENTER_DESCRIPTION); }, [&](HWND dialog) {
        EXPECT_EQ(BoxText(dialog, KV_IDC_HARDDISK), "1.2 GB");
        EXPECT_EQ(BoxText(dialog, KV_IDC_BRAND), "Generic");
        // Filling the boxes from kept texts sends no typing, so drive C stays undescribed.
        EXPECT_FALSE(DriveInUse(mine, 0));
        // Two steps up from C: C to D to E.
        ClickSpin(dialog, true);
        ClickSpin(dialog, true);
        EXPECT_EQ(BoxText(dialog, KV_IDC_DRIVE_LETTER), "E");
        SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }));

    // Fourth: back on C; typing into one drive box describes C again with all
    // three of its texts.
    EXPECT_TRUE(WatchDialog([&] { Command(KV_CMD_ENTER_DESCRIPTION); }, [&](HWND dialog) {
        // Each opening starts again on drive C, whatever letter the last one ended on.
        EXPECT_EQ(BoxText(dialog, KV_IDC_DRIVE_LETTER), "C");
        Type(dialog, KV_IDC_DRIVER, "!");
        ClickButton(dialog, IDCANCEL);
    }));
    // The one typed character made C described again, and its earlier harddisk text came back with
    // it.
    EXPECT_TRUE(DriveInUse(mine, 0));
    EXPECT_STREQ(mine.drives[0].harddisk, "1.2 GB");
    EXPECT_STREQ(mine.drives[0].driver, "!");
    EXPECT_STREQ(mine.texts[kBrand], "Generic");
}

// ---- the file commands ----

TEST_F(ResultsWindowTest, SaveCompareLoadAndExportThroughTheFileDialogs) {
    // Scores are stored as a code and a right-aligned text field.
    resultTable.thisComputer[0] = {"d", "      1234"};
    resultTable.thisComputer[1] = {"m", "       600"};
    // Built from a zeroed struct through the same helpers the program uses, so the memcmp after
    // Load compares every byte, padding and unused text bytes included.
    const MachineDescription worked = [] {
        MachineDescription m{};
        const char* const texts[] = {"Generic", "Tower 133", "", "586", "133 MHz", "66 MHz",
                                     "256 kB",  "write-back", "32 MB", "EDO", "60 ns", ""};
        for (int i = 0; i < kGeneralTextCount; ++i) {
            StoreText(m.texts[i], texts[i]);
        }
        DescribeDrive(m, 0, &DriveEntry::harddisk, "1.2 GB");
        DescribeDrive(m, 0, &DriveEntry::controller, "PCI EIDE");
        DescribeDrive(m, 0, &DriveEntry::driver, "32-bit");
        return m;
    }();
    descriptionStore.thisMachine = worked;

    chooserAnswer = PathOf("mine.kvr");
    Command(KV_CMD_SAVE_AS);
    EXPECT_EQ(ReadWhole(chooserAnswer), kWorkedExampleFile);

    // A second result file for Compare: scores of 600 and 300 against this machine's 1234 and 600.
    WriteWhole(PathOf("other.kvr"), "d       600Gm       300D\r\nx           \r\nOther");
    chooserAnswer = PathOf("other.kvr");
    Command(KV_CMD_COMPARE);
    // 1234 / 600 is 205.67 percent and 600 / 300 is 200 percent; the total row shows 202.
    EXPECT_STREQ(reportText.line[5], "Total                                                     202 percent");
    EXPECT_STREQ(descriptionStore.otherMachine.texts[kBrand], "Other");

    // Spoiled before Load, so the 'd' checked below must have come from the file.
    resultTable.thisComputer[0].code[0] = 'w';
    descriptionStore.thisMachine = MachineDescription{};
    chooserAnswer = PathOf("mine.kvr");
    Command(KV_CMD_LOAD);
    EXPECT_STREQ(resultTable.thisComputer[0].code, "d");
    EXPECT_EQ(std::memcmp(&descriptionStore.thisMachine, &worked, sizeof worked), 0);
    // 1234 * 100 / 600 is 205.67, and the row shows 205: the fraction is cut off, not rounded. The
    // other side is still the file loaded by Compare.
    EXPECT_STREQ(reportText.line[3], "Dhrystone 2.1 Performance       1234        600  MIPS     205 percent");

    chooserAnswer = PathOf("report.txt");
    Command(KV_CMD_EXPORT);
    EXPECT_EQ(ReadWhole(chooserAnswer), ExportBytes(reportText));
    // The size is pinned separately, so a change inside ExportBytes alone cannot keep this test
    // passing.
    EXPECT_EQ(ReadWhole(chooserAnswer).size(), 287u + 71u);

    // What each real dialog was given: open or save form, owner, filter,
    // title, initial name, no default extension, no read-only box, no
    // question before replacing, the current folder left alone.
    ASSERT_EQ(chooserCalls.size(), 4u);
    // filter is a reference, bound to kResultFilter or kTextFilter, which outlive this table.
    const struct {
        bool save;
        const std::string& filter;
        const char* title;
        const char* initialName;
    } expected[] = {
        {true, kResultFilter, "Korvanti save file...", "*.kvr"},
        {false, kResultFilter, "Korvanti compare file...", "*.kvr"},
        {false, kResultFilter, "Korvanti open file...", "*.kvr"},
        {true, kTextFilter, "Korvanti export file...", "*.txt"},
    };
    // One recorded call per command, in the order the commands were sent.
    for (size_t i = 0; i < chooserCalls.size(); ++i) {
        const ChooserCall& call = chooserCalls[i];
        EXPECT_EQ(call.save, expected[i].save) << i;
        EXPECT_EQ(call.owner, window);
        EXPECT_EQ(call.filter, expected[i].filter) << i;
        EXPECT_EQ(call.filterIndex, 1u);
        EXPECT_EQ(call.title, expected[i].title);
        EXPECT_EQ(call.initialName, expected[i].initialName);
        EXPECT_EQ(call.bufferSize, static_cast<DWORD>(MAX_PATH));
        EXPECT_FALSE(call.defaultExtension);
        // The flags must match exactly, so adding something like OFN_OVERWRITEPROMPT or
        // OFN_FILEMUSTEXIST would fail here.
        EXPECT_EQ(call.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR));
    }
}

// Each case needs a dialog to come up, or WatchDialog returns false and the EXPECT_TRUE fails.
TEST_F(ResultsWindowTest, FileMessagesAreStopBoxesOverTheWindow) {
    resultTable.thisComputer[0] = {"d", "      1234"};
    const struct {
        int command;
        std::string answer;
        const char* message;
    } cases[] = {
        {KV_CMD_LOAD, PathOf("missing.kvr"), "Couldn't open file!"},
        {KV_CMD_SAVE_AS, PathOf("no folder\\a.kvr"), "Cannot save file!"},
        {KV_CMD_EXPORT, folder, "Cannot save file!"},
    };
    // The three failures are a file that does not exist, a folder that does not exist, and a path
    // naming the test folder itself, which cannot be written as a file.
    for (const auto& c : cases) {
        chooserAnswer = c.answer;
        MessageBoxSeen box;
        EXPECT_TRUE(WatchDialog([&] { Command(c.command); }, [&](HWND dialog) { box = ReadMessageBox(dialog); }))
            << c.message;
        EXPECT_THAT(box.texts, ElementsAre(c.message));
        EXPECT_EQ(box.icon, BoxIcon::error);
        EXPECT_EQ(box.caption, "Korvanti");
        EXPECT_EQ(box.owner, window);
    }
    // The failed Load cleared this computer's scores and showed the report.
    EXPECT_EQ(resultTable.thisComputer[0].code[0], '\0');
    // Comes after the loop, so a later Save As or Export failure must not have brought the scores
    // back into the report.
    EXPECT_STREQ(reportText.line[2], " ");

    // A cancelled Compare: no message, the other side cleared.
    resultTable.otherComputer[0] = {"d", "       600"};
    chooserAnswer.clear();
    // No message box appears on cancel, so WatchDialog reports that nothing was seen.
    EXPECT_FALSE(WatchDialog([&] { Command(KV_CMD_COMPARE); }, [](HWND) {}));
    EXPECT_EQ(resultTable.otherComputer[0].code[0], '\0');
}

TEST_F(ResultsWindowTest, ShowDescriptionSwitchesTheViewBackAndForth) {
    // Only the other machine has a brand, so its column is the only place "Theirs" can come from.
    StoreText(descriptionStore.otherMachine.texts[kBrand], "Theirs");
    Command(KV_CMD_SHOW_DESCRIPTION);
    EXPECT_TRUE(reportText.showingDescription);
    EXPECT_EQ(std::string(reportText.line[2]).substr(0, 16), "Brand           ");
    // The description view pads each label to 16 characters and puts the other machine's text at
    // column 56.
    EXPECT_EQ(std::string(reportText.line[2]).substr(56, 6), "Theirs");
    // The menu item carries no check mark.
    HMENU options = GetSubMenu(GetMenu(window), 2);
    // GetSubMenu takes a zero-based position, so this is the third top-level menu.
    EXPECT_EQ(GetMenuState(options, KV_CMD_SHOW_DESCRIPTION, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // Enter Description does not rebuild the view.
    EXPECT_TRUE(WatchDialog([&] { Command(KV_CMD_ENTER_DESCRIPTION); }, [&](HWND dialog) {
        Type(dialog, KV_IDC_BRAND, "Mine");
    }));
    EXPECT_STREQ(descriptionStore.thisMachine.texts[kBrand], "Mine");
    EXPECT_EQ(std::string(reportText.line[2]).find("Mine"), std::string::npos);
    Command(KV_CMD_SHOW_DESCRIPTION);
    EXPECT_FALSE(reportText.showingDescription);
    // Back on the score view, whose heading has "this" at column 32.
    EXPECT_EQ(std::string(reportText.line[0]).substr(32, 4), "this");
}

// ---- korvanti-cli reads what the window writes, and the other way round ----

// Runs korvanti-cli with `arguments`; returns its exit status and stdout.
std::pair<DWORD, std::string> RunCli(const std::string& arguments) {
    // The pipe handles are created inheritable so the child can use the write end as its stdout.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return {~0u, "no pipe"};
    }
    // Only the write end should reach the child, so the read end is made non-inheritable again.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    // stdout and stderr share one pipe, so output holds both in the order they were written.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The path is quoted so spaces in it stay one argument. CreateProcessA may write into the
    // command line buffer, which is why a mutable std::string is passed through data().
    std::string commandLine = "\"" + HostPathOnZ(KV_CLI_PATH) + "\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    // The parent's copy of the write end must be closed, or ReadFile would never see the pipe end
    // after the child exits and the loop below would block.
    CloseHandle(writeEnd);
    std::string output;
    DWORD status = ~0u;
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        // The pipe is drained before waiting, so a child that fills the pipe buffer cannot stall
        // while the test waits for it to exit.
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            output.append(buffer, n);
        }
        // Waits at most 60 seconds. If the wait times out, GetExitCodeProcess gives STILL_ACTIVE
        // rather than 0, so callers checking for 0 fail.
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return {status, output};
}

TEST(KorvantiCliProgram, CarriesTheSameVersionBlockAsTheWindow) {
    const VersionBlock version(HostPathOnZ(KV_CLI_PATH));
    ASSERT_TRUE(version.loaded());
    EXPECT_THAT(version.texts({"ProductName", "ProductVersion", "FileVersion", "OriginalFilename", "InternalName"}),
                ElementsAre("Korvanti", SUITE_VERSION_TEXT, SUITE_VERSION_TEXT, "korvanti-cli.exe", "korvanti-cli"));
    const VS_FIXEDFILEINFO* fixed = version.fixed();
    ASSERT_NE(fixed, nullptr);
    // The high word holds the major number and the low word the minor one.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>((SUITE_VERSION_MAJOR << 16) | SUITE_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(ResultsWindowTest, KorvantiCliAndTheWindowReadEachOthersFiles) {
    // korvanti-cli writes, the window loads.
    const std::string fromCli = PathOf("from-cli.kvr");
    // Structured bindings name the exit status and the captured output. The output is printed only
    // when the status check fails.
    const auto [saved, saveOutput] =
        RunCli("--describe \"brand=Written by the CLI\" --describe \"E:harddisk=2 GB\" --save \"" + fromCli + "\"");
    ASSERT_EQ(saved, 0u) << saveOutput;
    chooserAnswer = fromCli;
    Command(KV_CMD_LOAD);
    EXPECT_STREQ(descriptionStore.thisMachine.texts[kBrand], "Written by the CLI");
    // The letter goes through DriveIndex, so the CLI's "E:" and the window's drive slots must
    // agree on the mapping.
    EXPECT_TRUE(DriveInUse(descriptionStore.thisMachine, DriveIndex('E')));
    EXPECT_STREQ(descriptionStore.thisMachine.drives[DriveIndex('E')].harddisk, "2 GB");

    // The window writes, korvanti-cli loads and compares.
    resultTable.thisComputer[0] = {"d", "      1234"};
    StoreText(descriptionStore.thisMachine.texts[kModel], "Saved by the window");
    chooserAnswer = PathOf("from-window.kvr");
    Command(KV_CMD_SAVE_AS);
    const auto [loaded, loadOutput] =
        RunCli("--load \"" + chooserAnswer + "\" --compare \"" + chooserAnswer + "\"");
    EXPECT_EQ(loaded, 0u) << loadOutput;
    // The CLI writes plain "\n" line endings to its output.
    EXPECT_NE(loadOutput.find("Dhrystone 2.1 Performance       1234       1234  MIPS     100 percent\n"),
              std::string::npos)
        << loadOutput;
    const auto [shown, descriptionOutput] = RunCli("--load \"" + chooserAnswer + "\" --show-description");
    EXPECT_EQ(shown, 0u);
    EXPECT_NE(descriptionOutput.find("Model           :  Saved by the window"), std::string::npos) << descriptionOutput;
    // The harddisk text came from the CLI's own file and was kept through the window's Load and
    // Save As.
    EXPECT_NE(descriptionOutput.find("Harddisk        :  2 GB"), std::string::npos) << descriptionOutput;
}

}  // namespace
}  // namespace korvanti
