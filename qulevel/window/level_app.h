// qulevel on the Win32 API: start-up, the main window "Icon Color Level" with
// its child dialog, and the message loop. The decisions themselves are made
// by icon_level.
#pragma once
#include <windows.h>

#include "icon_level.h"

namespace qulevel {

// The program's one state record.
struct LevelState {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    HWND dialog = nullptr;  // empty once the dialog is destroyed
    int dialogId = 0;       // the template the dialog was made from
    HWND dialogFocus = nullptr;  // the dialog's control that gets the focus when the window does
    int displayDepth = 0;   // bits per pixel times planes, measured at start
    int32_t iconLevel = 0;  // read when LevelDialog opens
    TextBuffer text = {};   // the value text, later the restart message
    SettingRegistry* registry = nullptr;  // the per-user registry unless a test puts in another
};
extern LevelState levelState;

// Start-up up to the message loop. Returns false when the program is to end
// at once with exit code 0: an unsupported system (after its message), an
// instance already running (brought forward), or a class or window that
// could not be made.
bool startQulevel(HINSTANCE instance, int showCommand);

// The parts of start-up after the checks. registerLevelClass makes the class
// "QuColorLevel"; createLevelWindows makes the main window with the dialog
// `dialogId` inside and shows both. False when a window could not be made.
bool registerLevelClass(HINSTANCE instance);
bool createLevelWindows(int dialogId, int showCommand);

// Runs until the quit message and returns its value. Messages go to the
// dialog's keyboard handling (Tab, arrows, Enter, Escape) while it exists.
int runMessageLoop();

// The whole program: start-up, then the loop. The exit code.
int runQulevel(HINSTANCE instance, int showCommand);

}  // namespace qulevel
