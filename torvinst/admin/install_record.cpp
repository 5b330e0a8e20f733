/*
 * Records what an installation made. NotingFiles and LoggedPrompts wrap the file layer and the
 * prompts, logging what they do and keeping the latest failure text. InstallRecorder collects
 * extracted members, shortcuts and Start-menu folders into an UninstallList. writeInstallRecord
 * merges that list with any earlier one, writes the uninstaller and the list into the install
 * folder, then writes the uninstall registry entry. Its steps stop at the first failure, so the
 * entry is written only once both files are on disk.
 */
#include "install_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "text_paths.h"
#include "version.h"

namespace torvinst {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumivane";

namespace {
// Indexed by the hive's enumerator value, so its order follows RegistryHive's. A width of 19 holds
// "HKEY_LOCAL_MACHINE" and its NUL.
constexpr char kHiveKeyNames[][19] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// "Line one\nLine two" as one log line: "Line one / Line two".
std::string oneLine(const char* text) {
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) line += (*c == '\n') ? std::string(" / ") : std::string(1, *c);
    return line;
}
}  // namespace

std::string isoLocalTime(const LocalTime& time) {
    char text[48];
    // Each field is zero-padded, so month 3 and second 5 print as 03 and 05.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

// Reads the machine's shell-folder values but passes on only the two common folders, each renamed
// to the name the user's key uses. Every other value becomes Read::skipped, and any read that is
// not a value is passed through unchanged.
ShellFolderKey::Read CommonFolderKey::read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize],
                                           uint32_t& dataSize) {
    // The machine's value and the name the user's key gives the same folder.
    static constexpr const char* kNames[][2] = {{"Common Programs", "Programs"}, {"Common Desktop", "Desktop"}};
    const Read read = machine_.read(index, name, data, dataSize);
    if (read != Read::value) return read;
    for (const auto& names : kNames)
        if (sameText(name, names[0])) {
            std::strcpy(name, names[1]);
            return Read::value;
        }
    return Read::skipped;
}

bool LoggedPrompts::show(const InstallMessage& message) {
    log_.line(std::string("message ") + message.caption + " " + oneLine(message.text));
    // The message is always logged. With no forward_ it is shown to no one, and the call returns
    // false.
    return forward_ != nullptr && forward_->show(message);
}

FileHandle NotingFiles::noted(FileHandle file, const char* name) {
    if (file.valid()) {
        // Valid handles are remembered by value, so a later read or write failure can name its
        // file.
        names_[file.value] = name;
    } else {
        noteFailure(name);
    }
    return file;
}

void NotingFiles::noteFailure(const std::string& name) {
    char text[256] = {};
    files_.lastErrorText(text, sizeof text);  // first: nothing else may change the system's last error
    std::string path = name;
    // A bare name (the temporary file, in the current folder) is told in full.
    char current[kPathSize];
    // For example, "setup.tmp" with the current folder "C:\Temp" becomes "C:\Temp\setup.tmp".
    if (path.find('\\') == std::string::npos && files_.currentDirectory(current, sizeof current))
        path = withBackslash(current) + path;
    failure_ = path + ": " + text;
}

void NotingFiles::close(FileHandle file) {
    // The name is dropped before the handle closes, so a handle value that is used again does not
    // keep an old name.
    names_.erase(file.value);
    files_.close(file);
}

bool NotingFiles::read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) {
    const bool ok = files_.read(file, buffer, count, done);
    if (!ok) noteFailure(names_[file.value]);
    return ok;
}

bool NotingFiles::write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) {
    const bool ok = files_.write(file, buffer, count, done);
    if (!ok) noteFailure(names_[file.value]);
    return ok;
}

bool NotingFiles::createDirectory(const char* path) {
    const bool made = files_.createDirectory(path);
    if (made) {
        log_.line("folder " + withoutBackslash(path));
    } else {
        noteFailure(path);
    }
    return made;
}

void InstallRecorder::memberExtracted(const InstallState& state) {
    const std::string folder = state.targetFolder;
    // strnlen bounds the name at kPathSize even if the state's buffer holds no NUL.
    const std::string name(state.currentMemberName, strnlen(state.currentMemberName, kPathSize));
    log_.line("file " + folder + name);
    // Every member is logged, but only names that isInsideName accepts go on the list the
    // uninstaller removes.
    if (isInsideName(name)) made_.files.push_back(name);
}

