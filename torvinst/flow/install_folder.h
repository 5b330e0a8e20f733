// The install folder made absolute before anything is written: the shortcut
// step moves the current folder, and the read-me command and the shortcuts
// must still name the folder the members went to.
#pragma once
#include <string>

#include "install_state.h"
#include "package_platform.h"

namespace torvinst {

// Makes `folder` absolute against `currentFolder` as the platform resolves a
// path: a drive with a separator ("c:\x") or two leading separators
// ("\\server\share") is kept; one leading separator means the root of the
// current folder's drive; a drive without a separator ("d:x") is relative to
// the current folder when that is on the same drive, else to the drive's
// root; anything else is relative to the current folder. False (and `folder`
// unchanged) when the result does not fit 260 bytes.
bool makeFolderAbsolute(const char* currentFolder, char (&folder)[kPathSize]);

// "\\?\C:\x" as "C:\x": the prefix that only tells the system not to parse
// a path is taken off a drive path, so that a folder has one form whichever
// way it was typed. Any other path is returned as it is.
std::string withoutLongPrefix(const std::string& path);

// Why a folder cannot be the install folder; `none` when it can.
enum class FolderProblem { none, noDriveForm, notAFolderName, existingFile };

// The reason as the log tells it, after the folder's name.
const char* folderProblemText(FolderProblem problem);

// Looked at as typed: a "\\?\" path that has no drive form
// ("\\?\UNC\server\share", "\\?\Volume{...}") names a place the
// installer does not write to.
FolderProblem typedFolderProblem(const char* folder);

// Looked at in its one absolute form: a part that no folder name may be (a
// character of <>:"|?*/ or a control character, a part that the system trims
// to nothing, "." or "..", a device name such as CON or LPT1) cannot be
// created, and a file, or anything else that is not a folder, may already
// have the folder's name.
FolderProblem absoluteFolderProblem(const char* folder, PackageFiles& files);

}  // namespace torvinst
