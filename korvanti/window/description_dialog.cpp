/*
 * Runs the machine description dialog modally and forwards its notifications to a
 * DescriptionEditor, which reaches the edit boxes back through Read and Write. The dialog
 * procedure is static, so it finds its DescriptionDialog through a pointer stored with the dialog
 * at WM_INITDIALOG. Read always returns one terminated line of at most kTextLength characters.
 */
#include "description_dialog.h"

#include <commctrl.h>

#include <cstring>

#include "resource_ids.h"

namespace korvanti {

namespace {

// Every box of the dialog takes at most 63 characters.
constexpr int kBoxes[] = {
    KV_IDC_BRAND,    KV_IDC_MODEL,     KV_IDC_MOTHERBOARD, KV_IDC_CPU,          KV_IDC_INTERNAL_CLOCK,
    KV_IDC_EXTERNAL_CLOCK, KV_IDC_CACHE_SIZE, KV_IDC_CACHE_TYPE, KV_IDC_RAM_SIZE, KV_IDC_RAM_TYPE,
    KV_IDC_RAM_SPEED, KV_IDC_OS,       KV_IDC_DRIVE_LETTER, KV_IDC_HARDDISK,     KV_IDC_CONTROLLER,
    KV_IDC_DRIVER,
};

}  // namespace

INT_PTR DescriptionDialog::DoModal() {
    // This object is the init parameter, so the WM_INITDIALOG branch can store it with the dialog.
    return DialogBoxParamA(instance_, MAKEINTRESOURCEA(KV_IDD_DESCRIPTION), owner_, &DescriptionDialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DescriptionDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent before WM_INITDIALOG find no pointer stored yet and get FALSE.
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<DescriptionDialog*>(lParam);
        self->dialog_ = dialog;
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<DescriptionDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR DescriptionDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        for (int box : kBoxes) {
            // Limits typing in each box to kTextLength, the length Read keeps.
            SendDlgItemMessageA(dialog_, box, EM_LIMITTEXT, kTextLength, 0);
        }
        SendDlgItemMessageA(dialog_, KV_IDC_DRIVE_SPIN, UDM_SETRANGE32, DescriptionEditor::kSpinFirst,
                            DescriptionEditor::kSpinLast);
        // The spin's range and position are set before editor_.Open() runs.
        SendDlgItemMessageA(dialog_, KV_IDC_DRIVE_SPIN, UDM_SETPOS32, 0, DescriptionEditor::kSpinFirst);
        editor_.Open();
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == KV_IDC_DRIVE_SPIN && header->code == UDN_DELTAPOS) {
            // The position the arrow is about to give (the control keeps it
            // within its range itself).
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            editor_.SpinTo(change->iPos + change->iDelta);
            // A dialog procedure gives a notification's result through DWLP_MSGRESULT; FALSE lets
            // the position change, while a nonzero value would cancel it.
            SetWindowLongPtrA(dialog_, DWLP_MSGRESULT, FALSE);  // let it move
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // The editor is called while the dialog and its boxes still exist; Cancel ends the
            // dialog without calling the editor at all.
            editor_.Ok();
            EndDialog(dialog_, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog_, IDCANCEL);
            return TRUE;
        case KV_IDC_DRIVE_DELETE:
            if (HIWORD(wParam) == BN_CLICKED) {
                editor_.Delete();
            }
            return TRUE;
        default:
            // EN_CHANGE from any other box; SetDlgItemTextA sends it as well, so every Write
            // reaches BoxChanged too.
            if (HIWORD(wParam) == EN_CHANGE) {
                editor_.BoxChanged(LOWORD(wParam));
                return TRUE;
            }
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

void DescriptionDialog::Read(int box, char (&text)[kTextSize]) {
    // An empty string is the result if reading the box fails.
    text[0] = '\0';
    GetDlgItemTextA(dialog_, box, text, kTextSize);
    // Cuts the text at kTextLength whatever the box held.
    text[kTextLength] = '\0';
    // A text is one line: a line break pasted into a box ends it.
    text[std::strcspn(text, "\r\n")] = '\0';
}

void DescriptionDialog::Write(int box, const char* text) { SetDlgItemTextA(dialog_, box, text); }

}  // namespace korvanti