long InstallRecorder::create(const char* target, const char* workingFolder, const char* linkPath) {
    const long result = shortcuts_.create(target, workingFolder, linkPath);
    if (result != 0) {
        log_.line(std::string("shortcut not made ") + linkPath);
        return result;
    }
    log_.line(std::string("shortcut ") + linkPath + " -> " + target);
    // Only full link paths are recorded. Every shortcut made marks either the common or the user
    // folders as used, chosen by common_.
    if (isFullPath(linkPath)) made_.links.push_back(linkPath);
    (common_ ? made_.commonFolders : made_.userFolders) = true;
    // The shortcuts' own Start-menu folder goes when it is empty; the desktop never.
    const std::string menu = parentOf(linkPath);
    // A shortcut's parent folder is recorded once, and only when its last part is the program's
    // own Start-menu folder name.
    if (sameText(lastNameOf(menu), kStartMenuFolderName) && isFullPath(menu) &&
        std::find(made_.menuFolders.begin(), made_.menuFolders.end(), menu) == made_.menuFolders.end())
        made_.menuFolders.push_back(menu);
    return result;
}

std::vector<EntryValue> entryValues(const std::string& installFolder, uint64_t totalBytes,
                                    const std::string& installDate) {
    const std::string folder = withoutBackslash(installFolder);
    // The path is quoted so a folder with spaces still names one program; the quiet form adds /S
    // outside the quotes.
    const std::string uninstaller = "\"" + withBackslash(folder) + kUninstallerName + "\"";
    // Kilobytes, rounded up: 1025 bytes gives 2. Values past 32 bits are capped at 0xFFFFFFFF for
    // the REG_DWORD.
    const uint64_t kilobytes = (totalBytes + 1023) / 1024;
    return {
        {"DisplayName", false, "Lumivane " LUMIVANE_VERSION_TEXT, 0},
        {"DisplayVersion", false, LUMIVANE_VERSION_TEXT, 0},
        {"InstallLocation", false, folder, 0},
        {"DisplayIcon", false, withBackslash(folder) + "torvelle.exe", 0},
        {"UninstallString", false, uninstaller, 0},
        {"QuietUninstallString", false, uninstaller + " /S", 0},
        {"EstimatedSize", true, "", static_cast<uint32_t>(std::min<uint64_t>(kilobytes, 0xFFFFFFFFu))},
        {"NoModify", true, "", 1},
        {"NoRepair", true, "", 1},
        {"Publisher", false, LUMIVANE_PUBLISHER, 0},
        {"InstallDate", false, installDate, 0},
        {"VersionMajor", true, "", LUMIVANE_VERSION_MAJOR},
        {"VersionMinor", true, "", LUMIVANE_VERSION_MINOR},
    };
}

RecordResult writeInstallRecord(const std::string& installFolder, const UninstallList& made, RecordPlatform& platform,
                                InstallLog& log) {
    const std::string folder = withBackslash(installFolder);
    const std::string listPath = folder + kUninstallListName;
    const std::string uninstallerPath = folder + kUninstallerName;

    // An installation there before: one list covers both.
    UninstallList list;
    std::string bytes;
    // A missing or unreadable old list leaves list empty. A damaged one is logged and dropped, and
    // the new list is still written.
    if (platform.readFile(listPath, bytes, kListSizeLimit)) {
        ListProblem problem;
        if (!readList(bytes, list, problem)) {
            log.line(std::string("list replaced, it was damaged: ") + problem.reason);
            list = UninstallList();
        }
    }
    UninstallList now = made;
    // list.hive after the merge decides both the registry root and the key name logged below.
    now.hive = platform.elevated() ? RegistryHive::localMachine : RegistryHive::currentUser;
    mergeList(list, now);

    std::string image;
    // The uninstaller is written before the list, and either failure returns before the registry
    // is touched.
    if (!platform.uninstallerImage(image) || !platform.replaceFile(uninstallerPath, image)) {
        log.line("uninstaller not written " + uninstallerPath + ": " + platform.failureText());
        return RecordResult::filesFailed;
    }
    log.line("file " + uninstallerPath);
    if (!platform.replaceFile(listPath, formatList(list))) {
        log.line("list not written " + listPath + ": " + platform.failureText());
        return RecordResult::filesFailed;
    }
    log.line("file " + listPath);

    // The size counts the uninstaller, the list and every listed file that can still be measured;
    // a file that is gone adds nothing.
    uint64_t total = image.size() + formatList(list).size();
    for (const std::string& name : list.files) {
        uint64_t size = 0;
        if (platform.fileSize(folder + name, size)) total += size;
    }
    const std::string key = std::string(kHiveKeyNames[static_cast<int>(list.hive)]) + "\\" + kUninstallKey;
    if (!platform.writeEntry(list.hive, entryValues(folder, total, platform.today()))) {
        log.line("registry entry not written " + key + ": " + platform.failureText());
        return RecordResult::entryFailed;
    }
    log.line("registry " + key);
    return RecordResult::written;
}

}  // namespace torvinst
