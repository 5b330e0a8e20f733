// Drives qulevel's real windows, built from the program's resources, through
// the program's own message loop with keys, and checks the per-user registry
// of the test prefix after each case. The program itself is started twice to
// see the second start hand over to the first.
//
// QULEVEL_EXPECTED_DEPTH (set by the test entry that starts the display)
// makes sure the display has the depth the entry is about.
#include "level_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialog_watch.h"
#include "program_image.h"
#include "registry_win32.h"
#include "resource_ids.h"
#include "version.h"

namespace qulevel {
namespace {

using ::testing::ElementsAre;
using namespace win32_gui;

// ---- the registry of the test prefix ----

// What "Shell Icon BPP" holds, read back raw through the wide interface:
// the bytes the registry keeps, so that a string written without its NUL
// shows as such. nullopt when the value (or its key) is missing.
struct StoredValue {
    // Only equal when both the registry type and every stored byte match, so a REG_DWORD holding
    // the bytes of "16" never equals the REG_SZ "16".
    DWORD type = 0;
    std::string bytes;
    bool operator==(const StoredValue& other) const { return type == other.type && bytes == other.bytes; }
};

// Opens the key through the ANSI call but queries through the wide one, so a REG_SZ comes back as
// its raw UTF-16 bytes. The 2048-byte buffer holds the longest case below: 300 characters plus
// NUL, at two bytes each, is 602 bytes.
std::optional<StoredValue> ReadStored() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kMetricsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredValue value;
    char bytes[2048];
    DWORD size = sizeof bytes;
    // On success `size` becomes the number of bytes actually stored. That count, not a NUL,
    // decides the length of `bytes`.
    const LONG status = RegQueryValueExW(key, L"Shell Icon BPP", nullptr, &value.type, reinterpret_cast<BYTE*>(bytes), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.assign(bytes, size);
    return value;
}

// A string value as stored: UTF-16 with its NUL.
StoredValue Sz(const std::string& text) {
    // Worked example: "16" becomes the six bytes '1' 0 '6' 0 0 0. Each character gets a zero high
    // byte, which only holds for ASCII text.
    StoredValue value{REG_SZ, {}};
    for (char c : text + '\0') {
        value.bytes += c;
        value.bytes += '\0';
    }
    return value;
}

// Puts the value into the key (which is created when missing), or deletes it.
void Store(const std::optional<StoredValue>& value) {
    HKEY key = nullptr;
    // RegCreateKeyExA opens the key when it exists, so calling Store again on the same key is
    // harmless. An ASSERT failure here returns from Store at once.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kMetricsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value) {
        // Written through the wide call so the bytes land exactly as given, whatever the type
        // claims.
        ASSERT_EQ(RegSetValueExW(key, L"Shell Icon BPP", 0, value->type, reinterpret_cast<const BYTE*>(value->bytes.data()),
                                 static_cast<DWORD>(value->bytes.size())),
                  ERROR_SUCCESS);
    } else {
        // The result is ignored because deleting a value that is already missing is an expected
        // case.
        RegDeleteValueA(key, kIconBppValue);
    }
    RegCloseKey(key);
    // Reading back confirms each test really starts from the state it names, not from what a
    // previous case left.
    ASSERT_EQ(ReadStored(), value);
}

void DeleteMetricsKey() {
    // Removes the key and all it holds. The open that follows must then fail, proving the "missing
    // key" cases start without it.
    RegDeleteTreeA(HKEY_CURRENT_USER, kMetricsKey);
    HKEY key = nullptr;
    ASSERT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kMetricsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

std::string KeyClass() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kMetricsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return "(no key)";
    }
    char text[128] = {};
    DWORD length = sizeof text;
    // Only the class string and its length are asked for. On return `length` counts the characters
    // without the NUL.
    RegQueryInfoKeyA(key, text, &length, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return std::string(text, length);
}

// The per-user registry, with writes refused as by a key the user may not change.
class WriteDeniedRegistry : public SettingRegistry {
public:
    // Reads pass through to the real per-user value, so the box is ticked or not exactly as with
    // the real registry.
    long queryIconBpp(char* buffer, uint32_t& size) override { return real_.queryIconBpp(buffer, size); }
    // Every write fails with access denied and touches nothing, so the stored value must stay as
    // it was.
    long setIconBpp(const char*, uint32_t) override { return ERROR_ACCESS_DENIED; }

private:
    Win32SettingRegistry real_;
};

// ---- a user at the keyboard, while the program's loop runs ----

// Every tick: a message box that is open is read and answered with OK;
// otherwise the next key goes to the window with the focus. Should the
// program not end, the script ends the loop itself after a while.
struct KeyScript {
    // Virtual-key codes, plus SC_CLOSE as a marker for the close box; the marker lies outside the
    // 0–255 range of virtual-key codes, so it cannot be confused with a key.
    std::vector<UINT> keys;
    // Index of the next key to send. Keys are consumed one per tick, and only on ticks when no
    // message box is open.
    size_t next = 0;
    std::vector<MessageBoxSeen> boxes;
    int ticks = 0;
    // Set when the tick limit is reached. The loop then ends with code 99 instead of the 0 the
    // tests expect.
    bool timedOut = false;
    // Filled only for keys, not for the close-box marker, so its length equals the number of real
    // keys sent.
    std::vector<std::string> focusBeforeKey;  // the focused control's text before each key
};
// Global because a timer callback gets no user pointer. It is only valid while RunWithKeys is
// running its loop.
KeyScript* script = nullptr;

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindDialogBox();
    if (box != nullptr) {
        // A box is recorded before it is answered, so the tests can check its caption, text, icon
        // and owner after the loop.
        script->boxes.push_back(ReadMessageBox(box));
        AnswerBox(box, IDOK);
    } else if (script->next < script->keys.size()) {
        const UINT key = script->keys[script->next++];
        if (key == SC_CLOSE) {  // the close box
            // Posted to the main window as the system menu would send it, not to the focused
            // control.
            PostMessageA(levelState.mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            HWND focus = GetFocus();
            // The text is read before the key is posted, so it names the control the key goes to.
            script->focusBeforeKey.push_back(WindowText(focus));
            PostKey(focus, key);
        }
    }
    // At 25 ms per tick, 400 ticks is about ten seconds before the script gives up.
    if (++script->ticks > 400) {
        script->timedOut = true;
        PostQuitMessage(99);
    }
}

struct LoopResult {
    int exitCode;
    KeyScript script;
};

// Types `keys` into the running program and returns once its loop ends.
LoopResult RunWithKeys(std::vector<UINT> keys) {
    KeyScript typed;
    typed.keys = std::move(keys);
    script = &typed;
    // The timer has no window, so its ticks arrive as WM_TIMER messages on this thread and are
    // dispatched by the program's own loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, 25, ScriptTick);
    const int exitCode = runMessageLoop();
    // The timer is killed before `script` is cleared. A tick after clearing would dereference a
    // null pointer.
    KillTimer(nullptr, timer);
    script = nullptr;
    // Returns a copy, because `typed` lives on this stack frame and `script` no longer points to
    // it.
    return {exitCode, typed};
}

// ---- geometry ----

struct ControlSeen {
    int id;
    std::string className;
    std::string text;
    RECT place;
    LONG style;
};

std::vector<ControlSeen> Controls(HWND dialog) {
    std::vector<ControlSeen> controls;
    // Children are walked in z-order from the first child. For a dialog built from a template that
    // follows the template's control order, which the indices in the tests rely on.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back({GetDlgCtrlID(child), ClassOf(child), WindowText(child), PlaceInParent(child),
                            GetWindowLongA(child, GWL_STYLE)});
    }
    return controls;
}

