// Drives torvinst's real install dialog, built from the program's resources
// with the package it carries, through messages, and reads back what it
// shows and what it leaves on disk: files, shortcuts, message boxes.
#include "install_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client_picture.h"
#include "dialog_layout.h"
#include "dialog_watch.h"
#include "installer_gui_support.h"
#include "installer_ports_win32.h"
#include "member_stream_decoder.h"
#include "platform_package_files.h"
#include "resource_package_win32.h"
#include "resource_ids.h"

namespace torvinst {
namespace {

using namespace torvinst_gui;
using namespace win32_gui;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The one box seen showed `message`: caption, text, icon and buttons, owned by `owner`.
void expectOneBox(const std::vector<MessageBoxSeen>& seen, const InstallMessage& message, HWND owner) {
    // Exactly one box is required: a second box, or none, stops the check before any field is
    // read.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, message.caption);
    EXPECT_EQ(seen[0].text(), message.text);
    // Any icon other than error or warning maps to the information icon, so a message with no
    // distinct icon is expected to show the information one.
    const BoxIcon icon = message.icon == MessageIcon::error     ? BoxIcon::error
                         : message.icon == MessageIcon::warning ? BoxIcon::warning
                                                                : BoxIcon::information;
    EXPECT_EQ(seen[0].icon, icon);
    // A yes/no question may list its buttons in either order; a plain message must carry OK alone.
    if (message.yesNo) {
        EXPECT_THAT(seen[0].buttons, ::testing::UnorderedElementsAre(IDYES, IDNO));
    } else {
        EXPECT_THAT(seen[0].buttons, ElementsAre(IDOK));
    }
    EXPECT_EQ(seen[0].owner, owner);
}

// Fixture that builds a scratch tree under the temp folder, points the Programs and Desktop shell
// folders into it, and wires the dialog to the real Win32 ports so each test sees real files,
// shortcuts and boxes.
class InstallDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Zeroes the whole install state, so every flag, count and name buffer starts empty before
        // the dialog reads or writes it.
        std::memset(&state_, 0, sizeof state_);
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        // The test's name plus the tick count keeps each run's root apart, so leftovers from an
        // earlier run of the same test do not collide.
        root_ = std::string(temp) + "torvinst-gui-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "-" + std::to_string(GetTickCount());
        std::filesystem::create_directories(root_ + "\\Start Menu\\Programs");
        std::filesystem::create_directories(root_ + "\\Desktop");
        // The current directory is saved and moved into the root; the tests look for the temporary
        // file directly under root_, which is where the process works while the test runs.
        GetCurrentDirectoryA(sizeof previous_, previous_);
        SetCurrentDirectoryA(root_.c_str());
        // Both overrides point into the root, so any shortcut lands in the scratch tree and goes
        // away in TearDown.
        folders_.set("Programs", (root_ + "\\Start Menu\\Programs").c_str());
        folders_.set("Desktop", (root_ + "\\Desktop").c_str());
    }
    void TearDown() override {
        // Tests that end with the dialog still open would otherwise leave a live window behind for
        // the next test.
        if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
        DrainQuit();
        SetCurrentDirectoryA(previous_);
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(root_, ignored);
    }

    // Creates and shows the dialog, with `source` as its package (the
    // program's resource unless given).
    void open(PackageSource* source = nullptr) {
        // The setup is kept in a unique_ptr so the object the dialog is handed by reference lives,
        // at one address, until the fixture ends.
        setup_ = std::make_unique<InstallDialogSetup>(InstallDialogSetup{
            state_, {files_, source ? *source : resource_, decoder_, prompts_, shellFolders_, shortcuts_}});
        // The observer is copied in before creation; tests that need a watcher during the Install
        // handler set observer_ before calling open.
        setup_->observer = observer_;
        dialog_ = createInstallDialog(GetModuleHandleA(nullptr), *setup_);
        ASSERT_NE(dialog_, nullptr);
        // Binds the prompts to the dialog, which is why boxes raised during installation are
        // expected to be owned by dialog_.
        prompts_.setDialog(dialog_);
        ShowWindow(dialog_, SW_SHOW);
        UpdateWindow(dialog_);
    }
    void click(int id) { ClickButton(dialog_, id); }
    void key(WPARAM virtualKey) {
        // The key-down goes to the focused control; IsDialogMessageA turns Tab, Enter, Escape and
        // Space into dialog navigation and commands, and only a message it refuses is dispatched
        // directly.
        MSG message{GetFocus(), WM_KEYDOWN, virtualKey, 0, 0, {0, 0}};
        if (!IsDialogMessageA(dialog_, &message)) DispatchMessageA(&message);
    }
    std::string folderText() const {
        char text[MAX_PATH] = {};
        // Reads at most MAX_PATH characters; the zeroed buffer gives an empty string if the
        // control cannot be read.
        GetDlgItemTextA(dialog_, TV_IDC_FOLDER, text, sizeof text);
        return text;
    }
    std::string startMenu() const { return root_ + "\\Start Menu\\Programs\\Torvelle\\"; }

