/*
 * Keeps the dialog's copies of its boxes in copies_ and moves texts between those copies, the
 * boxes and the MachineDescription. TakeOver reads every box into the copies and Show writes every
 * copy into its box, with showing_ set so that BoxChanged ignores the change reports its own
 * writes cause. Each handler calls TakeOver before it changes anything, so text the user typed
 * survives the rewrite. An edited drive box goes into machine_.drives at once, while the general
 * texts reach the store only through Ok.
 */
#include "description_editor.h"

#include <cstring>

#include "resource_ids.h"

namespace korvanti {

namespace {

// Copies the whole fixed buffer and then forces the last byte to NUL, so a source lacking a
// terminator still gives a terminated text.
void CopyText(char (&to)[kTextSize], const char (&from)[kTextSize]) {
    std::memcpy(to, from, kTextSize);
    to[kTextLength] = '\0';
}

}  // namespace

void DescriptionEditor::TakeOver() {
    for (int i = 0; i < kGeneralTextCount; ++i) {
        boxes_.Read(kGeneralTexts[i].box, copies_.general[i]);
    }
    boxes_.Read(KV_IDC_DRIVE_LETTER, copies_.letter);
    for (int t = 0; t < kDriveTextCount; ++t) {
        boxes_.Read(kDriveTexts[t].box, copies_.drive[t]);
    }
}

void DescriptionEditor::Show() {
    showing_ = true;
    for (int i = 0; i < kGeneralTextCount; ++i) {
        boxes_.Write(kGeneralTexts[i].box, copies_.general[i]);
    }
    boxes_.Write(KV_IDC_DRIVE_LETTER, copies_.letter);
    for (int t = 0; t < kDriveTextCount; ++t) {
        boxes_.Write(kDriveTexts[t].box, copies_.drive[t]);
    }
    // Cleared only after the last write, so that no report caused by these writes is taken as a
    // user edit.
    showing_ = false;
}

// The drive boxes show the current drive's texts, or nothing.
void DescriptionEditor::ShowEntryOfCurrentDrive(bool inUse) {
    const DriveEntry& entry = machine_.drives[currentDrive_];
    for (int t = 0; t < kDriveTextCount; ++t) {
        if (inUse) {
            // The member pointer in kDriveTexts picks which field of the entry fills box t.
            CopyText(copies_.drive[t], entry.*kDriveTexts[t].field);
        } else {
            copies_.drive[t][0] = '\0';
        }
    }
}

void DescriptionEditor::Open() {
    for (int i = 0; i < kGeneralTextCount; ++i) {
        CopyText(copies_.general[i], machine_.texts[i]);
    }
    currentDrive_ = 0;
    copies_.letter[0] = DriveLetter(currentDrive_);
    copies_.letter[1] = '\0';
    // Drive C's texts are shown whether or not its entry is in use.
    ShowEntryOfCurrentDrive(true);
    Show();
}

void DescriptionEditor::SpinTo(int position) {
    TakeOver();
    // A position outside C..Z is clamped: 'B' becomes 'C', which is drive 0.
    if (position < kSpinFirst) {
        position = kSpinFirst;
    } else if (position > kSpinLast) {
        position = kSpinLast;
    }
    currentDrive_ = position - kSpinFirst;
    copies_.letter[0] = DriveLetter(currentDrive_);
    copies_.letter[1] = '\0';
    ShowEntryOfCurrentDrive(DriveInUse(machine_, currentDrive_));
    Show();
}

void DescriptionEditor::BoxChanged(int box) {
    if (showing_) {
        return;
    }
    for (int t = 0; t < kDriveTextCount; ++t) {
        if (kDriveTexts[t].box != box) {
            continue;
        }
        TakeOver();
        DriveEntry& entry = machine_.drives[currentDrive_];
        // Editing any drive box also stores the shown letter in the entry, together with that
        // box's text.
        CopyText(entry.letter, copies_.letter);
        CopyText(entry.*kDriveTexts[t].field, copies_.drive[t]);
        return;
    }
}

void DescriptionEditor::Delete() {
    TakeOver();
    // The drive forgotten is the one named in the letter box, not currentDrive_; an unknown letter
    // forgets nothing, but the drive boxes are still cleared.
    const int drive = DriveIndex(copies_.letter[0]);
    if (drive >= 0) {
        ForgetDrive(machine_, drive);
    }
    for (auto& text : copies_.drive) {
        text[0] = '\0';
    }
    Show();
}

void DescriptionEditor::Ok() {
    TakeOver();
    // Only the general texts are copied here, because BoxChanged has already stored the drive
    // edits.
    for (int i = 0; i < kGeneralTextCount; ++i) {
        CopyText(machine_.texts[i], copies_.general[i]);
    }
}

}  // namespace korvanti