// Each edge is compared with the template coordinates converted through the dialog's own units.
// The control's text is attached so a failure names the control.
void ExpectPlace(HWND dialog, const ControlSeen& control, int x, int y, int width, int height) {
    const RECT expected = DialogUnits(dialog, x, y, width, height);
    EXPECT_EQ(control.place.left, expected.left) << control.text;
    EXPECT_EQ(control.place.top, expected.top) << control.text;
    EXPECT_EQ(control.place.right, expected.right) << control.text;
    EXPECT_EQ(control.place.bottom, expected.bottom) << control.text;
}

int ExpectedDepth() {
    const char* depth = std::getenv("QULEVEL_EXPECTED_DEPTH");
    // Unset, or not a number (atoi gives 0), means no depth is required and the check is skipped.
    return depth != nullptr ? std::atoi(depth) : 0;
}

// ---- the windows under test ----

class LevelWindowTest : public ::testing::Test {
protected:
    // levelState is global, so each case starts from a fresh default state.
    void SetUp() override { levelState = LevelState{}; }
    void TearDown() override {
        if (levelState.mainWindow != nullptr) {
            // Only destroyed if a case left it open; the Escape and OK paths have already
            // destroyed it.
            DestroyWindow(levelState.mainWindow);
        }
        MSG message;
        // Drains posted keys and timer messages left in the queue so they cannot reach the next
        // case's windows.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Unregistered so the next Open can register the class again; registering a class that
        // already exists fails. Tests that loop call TearDown themselves at the end of each pass.
        UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
        levelState = LevelState{};
    }
    // Registers the class and opens the main window with `dialogId`, as
    // start-up does after its checks.
    void Open(int dialogId) {
        // Both steps are ASSERTs, so a failed registration ends the case before any window is
        // looked at.
        ASSERT_TRUE(registerLevelClass(GetModuleHandleA(nullptr)));
        ASSERT_TRUE(createLevelWindows(dialogId, SW_SHOWNORMAL));
        ASSERT_NE(levelState.dialog, nullptr);
    }
    // Null when the palette notice is open, because only the level dialog has this control.
    HWND Box() const { return GetDlgItem(levelState.dialog, QL_IDC_ALL_COLORS); }
    bool Ticked() const { return SendMessageA(Box(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

TEST_F(LevelWindowTest, StartUpShowsTheDialogForTheDisplaysDepthInsideTheCentredMainWindow) {
    Store(Sz("16"));
    // Runs the whole start-up path, unlike Open, so the dialog is chosen from the live display
    // depth.
    ASSERT_TRUE(startQulevel(GetModuleHandleA(nullptr), SW_SHOWNORMAL));

    HDC screen = GetDC(nullptr);
    // Colour depth is bits per pixel times planes; only above 8 does the program show the level
    // dialog.
    const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    if (ExpectedDepth() != 0) {
        ASSERT_EQ(depth, ExpectedDepth()) << "the display does not have the depth this run is about";
    }
    EXPECT_EQ(levelState.displayDepth, depth);
    // For example, 16 or 32 bits give the level dialog with its box, while 8 bits give the palette
    // notice without one.
    const bool level = depth > 8;
    EXPECT_EQ(levelState.dialogId, level ? QL_IDD_LEVEL : QL_IDD_PALETTE_NOTICE);
    EXPECT_EQ(Box() != nullptr, level);

    HWND main = levelState.mainWindow;
    EXPECT_EQ(ClassOf(main), "QuColorLevel");
    EXPECT_EQ(WindowText(main), "Icon Color Level");
    EXPECT_EQ(GetMenu(main), nullptr);
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0);
    EXPECT_TRUE(IsWindowVisible(main));
    const auto classStyle = static_cast<UINT>(GetClassLongPtrA(main, GCL_STYLE));
    EXPECT_EQ(classStyle, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW));
    EXPECT_NE(GetClassLongPtrA(main, GCLP_HICON), 0);
    EXPECT_EQ(GetClassLongPtrA(main, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))));
    EXPECT_EQ(GetClassLongPtrA(main, GCLP_HBRBACKGROUND), COLOR_WINDOW + 1);