    InstallState state_;
    PlatformPackageFiles files_;
    // The package source over this executable's own resources, used by open unless a test supplies
    // another.
    Win32ResourcePackage resource_{GetModuleHandleA(nullptr)};
    MemberStreamDecoder decoder_;
    Win32InstallPrompts prompts_;
    RegistryShellFolders shellFolders_;
    ShellLinkShortcuts shortcuts_;
    // Null unless a test sets it before open; the dialog then reports each written member to it.
    ExtractionProgress* observer_ = nullptr;
    std::unique_ptr<InstallDialogSetup> setup_;
    HWND dialog_ = nullptr;
    std::string root_;
    char previous_[MAX_PATH] = {};
    // Declared last, so it is constructed after the ports it overrides and is destroyed before
    // them.
    ShellFoldersOverride folders_;
};

TEST_F(InstallDialogTest, Template110AsItsTable) {
    // Built without open so the test can see the dialog as creation leaves it, before it is shown.
    setup_ = std::make_unique<InstallDialogSetup>(
        InstallDialogSetup{state_, {files_, resource_, decoder_, prompts_, shellFolders_, shortcuts_}});
    dialog_ = createInstallDialog(GetModuleHandleA(nullptr), *setup_);
    ASSERT_NE(dialog_, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog_));  // start-up shows it
    EXPECT_EQ(WindowText(dialog_), "Lumivane 0.41 Installation..");
    const LONG style = GetWindowLongA(dialog_, GWL_STYLE);
    // All three bits must be set; the mask ignores any other style the dialog may carry.
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_NE(GetWindowLongA(dialog_, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    ExpectFont(dialog_, "MS Sans Serif", 8);
    ExpectClientSizeInDialogUnits(dialog_, 220, 108);

    // Each row gives a control's id, class, text, a style mask with the value expected under it,
    // and its place in dialog units.
    const struct {
        int id;
        const char* kind;
        const char* text;
        LONG typeMask;
        LONG type;
        RECT units;  // x, y, width, height
    } controls[] = {
        {IDOK, "Button", "Install", BS_TYPEMASK, BS_DEFPUSHBUTTON, {155, 87, 50, 14}},
        {IDCANCEL, "Button", "Cancel", BS_TYPEMASK, BS_PUSHBUTTON, {18, 87, 50, 14}},
        {TV_IDC_FOLDER, "Edit", kDefaultInstallFolder, ES_AUTOHSCROLL, ES_AUTOHSCROLL, {18, 25, 134, 13}},
        {TV_IDC_BROWSE, "Button", "browse..", BS_TYPEMASK, BS_PUSHBUTTON, {155, 25, 50, 13}},
        {TV_IDC_DESKTOP, "Button", "Add icon to desktop", BS_TYPEMASK, BS_AUTOCHECKBOX, {18, 44, 147, 10}},
        {-1, "Static", "Install to:", SS_TYPEMASK, SS_LEFT, {18, 15, 82, 9}},
        {TV_IDC_PROGRESS, "Static", "", SS_TYPEMASK, SS_WHITEFRAME, {18, 60, 187, 20}},
    };
    // The count of seven matches the table, so any extra child window would fail here even if
    // every listed control is found.
    int children = 0;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 7);
    for (const auto& c : controls) {
        SCOPED_TRACE(c.text);
        HWND control = nullptr;
        for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) == (c.id == -1 ? 0xFFFF : c.id)) control = child;
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassOf(control), c.kind);
        EXPECT_EQ(WindowText(control), c.text);
        EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & c.typeMask, c.type);
        // The expected rectangle is converted from dialog units with the dialog's own font
        // metrics; position and size are compared, not the right and bottom edges directly.
        const RECT spot = DialogUnits(dialog_, c.units.left, c.units.top, c.units.right, c.units.bottom);
        const RECT actual = PlaceInParent(control);
        EXPECT_EQ(actual.left, spot.left);
        EXPECT_EQ(actual.top, spot.top);
        EXPECT_EQ(actual.right - actual.left, spot.right - spot.left);
        EXPECT_EQ(actual.bottom - actual.top, spot.bottom - spot.top);
    }
    // The bordered edit box: the dialog manager may draw its border as a sunken client edge.
    HWND edit = GetDlgItem(dialog_, TV_IDC_FOLDER);
    EXPECT_TRUE((GetWindowLongA(edit, GWL_STYLE) & WS_BORDER) != 0 ||
                (GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0);

    // Tab goes round the folder, browse, the desktop choice, Install and Cancel.
    std::vector<int> order;
    HWND at = GetDlgItem(dialog_, TV_IDC_FOLDER);
    // Six steps visit the five tab stops and then one more, which must wrap back to the folder
    // box.
    for (int i = 0; i < 6; ++i) {
        order.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(dialog_, at, FALSE);
    }
    EXPECT_THAT(order, ElementsAre(TV_IDC_FOLDER, TV_IDC_BROWSE, TV_IDC_DESKTOP, IDOK, IDCANCEL, TV_IDC_FOLDER));
}

