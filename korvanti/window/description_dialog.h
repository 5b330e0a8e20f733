// Dialog 108, "Description of current machine": the boxes of one machine
// description, run modally. What the dialog does is DescriptionEditor's; this
// class passes the notifications on and reads and writes the boxes.
#pragma once
#include <windows.h>

#include "description_editor.h"

namespace korvanti {

class DescriptionDialog : private DescriptionBoxes {
public:
    DescriptionDialog(HINSTANCE instance, HWND owner, MachineDescription& machine)
        : instance_(instance), owner_(owner), editor_(machine, *this) {}
    DescriptionDialog(const DescriptionDialog&) = delete;
    DescriptionDialog& operator=(const DescriptionDialog&) = delete;

    // Runs the dialog until OK, Cancel or its close box; returns IDOK or IDCANCEL.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Read(int box, char (&text)[kTextSize]) override;
    void Write(int box, const char* text) override;

    HINSTANCE instance_;
    HWND owner_;
    HWND dialog_ = nullptr;
    DescriptionEditor editor_;
};

}  // namespace korvanti