    // The dialog: a visible child without caption at the client area's corner.
    HWND dialog = levelState.dialog;
    EXPECT_EQ(GetParent(dialog), main);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & (WS_CHILD | WS_CAPTION), WS_CHILD);
    const RECT atCorner = PlaceInParent(dialog);
    EXPECT_EQ(atCorner.left, 0);
    EXPECT_EQ(atCorner.top, 0);

    // The main window: the dialog's width, its height plus one caption and
    // one dialog frame, centred with x rounded down to a multiple of 8.
    const int w = atCorner.right - atCorner.left;
    // The main window's size is derived from the dialog's size. A 200-pixel-high dialog with an
    // 18-pixel caption and a 3-pixel frame gives 221.
    const int h = atCorner.bottom - atCorner.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME);
    RECT frame;
    GetWindowRect(main, &frame);
    EXPECT_EQ(frame.right - frame.left, w);
    EXPECT_EQ(frame.bottom - frame.top, h);
    // Worked example: a 1024-pixel screen and a 420-pixel window give (604)/2 = 302, plus 4 is
    // 306, and clearing the low three bits gives 304.
    EXPECT_EQ(frame.left, ((GetSystemMetrics(SM_CXSCREEN) - w) / 2 + 4) & ~7);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);

    // Escape leaves either dialog and ends the loop with 0, writing nothing.
    const LoopResult result = RunWithKeys({VK_ESCAPE});
    EXPECT_FALSE(result.script.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.script.boxes.empty());
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(levelState.dialog, nullptr);
    // The stored value is unchanged, so Escape wrote nothing.
    EXPECT_EQ(ReadStored(), Sz("16"));
}