TEST_F(InstallDialogTest, OpensCentredWithTheDefaultsAndTheFocusInTheFolder) {
    open();
    RECT desktop;
    RECT frame;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(dialog_, &frame);
    // The expected origin comes from the desktop's size and the dialog's outer frame size, so the
    // check holds at any screen resolution.
    const PixelPoint origin = centredOrigin(desktop.right, desktop.bottom, frame.right - frame.left,
                                            frame.bottom - frame.top);
    EXPECT_EQ(frame.left, origin.x);
    EXPECT_EQ(frame.top, origin.y);
    EXPECT_EQ(folderText(), "c:\\program files\\torvelle");
    EXPECT_EQ(IsDlgButtonChecked(dialog_, TV_IDC_DESKTOP), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDOK)));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, TV_IDC_FOLDER));
    EXPECT_NE(SendMessageA(dialog_, WM_GETICON, ICON_BIG, 0), 0);

    // Each Tab goes through IsDialogMessageA in key(), which moves the focus to the next tab stop.
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, TV_IDC_BROWSE));
    key(VK_TAB);
    key(VK_SPACE);  // the check box has the focus: space clears it
    // A check box toggles on release, so the key-up must follow the key-down for the space to
    // clear it.
    MSG up{GetFocus(), WM_KEYUP, VK_SPACE, 0, 0, {0, 0}};
    if (!IsDialogMessageA(dialog_, &up)) DispatchMessageA(&up);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, TV_IDC_DESKTOP), static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(InstallDialogTest, EscapeCancelsAndLeavesNothing) {
    // Three passes: the Cancel button, the Escape key, and the window menu's close command.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // Each pass starts with a zeroed state, so the cancel flags checked below come from that
        // pass alone.
        std::memset(&state_, 0, sizeof state_);
        open();
        BoxRecorder boxes(dialog_);
        if (way == 0) click(IDCANCEL);
        if (way == 1) key(VK_ESCAPE);
        if (way == 2) SendMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
        // The system command does not close the window at once; pending messages are run so the
        // cancel arrives before the checks.
        DispatchPending(dialog_);  // the close box's command is posted: let it arrive
        EXPECT_FALSE(IsWindow(dialog_));
        EXPECT_TRUE(state_.cancelled);
        EXPECT_TRUE(state_.skipReadmeOffer);
        DrainQuit();

        RecordingStarter starter;
        // With the read-me offer skipped, asking now must raise no box and start nothing.
        offerReadme(state_, prompts_, starter);
        EXPECT_THAT(boxes.seen, IsEmpty());
        EXPECT_THAT(starter.started, IsEmpty());
        // Nothing was written: the root holds only the test's own folders.
        std::vector<std::string> entries;
        // Lists only the root's top level: an install folder or temporary file would add a third
        // name.
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            entries.push_back(entry.path().filename().string());
        EXPECT_THAT(entries, ::testing::UnorderedElementsAre("Desktop", "Start Menu"));
        EXPECT_FALSE(exists(startMenu()));
    }
}

