// The install dialog (resource 110) and its progress pane: the thin Win32
// layer over the install flow.
#pragma once
#include <windows.h>

#include "install_flow.h"

namespace torvinst {

// What the dialog works with; it must outlive the dialog.
struct InstallDialogSetup {
    InstallState& state;
    InstallPorts ports;
    // Told after each member, once the progress pane has been repainted.
    ExtractionProgress* observer = nullptr;
    // What the dialog starts with: the folder box's text and the desktop check box.
    const char* initialFolder = kDefaultInstallFolder;
    bool initialDesktop = true;
    // What the installation came to; closed before Install, it was cancelled.
    InstallResult result = InstallResult::cancelled;
};

// Creates the dialog, modeless and hidden, from `instance`'s resources:
// centred, with the setup's folder and desktop choice (by default the
// default folder and "Add icon to desktop" ticked), and the
// progress pane painted by `paintProgressPane`. Its destruction posts the
// quit message. Null when the dialog cannot be created.
HWND createInstallDialog(HINSTANCE instance, InstallDialogSetup& setup);

// Runs the message loop until the quit message, handing each message to the
// dialog first so that Tab, Enter and Escape work as in any dialog.
void runDialogLoop(HWND dialog);

// Paints the progress pane's client area: button face and an etched bottom
// line before Install; afterwards the sunken bar, its highlighted part and
// the name of the member being written.
void paintProgressPane(HDC dc, const RECT& client, const InstallState& state);

}  // namespace torvinst