TEST_F(LevelWindowTest, LevelDialogIsBuiltFromTemplate77) {
    // "4" leaves the box unticked, but this case only inspects layout.
    Store(Sz("4"));
    Open(QL_IDD_LEVEL);
    HWND dialog = levelState.dialog;
    ExpectFont(dialog, "MS Sans Serif", 8);
    ExpectClientSizeInDialogUnits(dialog, 206, 48);

    const std::vector<ControlSeen> controls = Controls(dialog);
    // Exactly OK, Cancel and the box, in template order.
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].id, IDOK);
    EXPECT_EQ(controls[0].text, "OK");
    EXPECT_EQ(controls[0].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // WS_GROUP and WS_TABSTOP on OK start the tab group that TabWalksOkCancelAndTheBox walks.
    EXPECT_EQ(controls[0].style & (WS_GROUP | WS_TABSTOP), WS_GROUP | WS_TABSTOP);
    ExpectPlace(dialog, controls[0], 157, 6, 40, 14);
    EXPECT_EQ(controls[1].id, IDCANCEL);
    EXPECT_EQ(controls[1].text, "Cancel");
    EXPECT_EQ(controls[1].style & BS_TYPEMASK, BS_PUSHBUTTON);
    ExpectPlace(dialog, controls[1], 157, 26, 40, 14);
    EXPECT_EQ(controls[2].id, QL_IDC_ALL_COLORS);
    EXPECT_EQ(controls[2].text, "Show icons using all possible colors.");
    EXPECT_EQ(controls[2].style & BS_TYPEMASK, BS_AUTOCHECKBOX);
    ExpectPlace(dialog, controls[2], 12, 18, 140, 10);

    // The box has the focus once the window is up.
    EXPECT_EQ(GetFocus(), Box());
}

TEST_F(LevelWindowTest, PaletteNoticeIsBuiltFromTemplate78AndClosesWithEnterOrEscape) {
    // Each pass sets up and tears down its own window, so Enter and Escape are each checked from a
    // fresh start.
    for (const UINT key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        Store(Sz("8"));
        Open(QL_IDD_PALETTE_NOTICE);
        HWND dialog = levelState.dialog;
        ExpectClientSizeInDialogUnits(dialog, 226, 143);

        struct Text {
            int x, y, width, height;
            const char* text;
        };
        const Text kTexts[] = {
            {11, 6, 146, 16, "Your display is currently configured for 256 colors or less."},
            {11, 27, 146, 24,
             "To use high color icons, your display's color palette must be set to either High Color or True Color."},
            {11, 59, 151, 8, "To change this setting under Windows 95:"},
            {11, 73, 192, 8, "1. Right click on any exposed area of your desktop."},
            {11, 83, 192, 8, "2. Click on 'Properties'."},
            {11, 93, 192, 8, "3. Click on the 'Settings' tab."},
            {12, 103, 208, 8, "4. Select High Color or True Color in the Color palette control."},
            {11, 117, 203, 16,
             "NOTE:  Your monitor and video adapter must support High Color or True Color for these selections to be "
             "available."},
        };
        const std::vector<ControlSeen> controls = Controls(dialog);
        // Eight static texts followed by the OK button: nine in all.
        ASSERT_EQ(controls.size(), 9u);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(controls[i].className, "Static");
            EXPECT_EQ(controls[i].style & SS_TYPEMASK, SS_LEFT);
            EXPECT_EQ(controls[i].text, kTexts[i].text);
            ExpectPlace(dialog, controls[i], kTexts[i].x, kTexts[i].y, kTexts[i].width, kTexts[i].height);
        }
        EXPECT_EQ(controls[8].id, IDOK);
        EXPECT_EQ(controls[8].text, "OK");
        EXPECT_EQ(controls[8].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        ExpectPlace(dialog, controls[8], 180, 7, 40, 14);

        const LoopResult result = RunWithKeys({key});
        EXPECT_FALSE(result.script.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.script.boxes.empty());
        // The notice has no setting to change, so either key must leave "8" in place.
        EXPECT_EQ(ReadStored(), Sz("8"));
        // Called here so the next pass can register the class and open a window again. gtest's own
        // TearDown afterwards finds nothing to destroy.
        TearDown();
    }
}

// One case of LevelDialog against the real registry: what is stored before,
// what the box shows, the keys the user presses, what is stored after, and
// whether the restart message came.
struct RegistryCase {
    const char* name;
    std::optional<StoredValue> before;  // nullopt: the value is missing
    // When true, the whole key is deleted and `before` is ignored.
    bool keyMissing;
    // Whether the box must be ticked right after opening, as read from the stored value.
    bool ticked;
    std::vector<UINT> keys;
    std::optional<StoredValue> after;
    // Whether the program must show the restart message. Only cases that write a new value expect
    // it.
    bool restartMessage;
};