// After each member: whether the pane was painted on screen since the
// previous one, and its filled width as painted.
class PaneWatch : public ExtractionProgress {
public:
    // Subclasses the pane's window procedure so every WM_PAINT it receives is counted; the
    // previous procedure is kept so painting still happens.
    explicit PaneWatch(HWND pane) : pane_(pane) {
        // The saved procedure and the count are static because a plain window procedure has no
        // object; one watch can be active at a time, and a second would overwrite the saved
        // procedure.
        paneProc() = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaneWatch::countPaints)));
        paints() = 0;
    }
    void memberExtracted(const InstallState& state) override {
        // A member counts as repainted when the paint count rose since the previous member; for
        // example, with 3 paints seen before and 5 now, it records true and keeps 5 for the next
        // member.
        repainted.push_back(paints() > paintsSeen_);
        paintsSeen_ = paints();
        const ClientPicture picture(pane_);
        const ProgressPaneLayout layout =
            layoutProgressPane(picture.width(), picture.height(), state.progressBytes, state.packageSize);
        // The middle row of the bar's inside is sampled; for an inside running from 2 to 18 that
        // is row 10.
        const int row = (layout.inside.top + layout.inside.bottom) / 2;
        filled.push_back(picture.countInRow(row, GetSysColor(COLOR_HIGHLIGHT)));
        expected.push_back(layout.filledWidth);
        names.emplace_back(state.currentMemberName);
    }
    std::vector<bool> repainted;
    std::vector<int> filled;
    std::vector<int> expected;
    std::vector<std::string> names;

private:
    static WNDPROC& paneProc() {
        static WNDPROC proc = nullptr;
        return proc;
    }
    static int& paints() {
        static int count = 0;
        return count;
    }
    static LRESULT CALLBACK countPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) ++paints();
        return CallWindowProcA(paneProc(), window, message, wParam, lParam);
    }
    HWND pane_;
    int paintsSeen_ = 0;
};

TEST_F(InstallDialogTest, InstallsThePayloadWithItsShortcutsAndAsksAboutTheReadme) {
    open();
    // The watch is attached after open, replacing the observer the setup was created with, before
    // Install is clicked.
    PaneWatch watch(GetDlgItem(dialog_, TV_IDC_PROGRESS));
    setup_->observer = &watch;
    // The folder has no trailing backslash, so the state's target folder is expected with one
    // appended.
    const std::string folder = root_ + "\\inst\\Lumivane";  // typed without the backslash
    SetDlgItemTextA(dialog_, TV_IDC_FOLDER, folder.c_str());
    {
        BoxRecorder boxes(dialog_);
        click(IDOK);
        // The recorder's scope ends right after the click, so any box raised during the whole
        // installation is caught.
        EXPECT_THAT(boxes.seen, IsEmpty());
    }
    EXPECT_FALSE(IsWindow(dialog_));
    DrainQuit();

    EXPECT_EQ(std::string(state_.targetFolder), folder + "\\");
    const std::string package = embeddedPackage();
    EXPECT_EQ(state_.packageSize, package.size());
    // Progress ends equal to the package size: every byte was counted once.
    EXPECT_EQ(state_.progressBytes, package.size());
    EXPECT_FALSE(state_.skipReadmeOffer);
    expectPayloadIn(folder + "\\");
    EXPECT_FALSE(exists(root_ + "\\~TrvlTmp.aji"));

    // The pane was repainted after each member, ending full.
    const size_t memberCount = payloadNames().size();
    ASSERT_EQ(watch.filled.size(), memberCount);
    // One painted step per member, each one after a repaint.
    EXPECT_EQ(watch.repainted, std::vector<bool>(memberCount, true));
    EXPECT_EQ(watch.filled, watch.expected);
    EXPECT_GT(watch.filled.back(), 0);
    // The first member's bar must be narrower than the last, so the bar grew during installation.
    EXPECT_LT(watch.filled.front(), watch.filled.back());
    EXPECT_EQ(watch.names.front(), "torvelle.exe");

    expectShortcut(startMenu() + "Torvelle.lnk", folder + "\\torvelle.exe", folder);
    expectShortcut(startMenu() + "ReadMe.lnk", folder + "\\readme.txt", folder);
    expectShortcut(startMenu() + "Template.lnk", folder + "\\template.txt", folder);
    expectShortcut(root_ + "\\Desktop\\Torvelle.lnk", folder + "\\torvelle.exe", folder);

    // The last question has no owner; Yes starts the editor on the read-me.
    RecordingStarter starter;
    {
        // The recorder watches for unowned boxes and answers Yes, so the question's answer reaches
        // the recording starter.
        BoxRecorder boxes(nullptr, IDYES);
        offerReadme(state_, prompts_, starter);
        expectOneBox(boxes.seen, kReadmeQuestion, nullptr);
    }
    // The starter records a single command line that opens the read-me in the installed folder
    // with notepad.
    EXPECT_THAT(starter.started, ElementsAre("notepad.exe " + folder + "\\readme.txt"));
}

