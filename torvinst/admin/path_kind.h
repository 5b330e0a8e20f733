// What a path itself is, as the installer's and the uninstaller's file
// operations tell it: a symbolic link, junction or other reparse point is a
// link, never what it leads to.
#pragma once

namespace torvinst {

enum class PathKind { missing, file, folder, link, other };

}  // namespace torvinst
