// The install folder made absolute before anything is written: the shortcut
// step moves the current folder, and the read-me command and the shortcuts
// must still name the folder the members went to.
#pragma once
#include "install_state.h"

namespace torvinst {

// Makes `folder` absolute against `currentFolder` as the platform resolves a
// path: a drive with a separator ("c:\x") or two leading separators
// ("\\server\share") is kept; one leading separator means the root of the
// current folder's drive; a drive without a separator ("d:x") is relative to
// the current folder when that is on the same drive, else to the drive's
// root; anything else is relative to the current folder. False (and `folder`
// unchanged) when the result does not fit 260 bytes.
bool makeFolderAbsolute(const char* currentFolder, char (&folder)[kPathSize]);

}  // namespace torvinst