// Runs `action` once, after the first member is written: while the
// installation runs inside the Install handler.
class DuringExtraction : public ExtractionProgress {
public:
    // The action runs on the first member only; members keeps counting every later call.
    explicit DuringExtraction(std::function<void()> action) : action_(std::move(action)) {}
    void memberExtracted(const InstallState&) override {
        // The post-increment tests the count before raising it, so the action fires on the first
        // call.
        if (members++ == 0) action_();
    }
    int members = 0;

private:
    std::function<void()> action_;
};

TEST_F(InstallDialogTest, InstallIsDisabledWhileItRunsAndClicksThenDoNothing) {
    bool installEnabled = true;
    // The clicks are posted rather than sent, so they wait in the queue until the Install handler
    // has finished and the dialog loop reads them.
    DuringExtraction clicking([&] {
        installEnabled = IsWindowEnabled(GetDlgItem(dialog_, IDOK)) != FALSE;
        PostMessageA(GetDlgItem(dialog_, IDOK), BM_CLICK, 0, 0);
        PostMessageA(GetDlgItem(dialog_, IDCANCEL), BM_CLICK, 0, 0);
    });
    observer_ = &clicking;
    open();
    const std::string folder = root_ + "\\inst\\";
    SetDlgItemTextA(dialog_, TV_IDC_FOLDER, folder.c_str());
    BoxRecorder boxes(dialog_);
    PostMessageA(GetDlgItem(dialog_, IDOK), BM_CLICK, 0, 0);
    // Runs until the dialog is destroyed, which also delivers the two posted clicks.
    runDialogLoop(dialog_);  // the program's own loop, until the dialog is gone

    EXPECT_FALSE(installEnabled);
    // Every member was still written, so the posted Cancel did not stop the installation.
    EXPECT_EQ(clicking.members, static_cast<int>(payloadNames().size()));
    EXPECT_THAT(boxes.seen, IsEmpty());  // no "Abort..!"
    EXPECT_FALSE(state_.cancelled);
    EXPECT_FALSE(state_.skipReadmeOffer);
    expectPayloadIn(folder);
}

TEST_F(InstallDialogTest, KeysTypedWhileItInstallsAnswerNoMessageUnseen) {
    // A second Enter after Install, typed while the members are written.
    for (const bool programsKnown : {false, true}) {
        SCOPED_TRACE(programsKnown ? "the read-me question" : "the shortcut warning, then the question");
        std::memset(&state_, 0, sizeof state_);
        // A fresh override per pass; the pass without a Programs value is the one that raises the
        // shortcut warning.
        ShellFoldersOverride noPrograms;
        if (!programsKnown) noPrograms.set("Programs", nullptr);
        // The Enter is typed during the first member, while the Install handler is still running.
        DuringExtraction typing([] { TypeKeys({VK_RETURN}); });
        observer_ = &typing;
        open();
        SetForegroundWindow(dialog_);
        // The typed Enter goes to the foreground window, so the test stops unless the dialog is
        // the one that will receive it.
        ASSERT_EQ(GetForegroundWindow(), dialog_);
        SetDlgItemTextA(dialog_, TV_IDC_FOLDER, (root_ + "\\inst").c_str());
        RecordingStarter starter;
        std::vector<std::string> captions;
        {
            // Every box owned by the dialog is answered No; both the shortcut warning and the
            // question are collected, in the order they appear.
            BoxRecorder boxes(dialog_, IDNO);
            click(IDOK);
            DrainQuit();
            offerReadme(state_, prompts_, starter);
            for (const MessageBoxSeen& box : boxes.seen) captions.push_back(box.caption);
        }
        EXPECT_EQ(typing.members, static_cast<int>(payloadNames().size()));
        if (programsKnown) {
            EXPECT_THAT(captions, ElementsAre(kReadmeQuestion.caption));
        } else {
            // The typed Enter must not close a box unseen: the warning and the question both show
            // up, in that order.
            EXPECT_THAT(captions, ElementsAre(kShortcutsFailed.caption, kReadmeQuestion.caption));
        }
        EXPECT_THAT(starter.started, IsEmpty());  // answered No, by the test
    }
}