TEST_F(LevelWindowTest, KeysAgainstTheRegistryWriteExactlyTheChange) {
    // 2 + 253 = 255 characters and 2 + 298 = 300 characters; the table expects the first to show
    // ticked and the second unticked.
    const std::string long255 = "16" + std::string(253, ' ');
    const std::string long300 = "16" + std::string(298, ' ');
    // SC_CLOSE is kept in the same key list and is acted on by ScriptTick as the close box, not
    // sent as a key.
    const UINT kTab = VK_TAB, kSpace = VK_SPACE, kEnter = VK_RETURN, kEscape = VK_ESCAPE, kCloseBox = SC_CLOSE;
    // In the table, Space flips the box and OK writes only a change: unticked to ticked writes
    // "16", ticked to unticked writes "4". An unchanged box writes nothing and shows no message,
    // and Escape, Cancel and the close box never write.
    const RegistryCase kCases[] = {
        {"missing value: Enter", std::nullopt, false, false, {kEnter}, std::nullopt, false},
        {"missing value: Space, Enter", std::nullopt, false, false, {kSpace, kEnter}, Sz("16"), true},
        {"missing key: Space, Enter", std::nullopt, true, false, {kSpace, kEnter}, Sz("16"), true},
        {"16: Enter", Sz("16"), false, true, {kEnter}, Sz("16"), false},
        {"16: Space, Enter", Sz("16"), false, true, {kSpace, kEnter}, Sz("4"), true},
        {"24: Space, Enter", Sz("24"), false, true, {kSpace, kEnter}, Sz("4"), true},
        {"32: Enter", Sz("32"), false, true, {kEnter}, Sz("32"), false},
        {"8: Enter", Sz("8"), false, false, {kEnter}, Sz("8"), false},
        {"8: Space, Enter", Sz("8"), false, false, {kSpace, kEnter}, Sz("16"), true},
        {"leading space 16: Enter", Sz(" 16"), false, true, {kEnter}, Sz(" 16"), false},
        {"abc: Enter", Sz("abc"), false, false, {kEnter}, Sz("abc"), false},
        {"abc: Space, Enter", Sz("abc"), false, false, {kSpace, kEnter}, Sz("16"), true},
        {"empty: Space, Enter", Sz(""), false, false, {kSpace, kEnter}, Sz("16"), true},
        {"number as DWORD 16: Enter", StoredValue{REG_DWORD, std::string("\x10\0\0\0", 4)}, false, false, {kEnter},
         StoredValue{REG_DWORD, std::string("\x10\0\0\0", 4)}, false},
        // The type is not examined: a DWORD whose bytes read "16" is the text "16".
        {"DWORD with the bytes \"16\": Enter", StoredValue{REG_DWORD, std::string("16\0\0", 4)}, false, true, {kEnter},
         StoredValue{REG_DWORD, std::string("16\0\0", 4)}, false},
        {"DWORD with the bytes \"16\": Space, Enter", StoredValue{REG_DWORD, std::string("16\0\0", 4)}, false, true,
         {kSpace, kEnter}, Sz("4"), true},
        {"255 characters: Enter", Sz(long255), false, true, {kEnter}, Sz(long255), false},
        {"300 characters: Enter", Sz(long300), false, false, {kEnter}, Sz(long300), false},
        {"300 characters: Space, Enter", Sz(long300), false, false, {kSpace, kEnter}, Sz("16"), true},
        {"16: Space, Escape", Sz("16"), false, true, {kSpace, kEscape}, Sz("16"), false},
        {"8: Space, Tab to OK, Enter", Sz("8"), false, false, {kSpace, kTab, kEnter}, Sz("16"), true},
        {"8: Space, Tab, Tab to Cancel, Enter", Sz("8"), false, false, {kSpace, kTab, kTab, kEnter}, Sz("8"), false},
        {"8: Space, close box", Sz("8"), false, false, {kSpace, kCloseBox}, Sz("8"), false},
    };
    for (const RegistryCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.keyMissing) {
            // Deleting the key also tests that the program recreates it on write. KeyClass is
            // checked afterwards.
            DeleteMetricsKey();
        } else {
            Store(c.before);
        }
        Open(QL_IDD_LEVEL);
        EXPECT_EQ(Ticked(), c.ticked);
        // The focus starts on the box, so Space reaches it without a Tab first.
        EXPECT_EQ(GetFocus(), Box());
        HWND main = levelState.mainWindow;

        const LoopResult result = RunWithKeys(c.keys);
        EXPECT_FALSE(result.script.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        // Every listed key sequence ends with the main window gone, whether by OK, Cancel, Escape
        // or the close box.
        EXPECT_FALSE(IsWindow(main));
        EXPECT_EQ(ReadStored(), c.after);
        if (c.restartMessage) {
            ASSERT_EQ(result.script.boxes.size(), 1u);
            const MessageBoxSeen& box = result.script.boxes[0];
            EXPECT_EQ(box.caption, "Icon Color Level");
            EXPECT_EQ(box.text(), "In order for this change to take effect, you must restart Windows.");
            EXPECT_EQ(box.icon, BoxIcon::none);
            // The box must be owned by the main window, which is gone by now; the handle is
            // compared only as a value.
            EXPECT_EQ(box.owner, main);
        } else {
            EXPECT_TRUE(result.script.boxes.empty());
        }
        if (c.keyMissing) {
            // The key the program creates carries its class string.
            EXPECT_EQ(KeyClass(), "Icon Color Level");
        }
        TearDown();
    }
}

