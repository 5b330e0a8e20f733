// The uninstaller's decisions: what of the list it removes, in which order,
// what it tells, and its exit code. The platform is reached through the
// small interfaces below; their Win32 side (uninstall_win32) implements
// them, and the program (uninstall_main.cpp) removes the uninstaller itself
// afterwards.
#pragma once
#include <string>
#include <vector>

#include "install_flow.h"
#include "path_kind.h"
#include "text_paths.h"
#include "uninstall_list.h"

namespace torvinst {

// Exit codes of the uninstaller.
constexpr int kUninstallDone = 0;        // everything on the list is gone
constexpr int kUninstallDeclined = 1;    // the user answered No: nothing was removed
constexpr int kUninstallNoList = 2;      // the list is missing or damaged: nothing was removed
constexpr int kUninstallIncomplete = 3;  // some entries remain; the list now names them
constexpr int kUninstallBadSwitch = 4;
constexpr int kUninstallRestartNeeded = 3010;  // everything is gone, or goes at the next restart

extern const InstallMessage kRemoveQuestion;  // "Remove Lumivane <version> and all of its components?"
extern const InstallMessage kRemoved;         // "Lumivane <version> was removed."
extern const InstallMessage kRemovedAtRestart;  // removed, but files in use go at the next restart

class UninstallFiles {
public:
    virtual ~UninstallFiles() = default;
    // What `path` itself is; a symbolic link, junction or other reparse point is a link.
    virtual PathKind kind(const std::string& path) = 0;
    // The system's final path of the folder `path`: every link and junction
    // on its way resolved. False when it cannot be opened.
    virtual bool finalPath(const std::string& folder, std::string& finalPath) = 0;
    // Removes the regular file `path` when the file it opens (without
    // following a link at its last part) has a final path that `allowed`
    // accepts; refuses a link or anything that is not a regular file.
    virtual bool removeFile(const std::string& path, const FinalPathCheck& allowed) = 0;
    // For a regular file that removeFile could not remove because a running
    // program holds it: renames it beside itself ("<name>.~old", or ".~old2"
    // to ".~old9" when taken), through the file it opened and checked as
    // removeFile does, and asks the system to remove it at the next restart.
    // Renamed first, so that a file put at `path` before then stays. False
    // when the file is not held, or cannot be renamed or named for removal.
    virtual bool removeAtRestart(const std::string& path, const FinalPathCheck& allowed) = 0;
    // Removes the folder `path` when it is empty and not a link.
    virtual bool removeFolder(const std::string& path) = 0;
    // The path a shortcut file starts; false when it cannot be read as one.
    virtual bool shortcutTarget(const std::string& linkPath, std::string& target) = 0;
    // Reads a whole file of at most `limit` bytes; false when missing, unreadable or larger.
    virtual bool readFile(const std::string& path, std::string& bytes, size_t limit) = 0;
    // Replaces `path` with a new file holding `bytes`; never writes through a link.
    virtual bool replaceFile(const std::string& path, const std::string& bytes) = 0;
};

// The entry in the system's list of installed programs.
class UninstallEntry {
public:
    virtual ~UninstallEntry() = default;
    // Removes the entry in `hive` when it belongs to the installation in
    // `installFolder`; true when no such entry remains.
    virtual bool remove(RegistryHive hive, const std::string& installFolder) = 0;
};

struct UninstallPorts {
    UninstallFiles& files;
    UninstallEntry& entry;
    InstallPrompts& prompts;
    ShellFolderKey& shellFolders;    // the user's Shell Folders key
    ShellFolderKey& machineFolders;  // the machine's, read through CommonFolderKey
};

// The only places a list may name outside the install folder: the
// Start-menu folder the installer makes, and the folders its shortcuts go to
// (that one and the desktop), as the Shell Folders key names them now.
struct ShortcutPlaces {
    std::vector<std::string> menuFolders;
    std::vector<std::string> linkFolders;
};
ShortcutPlaces shortcutPlaces(ShellFolderKey& key);

// Every `menu` line names one of the places' menu folders, and every `link`
// lies directly inside one of the link folders. False, with the reason, for
// any other: someone who may write the install folder wrote it, and the list
// is damaged. (That a shortcut still starts something in the install folder
// is checked when it is removed.)
bool listStaysInPlaces(const UninstallList& list, const ShortcutPlaces& places, ListProblem& problem);

struct UninstallOutcome {
    int exitCode = kUninstallDone;
    std::vector<std::string> left;       // full paths of what is still there
    std::vector<std::string> atRestart;  // full paths of the members that go at the next restart
    bool listRemoved = false;       // everything is gone: the uninstaller and the folder may follow
};

// Removes exactly the entries of `list` that are still what was made: member
// files that are regular files inside `installFolder`, reached through no
// link; shortcut files that still start something inside the install
// folder (one that another installation made anew is not touched, and no
// longer listed); then the member's folders, the Start-menu folders when
// they are empty. A file the user added stays, and so does its folder. A
// member that a running program holds goes at the next restart
// (removeAtRestart), and is named in `atRestart`. Returns the full paths of
// the entries that are still there, and a list of only those.
std::vector<std::string> removeListed(const std::string& installFolder, const UninstallList& list,
                                      UninstallFiles& files, UninstallList& remaining,
                                      std::vector<std::string>& atRestart);

// The whole uninstall of the installation in `installFolder`: reads its
// list, asks (unless `silent`), removes, then the registry entry and the
// list when nothing is left (else the list is rewritten with what remains),
// and tells how it went (unless `silent`).
UninstallOutcome runUninstall(const std::string& installFolder, bool silent, UninstallPorts ports);

// "Lumivane <version> could not remove:" and the paths, for the closing message.
std::string leftMessage(const std::vector<std::string>& left);

}  // namespace torvinst
