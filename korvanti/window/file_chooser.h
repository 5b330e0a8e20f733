// The common file dialogs behind the file commands' choosers.
#pragma once
#include <windows.h>
// windows.h first: commdlg.h needs its types.
#include <commdlg.h>

#include <string>

#include "file_commands.h"

namespace korvanti {

// The flags of every chooser: no read-only check box, no question before a
// file is replaced, and the process's current folder left alone (the disk
// test works in the current folder of each drive).
constexpr DWORD kFileChooserFlags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

// Shows the open or save form of the common file dialog; true when a file
// was chosen. Tests replace it to see the parameters and answer for the user.
using FileDialogRunner = bool (*)(OPENFILENAMEA& parameters, bool save);
bool RunCommonFileDialog(OPENFILENAMEA& parameters, bool save);
// Replaces the runner; returns the previous one.
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);

// Shows `choice` over `owner`: its title, filter and initial name, no
// default extension (a name is used as typed). False when cancelled.
bool ChooseFileWithDialog(HWND owner, const FileChoice& choice, std::string& path);

}  // namespace korvanti