TEST_F(LevelWindowTest, TabWalksOkCancelAndTheBox) {
    Store(Sz("8"));
    Open(QL_IDD_LEVEL);
    // Four Tabs, then Escape to end the loop. The focus recorded before each key must go round the
    // three controls and on to OK again.
    const LoopResult result = RunWithKeys({VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_ESCAPE});
    EXPECT_FALSE(result.script.timedOut);
    EXPECT_THAT(result.script.focusBeforeKey,
                ElementsAre("Show icons using all possible colors.", "OK", "Cancel", "Show icons using all possible colors.",
                            "OK"));
}

TEST_F(LevelWindowTest, TheFocusComesBackToTheControlThatHadIt) {
    Store(Sz("8"));
    Open(QL_IDD_LEVEL);
    HWND main = levelState.mainWindow;
    HWND other = CreateWindowExA(0, "Static", "another window", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    // Activating another top-level window and then the main one tests that activation returns the
    // focus to the control that last held it.
    auto leaveAndComeBack = [&] {
        SetActiveWindow(other);
        EXPECT_NE(GetActiveWindow(), main);
        SetActiveWindow(main);
        EXPECT_EQ(GetActiveWindow(), main);
    };
    leaveAndComeBack();
    EXPECT_EQ(GetFocus(), Box());
    // wParam 0 and lParam FALSE ask the dialog to move to the next control, as Tab does.
    SendMessageA(levelState.dialog, WM_NEXTDLGCTL, 0, FALSE);  // as Tab does
    EXPECT_EQ(GetFocus(), GetDlgItem(levelState.dialog, IDOK));
    leaveAndComeBack();
    EXPECT_EQ(GetFocus(), GetDlgItem(levelState.dialog, IDOK));
    DestroyWindow(other);
}

TEST_F(LevelWindowTest, EnterTypedTwiceLeavesTheRestartMessageOnScreen) {
    Store(Sz("8"));
    Open(QL_IDD_LEVEL);
    SetForegroundWindow(levelState.mainWindow);
    ASSERT_EQ(GetForegroundWindow(), levelState.mainWindow);
    // TypeKeys runs before the loop starts, so all three keys are waiting before the first Enter
    // causes the restart message.
    TypeKeys({VK_SPACE, VK_RETURN, VK_RETURN});  // all typed before the message appears
    // An empty key list means the script only watches for message boxes and answers them.
    const LoopResult result = RunWithKeys({});
    EXPECT_FALSE(result.script.timedOut);
    EXPECT_EQ(ReadStored(), Sz("16"));
    // Exactly one box: the second Enter typed ahead did not close it, so the script found and
    // answered it.
    ASSERT_EQ(result.script.boxes.size(), 1u);  // seen by the script, not closed by the second Enter
    EXPECT_EQ(result.script.boxes[0].text(), "In order for this change to take effect, you must restart Windows.");
}

TEST_F(LevelWindowTest, AFailedWriteIsShownWithTheSystemsReasonAndChangesNothing) {
    Store(Sz("8"));
    WriteDeniedRegistry denied;
    // Set before Open so the program reads and writes through this object. `denied` outlives every
    // use, since the loop ends inside this test.
    levelState.registry = &denied;
    Open(QL_IDD_LEVEL);
    HWND main = levelState.mainWindow;
    const LoopResult result = RunWithKeys({VK_SPACE, VK_RETURN});
    EXPECT_FALSE(result.script.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(ReadStored(), Sz("8"));

    // FormatMessageA ends the system text with a line break. The trailing CR, LF and spaces are
    // stripped to match the text shown in the box.
    char reason[256] = {};
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED, 0,
                             reason, sizeof reason, nullptr),
              0u);
    std::string expectedReason = reason;
    while (!expectedReason.empty() && std::strchr("\r\n ", expectedReason.back()) != nullptr) {
        expectedReason.pop_back();
    }
    ASSERT_EQ(result.script.boxes.size(), 1u);
    const MessageBoxSeen& box = result.script.boxes[0];
    EXPECT_EQ(box.caption, "Icon Color Level");
    // The box text is the fixed sentence, a blank line, then the system's reason for the failed
    // write.
    EXPECT_EQ(box.text(), "The icon color setting could not be changed.\n\n" + expectedReason);
    EXPECT_EQ(box.icon, BoxIcon::error);
    EXPECT_EQ(box.owner, main);
}

