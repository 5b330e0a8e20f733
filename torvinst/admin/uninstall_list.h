// The list of what an installation made, kept in the install folder as
// "uninstall.lst" for the uninstaller. Plain text, one entry a line, every
// line ending in CR LF:
//   Lumivane uninstall list 1
//   registry HKLM                      (or HKCU: where the entry was made)
//   file templates\Default\button.bmp  (a member, relative to the folder)
//   link C:\...\Programs\Torvelle\Torvelle.lnk
//   menu C:\...\Programs\Torvelle      (the Start-menu folder)
//   shortcuts common                   (or user: whose Shell Folders the shortcuts went to;
//                                       a list without this line is of the user's)
// The list is read back from disk, where anyone who may write the folder can
// change it: reading checks every line and refuses the whole list on the
// first one that is not as written here.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace torvinst {

constexpr char kUninstallListName[] = "uninstall.lst";
constexpr char kUninstallerName[] = "uninstall.exe";
// Larger lists are refused unread: an installation makes about sixty entries.
constexpr size_t kListSizeLimit = 1u << 20;

enum class RegistryHive { currentUser, localMachine };

struct UninstallList {
    RegistryHive hive = RegistryHive::currentUser;
    std::vector<std::string> files;        // inside names, relative to the install folder
    std::vector<std::string> links;        // full paths of shortcut files (".lnk")
    std::vector<std::string> menuFolders;  // full paths of Start-menu folders
    bool userFolders = false;              // shortcuts were made in the current user's folders
    bool commonFolders = false;            // shortcuts were made in the folders every user sees
};

// The uninstaller looks for the shortcuts in the user's folders when the
// list says so or names no folders at all (a list from before the line).
inline bool inUserFolders(const UninstallList& list) { return list.userFolders || !list.commonFolders; }

std::string formatList(const UninstallList& list);

struct ListProblem {
    size_t line = 0;  // 1-based; 0 for the list as a whole
    const char* reason = "";
};

// Reads a list; false, with the first problem, for damaged input.
bool readList(const std::string& bytes, UninstallList& list, ListProblem& problem);

// Adds `more`'s entries that `into` lacks (names compared without regard to
// case); the hive becomes `more`'s.
void mergeList(UninstallList& into, const UninstallList& more);

}  // namespace torvinst