BOOL CALLBACK CollectNotepads(HWND window, LPARAM found) {
    // Only visible top-level windows of the editor's class are kept; returning TRUE lets the
    // enumeration go on through every window.
    if (IsWindowVisible(window) && ClassOf(window) == "Notepad")
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// Lists the visible editor windows now on the desktop, in enumeration order.
std::vector<HWND> Notepads() {
    std::vector<HWND> found;
    EnumWindows(&CollectNotepads, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Ends the editors that are up when it goes, whatever the test found.
struct EditorsEnded {
    // Each editor's process is ended and given up to ten seconds to go, so a later test does not
    // find it still running.
    ~EditorsEnded() {
        for (HWND editor : Notepads()) {
            DWORD id = 0;
            GetWindowThreadProcessId(editor, &id);
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
                TerminateProcess(process, 0);
                WaitForSingleObject(process, 10000);
                CloseHandle(process);
            }
        }
    }
};

TEST_F(InstallDialogTest, YesStartsTheEditorOnceMaximisedOnTheInstalledReadme) {
    // The count must start empty so the editor found later can only come from this test.
    ASSERT_THAT(Notepads(), IsEmpty());
    EditorsEnded ended;
    open();
    const std::string folder = root_ + "\\inst\\";
    SetDlgItemTextA(dialog_, TV_IDC_FOLDER, folder.c_str());
    click(IDOK);
    DrainQuit();
    // A real starter, unlike the recording one, so Yes actually runs the editor.
    WinExecStarter starter;
    {
        BoxRecorder boxes(nullptr, IDYES);
        offerReadme(state_, prompts_, starter);
        expectOneBox(boxes.seen, kReadmeQuestion, nullptr);
    }
    PROCESS_INFORMATION self{};
    self.hProcess = GetCurrentProcess();  // never ends: the wait is the time-out
    HWND editor = WaitForWindow(self, 0, "Notepad", nullptr, 20000);
    ASSERT_NE(editor, nullptr);
    // After the wait the list must hold exactly the editor found, so a second start would fail
    // here.
    Sleep(1000);  // a second editor would be up by now
    EXPECT_THAT(Notepads(), ElementsAre(editor));
    EXPECT_NE(WindowText(editor).find("readme.txt"), std::string::npos) << WindowText(editor);
    EXPECT_TRUE(IsZoomed(editor));
    std::string readme;
    ASSERT_TRUE(readBytes(folder + "readme.txt", readme));
    HWND text = FindWindowExA(editor, nullptr, "Edit", nullptr);
    ASSERT_NE(text, nullptr);
    // Sixteen spare bytes leave room beyond the read-me's length; the returned count then trims
    // the string to what the control held.
    std::string shown(readme.size() + 16, '\0');  // sent: a control of another process
    shown.resize(SendMessageA(text, WM_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(&shown[0])));
    // Compared with == on the strings, not EXPECT_EQ, and the shown text is printed if it differs.
    EXPECT_TRUE(shown == readme) << shown;
}

TEST_F(InstallDialogTest, EnterPressesInstallAndAMissingPackageShowsTheTemporaryFileError) {
    // An empty source: no bytes at all, so writing the temporary file fails before any member.
    MemoryPackageSource missing(nullptr, 0);
    open(&missing);
    int highlighted = -1;
    bool edgeDrawn = false;
    {
        BoxRecorder boxes(dialog_);
        // Runs while the error box is still up, so the pane is captured in the state it shows
        // during the error.
        boxes.onBox = [&](const MessageBoxSeen&) {
            // While the error is on screen the pane shows an empty bar.
            const ClientPicture picture(GetDlgItem(dialog_, TV_IDC_PROGRESS));
            // The layout for zero progress of zero bytes gives the bar's place; no highlight pixel
            // may lie on its middle row.
            const ProgressPaneLayout layout = layoutProgressPane(picture.width(), picture.height(), 0, 0);
            highlighted = picture.countInRow((layout.inside.top + layout.inside.bottom) / 2, GetSysColor(COLOR_HIGHLIGHT));
            edgeDrawn = picture.at(layout.bar.left, layout.bar.top) == GetSysColor(COLOR_BTNSHADOW);
        };
        // Enter goes to the default push button through key(), which is Install.
        key(VK_RETURN);
        expectOneBox(boxes.seen, kTempFileFailed, dialog_);
    }
    EXPECT_EQ(highlighted, 0);
    EXPECT_TRUE(edgeDrawn);
    EXPECT_FALSE(IsWindow(dialog_));
    EXPECT_TRUE(state_.skipReadmeOffer);
    EXPECT_FALSE(exists(root_ + "\\~TrvlTmp.aji"));
}

TEST_F(InstallDialogTest, ADamagedPackageGivesTheDecompressMessageAndNoQuestion) {
    // The program's own package with the fifth record's magic broken.
    std::string damaged = embeddedPackage();
    // The members are located in the undamaged copy, so the offset of the fifth is known before it
    // is broken.
    const std::vector<PackageMember> members = membersOf(damaged);
    ASSERT_GT(members.size(), 5u);
    // Only the first byte at the fifth member's offset changes; the four members before it still
    // decode.
    damaged[members[4].offset] = 'X';
    MemoryPackageSource source(reinterpret_cast<const uint8_t*>(damaged.data()), static_cast<uint32_t>(damaged.size()));
    open(&source);
    const std::string folder = root_ + "\\inst\\";
    SetDlgItemTextA(dialog_, TV_IDC_FOLDER, folder.c_str());
    {
        BoxRecorder boxes(dialog_);
        click(IDOK);
        expectOneBox(boxes.seen, kDecompressFailed, dialog_);
    }
    DrainQuit();
    EXPECT_EQ(std::string(state_.targetFolder), folder);  // typed with its backslash: no second one
    // Exactly the first four members are expected on disk.
    expectPayloadIn(folder, 4);                            // the members before it stay
    EXPECT_FALSE(exists(folder + members[4].name));
    EXPECT_FALSE(exists(root_ + "\\~TrvlTmp.aji"));
    // No Start Menu folder, so a decode failure stops before any shortcut is made.
    EXPECT_FALSE(exists(startMenu()));
    EXPECT_TRUE(state_.skipReadmeOffer);
    BoxRecorder boxes(nullptr);
    RecordingStarter starter;
    offerReadme(state_, prompts_, starter);
    EXPECT_THAT(boxes.seen, IsEmpty());
}

TEST_F(InstallDialogTest, WithoutAProgramsValueTheWarningComesAndTheQuestionFollows) {
    // Clearing the Programs value makes the shortcut step fail while the files are still written.
    folders_.set("Programs", nullptr);
    open();
    const std::string folder = root_ + "\\inst";
    SetDlgItemTextA(dialog_, TV_IDC_FOLDER, folder.c_str());
    {
        BoxRecorder boxes(dialog_);
        click(IDOK);
        expectOneBox(boxes.seen, kShortcutsFailed, dialog_);
    }
    DrainQuit();
    expectPayloadIn(folder + "\\");
    // The desktop shortcut is also missing, so a failed Programs folder skips every shortcut.
    EXPECT_FALSE(exists(root_ + "\\Desktop\\Torvelle.lnk"));
    // Unlike a failed package, a shortcut failure still leaves the read-me offer to come.
    EXPECT_FALSE(state_.skipReadmeOffer);
    BoxRecorder boxes(nullptr, IDNO);
    RecordingStarter starter;
    offerReadme(state_, prompts_, starter);
    expectOneBox(boxes.seen, kReadmeQuestion, nullptr);
    EXPECT_THAT(starter.started, IsEmpty());  // No starts nothing
}

TEST_F(InstallDialogTest, ProgressPanePaintsBeforeInstallAtZeroPartWayAndFull) {
    open();
    HWND pane = GetDlgItem(dialog_, TV_IDC_PROGRESS);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    {
        // Before Install: button face and an etched line along the bottom.
        const ClientPicture picture(pane);
        // Before Install the middle row is plain button face across the whole width.
        EXPECT_EQ(picture.countInRow(picture.height() / 2, face), picture.width());
        EXPECT_EQ(picture.countInRow(picture.height() - 2, GetSysColor(COLOR_BTNSHADOW)), picture.width());
        EXPECT_EQ(picture.countInRow(picture.height() - 1, GetSysColor(COLOR_BTNHIGHLIGHT)), picture.width());
    }
    // Setting installing and a member name directly makes the pane draw the bar and text without
    // running an installation.
    state_.installing = true;
    std::strcpy(state_.currentMemberName, "templates\\Default\\button.bmp");
    const struct {
        uint32_t progress;
        uint32_t size;
    } steps[] = {{0, 0}, {0, 84991}, {30000, 84991}, {84991, 84991}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.progress);
        state_.progressBytes = step.progress;
        state_.packageSize = step.size;
        const ClientPicture picture(pane);
        const ProgressPaneLayout layout = layoutProgressPane(picture.width(), picture.height(), step.progress, step.size);
        const int row = (layout.inside.top + layout.inside.bottom) / 2;
        EXPECT_EQ(picture.countInRow(row, highlight), layout.filledWidth);
        // The first and last filled pixels are checked only when something is filled, since a zero
        // width has neither.
        if (layout.filledWidth > 0) {
            EXPECT_EQ(picture.at(layout.inside.left, row), highlight);
            EXPECT_EQ(picture.at(layout.inside.left + layout.filledWidth - 1, row), highlight);
        }
        // The first unfilled pixel must be button face, checked only when the bar is not full.
        if (layout.inside.left + layout.filledWidth < layout.inside.right) {
            EXPECT_EQ(picture.at(layout.inside.left + layout.filledWidth, row), face);
        }
        // The sunken edge: shadow outside at the top left, light at the bottom right.
        EXPECT_EQ(picture.at(layout.bar.left, layout.bar.top), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(picture.at(layout.bar.right - 1, layout.bar.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        // The row just below the bar's bottom must be plain face across the full width.
        EXPECT_EQ(picture.countInRow(layout.bar.bottom + 1, face), picture.width());
        // The member's name stands on the line 4 pixels above the bar's inside, from x = 4.
        // The first glyph may reach a pixel left of its origin (a negative left side bearing).
        const Ink name = picture.InkIn(0, layout.bar.top, 100);
        EXPECT_GE(name.left, layout.textX - 1);
        EXPECT_LE(name.left, layout.textX + 2);
        EXPECT_LT(name.bottom, layout.textBottom);
        EXPECT_GE(name.bottom, layout.textBottom - 4);  // the baseline's descent
    }
}

TEST_F(InstallDialogTest, BrowseReplacesTheFolderWithTheChosenOne) {
    open();
    std::string title;
    {
        // The catcher calls this for the browser; returning 0 keeps waiting for the tree to fill,
        // and IDOK then presses OK.
        DialogCatcher chooser(dialog_, [&](HWND browser) {
            HWND tree = nullptr;
            for (HWND child = GetWindow(browser, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (ClassOf(child) == "Static" && WindowText(child).find("Lumivane") != std::string::npos)
                    title = WindowText(child);
                if (ClassOf(child) == "SysTreeView32") tree = child;
            }
            // The folders are listed once the browser has started: then OK
            // chooses the one it starts on, the desktop at its root.
            if (tree == nullptr || SendMessageA(tree, TVM_GETCOUNT, 0, 0) == 0) return 0;
            return IDOK;
        });
        click(TV_IDC_BROWSE);
    }
    // The browser's title line is found by its static text and compared whole.
    EXPECT_EQ(title, "Select directory for Lumivane...");
    char desktop[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
    // Compared without regard to case, since the chosen path and the shell's desktop path may
    // differ in case only.
    EXPECT_TRUE(sameText(folderText(), desktop)) << folderText();

    SetDlgItemTextA(dialog_, TV_IDC_FOLDER, "kept");
    {
        // Pressing Cancel at once must leave the typed text unchanged.
        DialogCatcher chooser(dialog_, [](HWND) { return IDCANCEL; });
        click(TV_IDC_BROWSE);
    }
    EXPECT_EQ(folderText(), "kept");
}

TEST(InstallerResources, IconVersionBlockManifestAndPackage) {
    HMODULE module = GetModuleHandleA(nullptr);
    // Type 14 is the icon-group resource under the installer's icon id.
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(TV_IDI_INSTALLER), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    // An icon group header keeps its image count at offset 4 as a little-endian word, and each
    // 14-byte entry starts at offset 6 with its width byte.
    ASSERT_EQ(bytes[4] | (bytes[5] << 8), 2);  // two images
    EXPECT_EQ(bytes[6], 32);
    // The second entry, 14 bytes later, is expected to be the 16-pixel image.
    EXPECT_EQ(bytes[6 + 14], 16);

    const VersionBlock version;
    ASSERT_TRUE(version.loaded());
    EXPECT_THAT(version.texts({"ProductName", "ProductVersion", "OriginalFilename"}),
                ElementsAre("Lumivane", "0.41", "torvinst.exe"));

    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);

    // The package is the one the build made, byte for byte.
    std::string built;
    ASSERT_TRUE(readBytes(HostPathOnZ(TORVINST_PACKAGE_FILE), built));
    EXPECT_TRUE(embeddedPackage() == built);
    // The built package must also list the same member names in the same order as the payload the
    // tests expect.
    EXPECT_EQ(namesOf(membersOf(built)), payloadNames());
}

}  // namespace
}  // namespace torvinst