// ---- two real processes ----

PROCESS_INFORMATION StartProgram() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The path is quoted so a path with spaces stays one argument.
    std::string commandLine = "\"" + HostPathOnZ(QULEVEL_EXE) + "\"";
    // CreateProcessA may write into the command line, hence the mutable buffer. On failure
    // `process` stays zeroed, which callers catch through a null hProcess.
    EXPECT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << commandLine;
    return process;
}

BOOL CALLBACK CountLevelWindows(HWND window, LPARAM count) {
    if (ClassOf(window) == "QuColorLevel") {
        // EnumWindows visits top-level windows only; returning TRUE keeps it going through all of
        // them.
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

DWORD WaitForExit(const PROCESS_INFORMATION& process) {
    // Waits up to two minutes for the process to end.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    // 999 remains if the exit code cannot be read. The handles are closed here, so each process
    // may be waited on only once.
    DWORD code = 999;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndEnds) {
    Store(Sz("16"));
    const PROCESS_INFORMATION first = StartProgram();
    ASSERT_NE(first.hProcess, nullptr);
    // Process id 0 accepts a matching window from any process. The owner check below then makes
    // sure it belongs to the first instance.
    HWND window = WaitForWindow(first, 0, "QuColorLevel", nullptr, 120000);  // of any process
    ASSERT_NE(window, nullptr) << "the first instance did not open its window";
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(owner, first.dwProcessId);

    // The first window minimised, then behind another window that has the
    // foreground: either way a second start brings it to the front.
    RECT frame;
    GetWindowRect(window, &frame);
    // Placed 20 pixels beyond each edge of the first window, so it covers it completely.
    HWND other = CreateWindowExA(0, "Static", "another window", WS_POPUP | WS_VISIBLE, frame.left - 20, frame.top - 20,
                                 frame.right - frame.left + 40, frame.bottom - frame.top + 40, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // The minimised pass runs first. The second pass then needs the window restored, which the
    // first pass's checks confirm.
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised ? "minimised" : "behind another window");
        if (minimised) {
            ShowWindow(window, SW_MINIMIZE);
            ASSERT_TRUE(IsIconic(window));
        } else {
            SetForegroundWindow(other);
            ASSERT_EQ(GetForegroundWindow(), other);
        }

        const PROCESS_INFORMATION second = StartProgram();
        ASSERT_NE(second.hProcess, nullptr);
        // The second start must end by itself with 0 after handing over to the first.
        EXPECT_EQ(WaitForExit(second), 0u);

        EXPECT_FALSE(IsIconic(window));
        // The foreground passes through the display server: for a moment
        // after the second start has ended there may be none. Wait for it,
        // for up to five seconds, rather than take that moment's answer.
        HWND foreground = GetForegroundWindow();
        // Up to 100 rounds of 50 ms, about five seconds. Messages are pumped because this thread
        // owns `other`.
        for (int i = 0; i < 100 && foreground != window; ++i) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
            Sleep(50);
            foreground = GetForegroundWindow();
        }
        EXPECT_EQ(foreground, window);
        int windows = 0;
        EnumWindows(CountLevelWindows, reinterpret_cast<LPARAM>(&windows));
        // A single window of the class proves the second start opened none of its own.
        EXPECT_EQ(windows, 1);
    }
    DestroyWindow(other);

    // Closed through its close box, the first one ends with 0 and writes nothing.
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForExit(first), 0u);
    EXPECT_EQ(ReadStored(), Sz("16"));
}

