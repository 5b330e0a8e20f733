// Path texts as the installer spells them: backslash-separated, letters of
// names compared without regard to case.
#pragma once
#include <functional>
#include <string>

#include "ascii_text.h"

namespace torvinst {

// `folder` with exactly one backslash at its end.
std::string withBackslash(const std::string& folder);

// `folder` without its ending backslash, except for a drive's root ("C:\").
std::string withoutBackslash(const std::string& folder);

// The text before the last backslash; empty when there is none.
std::string parentOf(const std::string& path);

// The text after the last backslash.
std::string lastNameOf(const std::string& path);

// A name relative to the install folder that stays inside it: not empty, no
// drive, no leading backslash, no empty, "." or ".." part, no '/' or ':'.
bool isInsideName(const std::string& name);

// A full path: "X:\" followed by an inside name.
bool isFullPath(const std::string& path);

// A path as the system gives it for an open file ("\\?\C:\x",
// "\\?\UNC\server\share\x") in the form the installer writes ("C:\x",
// "\\server\share\x").
std::string plainFinalPath(const std::string& finalPath);

// The system's final path of an open file or folder names `path`: letters
// compared without regard to case, an ending backslash not counted.
bool sameFinalPath(const std::string& finalPath, const std::string& path);

// The same folder: in the one form a folder takes ("\\?\" taken off a drive
// path, no ending backslash), letters compared without regard to case.
bool sameFolder(const std::string& a, const std::string& b);

// Told the final path of a file about to be removed; false refuses it.
using FinalPathCheck = std::function<bool(const std::string& finalPath)>;

}  // namespace torvinst
