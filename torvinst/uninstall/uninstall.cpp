#include "uninstall.h"

#include <algorithm>

#include "install_record.h"
#include "text_paths.h"
#include "version.h"

namespace torvinst {

const InstallMessage kRemoveQuestion = {"Remove Lumivane " LUMIVANE_VERSION_TEXT " and all of its components?", "Uninstall..!",
                                        MessageIcon::information, true, false};
const InstallMessage kRemoved = {"Lumivane " LUMIVANE_VERSION_TEXT " was removed.", "Finish..!", MessageIcon::information, false, false};
const InstallMessage kRemovedAtRestart = {
    "Lumivane " LUMIVANE_VERSION_TEXT " was removed.\nFiles still in use go when you restart your computer.",
    "Finish..!", MessageIcon::information, false, false};

namespace {

const InstallMessage kListMissing = {
    "The list of installed files is missing or damaged!\nNothing was removed.", "Error..!", MessageIcon::error,
    false, false};
constexpr char kLeftCaption[] = "Warning..!";

size_t depthOf(const std::string& name) { return static_cast<size_t>(std::count(name.begin(), name.end(), '\\')); }

// Removes the file `path` only while what is opened is `path` itself, reached
// through no link: its final path must be its folder's final path and its name.
bool removeOwnFile(const std::string& path, UninstallFiles& files) {
    std::string folderFinal;
    if (!files.finalPath(parentOf(path), folderFinal)) return false;
    const std::string expected = withBackslash(plainFinalPath(folderFinal)) + lastNameOf(path);
    return files.removeFile(path, [&](const std::string& finalPath) { return sameFinalPath(finalPath, expected); });
}

// A member is removed only when every folder on its way down from the install
// folder is a real folder and the member itself a regular file, and then only
// while the opened file's final path is the install folder's (`folderFinal`)
// and its name: a folder on the way swapped for a junction after it was
// looked at leads elsewhere. One that a running program holds is renamed and
// goes at the next restart (noted in `atRestart`). Returns false when the
// entry is still there afterwards.
bool removeMember(const std::string& folder, const std::string& folderFinal, const std::string& name,
                  UninstallFiles& files, std::vector<std::string>& atRestart) {
    for (size_t slash = name.find('\\'); slash != std::string::npos; slash = name.find('\\', slash + 1)) {
        switch (files.kind(folder + name.substr(0, slash))) {
        case PathKind::missing:
            return true;  // its folder is gone, and the member with it
        case PathKind::folder:
            break;
        default:
            return false;  // a link or a file where a folder was: not followed
        }
    }
    switch (files.kind(folder + name)) {
    case PathKind::missing:
        return true;
    case PathKind::file: {
        const std::string expected = withBackslash(plainFinalPath(folderFinal)) + name;
        const FinalPathCheck itself = [&](const std::string& finalPath) { return sameFinalPath(finalPath, expected); };
        if (files.removeFile(folder + name, itself)) return true;
        if (!files.removeAtRestart(folder + name, itself)) return false;
        atRestart.push_back(folder + name);
        return true;
    }
    default:
        return false;
    }
}

// A shortcut is removed while it starts something inside the install folder
// (`folder` ends in a backslash); one that leads elsewhere now was made anew
// by another installation and is no longer this one's. Its folder, resolved
// through the opened folder, must be the folder the list names: a Start-menu
// folder replaced by a link to another folder is not followed, and the
// shortcut stays listed. Returns false when the entry is still this
// installation's afterwards.
bool removeShortcut(const std::string& path, const std::string& folder, UninstallFiles& files) {
    switch (files.kind(path)) {
    case PathKind::missing:
        return true;
    case PathKind::file: {
        std::string linkFolderFinal;
        if (!files.finalPath(parentOf(path), linkFolderFinal) || !sameFinalPath(linkFolderFinal, parentOf(path)))
            return false;
        std::string target;
        if (!files.shortcutTarget(path, target)) return false;
        // The target in the folder's one form: "\\?\C:\Lumi\x" starts inside "C:\Lumi".
        const std::string plain = withoutLongPrefix(target);
        if (plain.size() <= folder.size() || !sameText(plain.substr(0, folder.size()), folder)) return true;
        return removeOwnFile(path, files);
    }
    default:
        return false;
    }
}

// Removes `path` when it is an empty folder; anything else stays.
void removeFolderIfEmpty(const std::string& path, UninstallFiles& files) {
    if (files.kind(path) == PathKind::folder) files.removeFolder(path);
}

bool isOneOf(const std::string& path, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        if (sameText(withoutBackslash(path), withoutBackslash(folder))) return true;
    return false;
}

}  // namespace

ShortcutPlaces shortcutPlaces(ShellFolderKey& key) {
    const ShellFolders shell = readShellFolders(key);
    ShortcutPlaces places;
    if (shell.havePrograms) {
        places.menuFolders.push_back(withBackslash(shell.programs) + kStartMenuFolderName);
        places.linkFolders.push_back(places.menuFolders.back());
    }
    if (shell.haveDesktop) places.linkFolders.push_back(shell.desktop);
    return places;
}

bool listStaysInPlaces(const UninstallList& list, const ShortcutPlaces& places, ListProblem& problem) {
    problem.line = 0;
    for (const std::string& menu : list.menuFolders)
        if (!isOneOf(menu, places.menuFolders)) {
            problem.reason = "a Start-menu folder that the installer does not make";
            return false;
        }
    for (const std::string& link : list.links)
        if (!isOneOf(parentOf(link), places.linkFolders)) {
            problem.reason = "a shortcut outside the folders the installer puts shortcuts in";
            return false;
        }
    return true;
}

std::vector<std::string> removeListed(const std::string& installFolder, const UninstallList& list,
                                      UninstallFiles& files, UninstallList& remaining,
                                      std::vector<std::string>& atRestart) {
    const std::string folder = withBackslash(installFolder);
    std::vector<std::string> left;
    // What remains keeps the list's hive and its `shortcuts` lines: a second
    // run checks the remaining shortcuts against the same folders.
    remaining = UninstallList();
    remaining.hive = list.hive;
    remaining.userFolders = list.userFolders;
    remaining.commonFolders = list.commonFolders;
    // The install folder itself must be a folder: through a link nothing is removed.
    std::string folderFinal;
    const bool folderIsOurs = files.kind(withoutBackslash(folder)) == PathKind::folder &&
                              files.finalPath(withoutBackslash(folder), folderFinal);
    for (const std::string& name : list.files) {
        if (folderIsOurs ? removeMember(folder, folderFinal, name, files, atRestart)
                         : files.kind(folder + name) == PathKind::missing)
            continue;
        remaining.files.push_back(name);
        left.push_back(folder + name);
    }
    for (const std::string& link : list.links) {
        if (removeShortcut(link, folder, files)) continue;
        remaining.links.push_back(link);
        left.push_back(link);
    }
    // The members' folders, deepest first, then the Start-menu folders.
    if (folderIsOurs) {
        std::vector<std::string> folders;
        for (const std::string& name : list.files)
            for (std::string part = parentOf(name); !part.empty(); part = parentOf(part))
                if (std::find(folders.begin(), folders.end(), part) == folders.end()) folders.push_back(part);
        std::stable_sort(folders.begin(), folders.end(),
                         [](const std::string& a, const std::string& b) { return depthOf(a) > depthOf(b); });
        for (const std::string& part : folders) removeFolderIfEmpty(folder + part, files);
    }
    for (const std::string& menu : list.menuFolders) {
        removeFolderIfEmpty(menu, files);
        if (files.kind(menu) != PathKind::missing) remaining.menuFolders.push_back(menu);
    }
    return left;
}

std::string leftMessage(const std::vector<std::string>& left) {
    std::string text = "Lumivane " LUMIVANE_VERSION_TEXT " could not remove:";
    for (const std::string& path : left) text += "\n" + path;
    return text;
}

namespace {
// The places of exactly the folders the list says its shortcuts went to.
ShortcutPlaces placesOf(const UninstallList& list, UninstallPorts& ports) {
    ShortcutPlaces places;
    if (inUserFolders(list)) places = shortcutPlaces(ports.shellFolders);
    if (list.commonFolders) {
        CommonFolderKey common(ports.machineFolders);
        const ShortcutPlaces more = shortcutPlaces(common);
        places.menuFolders.insert(places.menuFolders.end(), more.menuFolders.begin(), more.menuFolders.end());
        places.linkFolders.insert(places.linkFolders.end(), more.linkFolders.begin(), more.linkFolders.end());
    }
    return places;
}
}  // namespace

UninstallOutcome runUninstall(const std::string& installFolder, bool silent, UninstallPorts ports) {
    UninstallOutcome outcome;
    // The folder in its one form, as the install recorded it.
    const std::string folder = withBackslash(withoutLongPrefix(installFolder));
    const std::string listPath = folder + kUninstallListName;
    std::string bytes;
    UninstallList list;
    ListProblem problem;
    if (!ports.files.readFile(listPath, bytes, kListSizeLimit) || !readList(bytes, list, problem) ||
        !listStaysInPlaces(list, placesOf(list, ports), problem)) {
        if (!silent) ports.prompts.show(kListMissing);
        outcome.exitCode = kUninstallNoList;
        return outcome;
    }
    if (!silent && !ports.prompts.show(kRemoveQuestion)) {
        outcome.exitCode = kUninstallDeclined;
        return outcome;
    }
    UninstallList remaining;
    outcome.left = removeListed(folder, list, ports.files, remaining, outcome.atRestart);
    if (outcome.left.empty()) {
        // The entry, then the list: until both are gone the uninstaller stays.
        if (!ports.entry.remove(list.hive, withoutBackslash(folder)))
            outcome.left.push_back("the entry in the list of installed programs");
        else if (!removeOwnFile(listPath, ports.files))
            outcome.left.push_back(listPath);
        else
            outcome.listRemoved = true;
    } else if (!ports.files.replaceFile(listPath, formatList(remaining))) {
        outcome.left.push_back(listPath);
    }
    outcome.exitCode = !outcome.left.empty()          ? kUninstallIncomplete
                       : !outcome.atRestart.empty() ? kUninstallRestartNeeded
                                                    : kUninstallDone;
    if (!silent) {
        if (outcome.left.empty()) {
            ports.prompts.show(outcome.atRestart.empty() ? kRemoved : kRemovedAtRestart);
        } else {
            const std::string text = leftMessage(outcome.left);
            const InstallMessage message = {text.c_str(), kLeftCaption, MessageIcon::warning, false, false};
            ports.prompts.show(message);
        }
    }
    return outcome;
}

}  // namespace torvinst