TEST(VersionCheck, OnASystemBeforeWindows95TheProgramSaysSoAndEnds) {
    // Wine reports the version of Windows 3.1 to this program alone.
    constexpr char kAppDefaults[] = "Software\\Wine\\AppDefaults\\qulevel.exe";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Six bytes: "win31" plus its NUL.
    ASSERT_EQ(RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win31"), 6), ERROR_SUCCESS);
    RegCloseKey(key);
    struct KeyRemoved {
        // The destructor removes the key on every way out, including a failed ASSERT that returns
        // early.
        ~KeyRemoved() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\qulevel.exe"); }
    } removed;

    const PROCESS_INFORMATION program = StartProgram();
    ASSERT_NE(program.hProcess, nullptr);
    // "#32770" is the dialog class that message boxes use; only this process's box with this
    // caption is accepted.
    HWND box = WaitForWindow(program, program.dwProcessId, "#32770", "Icon Color Level", 120000);
    ASSERT_NE(box, nullptr) << "no message";
    const MessageBoxSeen seen = ReadMessageBox(box);
    EXPECT_EQ(seen.text(), "This program requires Windows 95.");
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_THAT(seen.buttons, ElementsAre(IDOK));
    int windows = 0;
    EnumWindows(CountLevelWindows, reinterpret_cast<LPARAM>(&windows));
    // No main window exists while the message is up.
    EXPECT_EQ(windows, 0);
    AnswerBox(box, IDOK);
    EXPECT_EQ(WaitForExit(program), 0u);
}

// The program as a user starts it: the box ticked with Space, OK pressed
// with Enter, the restart message answered. The 32-bit build runs this one on
// the shipped program under wine32.
TEST(ShippedProgram, TickAndOkWriteAllColours) {
    HDC screen = GetDC(nullptr);
    const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    // At 8 bits or fewer the program opens the palette notice, which has no box to tick.
    if (depth <= 8) GTEST_SKIP() << "the display shows the palette notice, which has no box";
    // "4" makes the box start unticked, so Space ticks it and OK must write "16".
    Store(Sz("4"));
    const PROCESS_INFORMATION program = StartProgram();
    ASSERT_NE(program.hProcess, nullptr);
    const DWORD timeout = 120000;  // the 32-bit build runs through an emulator here
    HWND window = WaitForWindow(program, program.dwProcessId, "QuColorLevel", nullptr, timeout);
    // The dialog is taken as the main window's first child, and the box is looked up inside it.
    HWND box = window != nullptr ? GetDlgItem(GetWindow(window, GW_CHILD), QL_IDC_ALL_COLORS) : nullptr;
    // Starts as true so that, if the box is never found, the unticked check below cannot pass by
    // accident.
    bool tickedBefore = true;
    HWND message = nullptr;
    if (box != nullptr) {
        tickedBefore = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        PostKey(box, VK_SPACE);
        PostKey(box, VK_RETURN);
        message = WaitForWindow(program, program.dwProcessId, "#32770", "Icon Color Level", timeout);
    }
    MessageBoxSeen seen;
    if (message != nullptr) {
        seen = ReadMessageBox(message);
        AnswerBox(message, IDOK);
    }
    // The process is ended by force if it stays up, before any ASSERT can return and leave it
    // running.
    if (WaitForSingleObject(program.hProcess, timeout) != WAIT_OBJECT_0) TerminateProcess(program.hProcess, 99);
    ASSERT_NE(box, nullptr) << "no window with the check box (a display above 8 bits per pixel is needed)";
    EXPECT_FALSE(tickedBefore);
    ASSERT_NE(message, nullptr) << "no restart message";
    EXPECT_EQ(seen.text(), "In order for this change to take effect, you must restart Windows.");
    EXPECT_EQ(WaitForExit(program), 0u);
    EXPECT_EQ(ReadStored(), Sz("16"));
}

// ---- resources ----

TEST(Resources, CarryTheIconGroupStringVersionBlockAndManifest) {
    HMODULE module = GetModuleHandleA(nullptr);

    // Icon group 10: 16, 32 and 48 pixels, each in 16 and in 256 colours.
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(QL_IDI_LEVEL), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    // The group header is six bytes with the image count at offset 4, little-endian.
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<std::string> images;
    for (int i = 0; i < count; ++i) {
        // Each directory entry is 14 bytes: width and height in the first two bytes, bits per
        // pixel at offset 6.
        const unsigned char* entry = bytes + 6 + 14 * i;
        const int bits = entry[6] | (entry[7] << 8);
        images.push_back(std::to_string(entry[0]) + "x" + std::to_string(entry[1]) + "x" + std::to_string(bits));
    }
    EXPECT_THAT(images, ElementsAre("16x16x4", "32x32x4", "48x48x4", "16x16x8", "32x32x8", "48x48x8"));

    char text[256] = {};
    // A return above 0 means the string exists; the exact text is then compared.
    EXPECT_GT(LoadStringA(module, QL_IDS_RESTART, text, sizeof text), 0);
    EXPECT_STREQ(text, "In order for this change to take effect, you must restart Windows.");

    const VersionBlock version;
    ASSERT_TRUE(version.loaded());
    EXPECT_THAT(version.texts({"ProductName", "FileVersion", "OriginalFilename"}),
                ElementsAre("Icon Color Level", SUITE_VERSION_TEXT, "qulevel.exe"));

    // Only a few substrings are searched, not the whole manifest.
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("asInvoker"), std::string::npos);
}

}  // namespace
}  // namespace qulevel
