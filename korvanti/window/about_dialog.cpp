/*
 * Runs the About box modally over its owner; the dialog procedure ends it on OK or Cancel and
 * leaves every other message to the default handling.
 */
#include "about_dialog.h"

#include "resource_ids.h"

namespace korvanti {

INT_PTR AboutDialog::DoModal() {
    return DialogBoxParamA(instance_, MAKEINTRESOURCEA(KV_IDD_ABOUT), owner_, &AboutDialog::DialogProc, 0);
}

INT_PTR CALLBACK AboutDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;  // the pictures load themselves from the template
    case WM_COMMAND:
        // The close box and Escape also arrive as IDCANCEL, so both end the dialog with the id
        // that ended it.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

}  // namespace korvanti
