// What a run and the file commands need of the window that shows the report,
// or of korvanti-cli's console.
#pragma once

namespace korvanti {

class RunView {
public:
    virtual ~RunView() = default;
    // Invalidate the whole client area with erasing, repaint at once.
    virtual void FullRedraw() = 0;
    // Invalidate the whole client area without erasing, repaint at once.
    virtual void RepaintNow() = 0;
    // A message the user must see (stop icon, OK button).
    virtual void ShowError(const char* text) = 0;
    // The disk test of `drive` begins; it lasts some seconds.
    virtual void DiskTestStarting(char drive) { (void)drive; }
    // The disk test failed: the message and caption of its failure, and the
    // system's reason (may be empty). The window shows the message in a box
    // of its own, with the failure's caption.
    virtual void ShowDiskError(const char* text, const char* caption, const char* reason) {
        (void)caption;
        (void)reason;
        ShowError(text);
    }
};

}  // namespace korvanti
