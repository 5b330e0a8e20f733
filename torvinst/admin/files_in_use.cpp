/*
 * Replaces members that a running program holds. When the file layer cannot create a member
 * because it is in use, InUseReplacingFiles writes the new contents under a free ".~new" name
 * beside it and asks for that file to replace the member at the next restart. Each such file is
 * kept in waiting_, and withWaitingFiles adds those inside the install folder to the uninstall
 * list.
 */
#include "files_in_use.h"

#include "text_paths.h"

namespace torvinst {

const InstallMessage kRestartNeeded = {
    "Lumivane is installed, but some of its files are in use.\nRestart your computer to finish the setup.",
    "Restart..!", MessageIcon::warning, false, false};

std::string besideName(const std::string& name, int attempt) {
    // Attempt 1 gives "<name>.~new" and attempt 3 gives "<name>.~new3".
    return name + ".~new" + (attempt > 1 ? std::to_string(attempt) : std::string());
}

std::string InUseReplacingFiles::errorText() {
    char text[256] = {};
    files_.lastErrorText(text, sizeof text);
    return text;
}

FileHandle InUseReplacingFiles::createForWriting(const char* name) {
    const FileHandle file = files_.createForWriting(name);
    // Only an in-use failure takes the route below; a success or any other failure is returned as
    // it came.
    if (file.valid() || !files_.lastFailureInUse()) return file;
    // Created exclusively, so that nothing of that name is emptied or
    // written through: a name that is taken passes to the next.
    for (int attempt = 1; attempt <= kBesideNames; ++attempt) {
        const std::string beside = besideName(name, attempt);
        const FileHandle replacement = files_.createNew(beside.c_str());
        // A name that cannot be created moves on to the next attempt. The first name that is
        // created decides the outcome, whether the restart move is arranged or not.
        if (!replacement.valid()) continue;
        if (files_.replaceAtRestart(beside.c_str(), name)) {
            log_.line(std::string("in use ") + name + ": written as " + beside +
                      ", moved into place at the next restart");
            waiting_.push_back(beside);
            return replacement;
        }
        const std::string why = errorText();
        files_.close(replacement);
        files_.deleteFile(beside.c_str());  // our own new file, still empty
        log_.line(std::string("in use ") + name + ", and it can not be replaced at the next restart: " + why);
        return FileHandle{};
    }
    log_.line(std::string("in use ") + name + ", and no name beside it is free");
    return FileHandle{};
}

UninstallList withWaitingFiles(const UninstallList& made, const InUseReplacingFiles& replacing,
                               const std::string& installFolder) {
    UninstallList list = made;
    const std::string folder = withBackslash(installFolder);
    for (const std::string& beside : replacing.waiting()) {
        // Only waiting files inside the install folder are listed, compared without case and named
        // relative to it: with "C:\App\", the file "c:\app\x.dll.~new" gives "x.dll.~new".
        if (beside.size() <= folder.size() || !sameText(beside.substr(0, folder.size()), folder)) continue;
        const std::string name = beside.substr(folder.size());
        if (isInsideName(name)) list.files.push_back(name);
    }
    return list;
}

}  // namespace torvinst
