// What dialog 108 ("Description of current machine") does, without the
// window: its copies of the boxes, the drive it shows, and its answers to the
// spin control, the drive boxes, Delete and OK. The Win32 dialog only passes
// its notifications on and reads and writes the boxes for it.
#pragma once

#include "description_store.h"

namespace korvanti {

// The dialog's edit boxes, by control id.
class DescriptionBoxes {
public:
    virtual ~DescriptionBoxes() = default;
    // The box's text, at most 63 characters.
    virtual void Read(int box, char (&text)[kTextSize]) = 0;
    // Replaces the box's text. A real box reports the change back at once;
    // the editor ignores reports that its own writes cause.
    virtual void Write(int box, const char* text) = 0;
};

class DescriptionEditor {
public:
    // The spin control's range: the character codes of 'C' and 'Z'.
    static constexpr int kSpinFirst = 'C';
    static constexpr int kSpinLast = 'Z';

    DescriptionEditor(MachineDescription& machine, DescriptionBoxes& boxes) : machine_(machine), boxes_(boxes) {}

    // The dialog opens: the boxes show the general texts and drive C's entry.
    void Open();
    // The spin control is about to move to `position` (kSpinFirst..kSpinLast).
    void SpinTo(int position);
    // The user changed the text of a box. Only the drive boxes act at once:
    // their entry becomes in use and takes the box's text.
    void BoxChanged(int box);
    // "Delete": the shown drive's entry is no longer in use.
    void Delete();
    // "OK": the twelve general texts go into the store.
    void Ok();
    // "Cancel" or the close box need nothing: drive edits are already stored
    // and the general texts keep their old values.

    int currentDrive() const { return currentDrive_; }

private:
    // The dialog's copies of its boxes.
    struct Copies {
        char general[kGeneralTextCount][kTextSize];
        char letter[kTextSize];
        char drive[kDriveTextCount][kTextSize];
    };

    void TakeOver();
    void Show();
    void ShowEntryOfCurrentDrive(bool inUse);

    MachineDescription& machine_;
    DescriptionBoxes& boxes_;
    Copies copies_{};
    int currentDrive_ = 0;
    bool showing_ = false;
};

}  // namespace korvanti
