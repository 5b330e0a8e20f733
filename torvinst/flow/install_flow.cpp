#include "install_flow.h"

#include <cstring>

#include "ascii_text.h"
#include "install_folder.h"

namespace torvinst {

const InstallMessage kTempFileFailed = {
    "Can not create temporary file!\nThe source file maybe damage.", "Error..!", MessageIcon::error, false, true};
const InstallMessage kSetupAborted = {
    "Setup not complete!\nYou can reinstall this program anytime.", "Abort..!", MessageIcon::error, false, true};
const InstallMessage kDecompressFailed = {
    "Can not decompress file!\nThe source file maybe damage.", "Error..!", MessageIcon::error, false, true};
const InstallMessage kFolderRefused = {
    "Setup can not install into this folder!\nChoose another folder.", "Error..!", MessageIcon::error, false, true};
const InstallMessage kShortcutsFailed = {
    "Setup can not create shortcut in your Start Menu!\nYou should create it manually.", "Warning..!",
    MessageIcon::warning, false, true};
const InstallMessage kReadmeQuestion = {
    "Lumivane has successfully\ninstalled to your computer.\nDo you want to read the readme file?", "Finish..!",
    MessageIcon::information, true, false};

namespace {

constexpr char kProgramsValue[] = "Programs";
constexpr char kDesktopValue[] = "Desktop";

// The shortcuts, in the order they are made: where each goes, what it starts
// (a file of the install folder) and its file name.
enum class LinkFolder { startMenu, desktop };
struct ShortcutRow {
    LinkFolder folder;
    const char* targetName;
    const char* linkName;
};
constexpr ShortcutRow kShortcuts[] = {
    {LinkFolder::startMenu, "torvelle.exe", "Torvelle.lnk"},
    {LinkFolder::desktop, "torvelle.exe", "Torvelle.lnk"},
    {LinkFolder::startMenu, "readme.txt", "ReadMe.lnk"},
    {LinkFolder::startMenu, "template.txt", "Template.lnk"},
};

// out = a + b + c, NUL-terminated; false (and out empty) when it does not fit.
bool joinText(char* out, size_t size, const char* a, const char* b, const char* c = "") {
    const size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    if (la + lb + lc + 1 > size) {
        if (size > 0) out[0] = '\0';
        return false;
    }
    std::memmove(out, a, la);
    std::memcpy(out + la, b, lb);
    std::memcpy(out + la + lb, c, lc);
    out[la + lb + lc] = '\0';
    return true;
}

// A folder value's data as a path: up to its first NUL, or all of it when it
// has none and leaves room for one. Empty data name no folder.
bool folderFromData(const char (&data)[kPathSize], uint32_t dataSize, char (&folder)[kPathSize]) {
    size_t n = 0;
    while (n < dataSize && n < kPathSize && data[n] != '\0') ++n;
    if (n == 0 || n == kPathSize) return false;
    std::memcpy(folder, data, n);
    folder[n] = '\0';
    return true;
}

}  // namespace

void takeInstallChoices(InstallState& state, const char* folderText, bool desktopTicked) {
    size_t n = 0;
    for (; n < kPathSize - 1 && folderText[n] != '\0'; ++n) state.targetFolder[n] = folderText[n];
    // An empty text becomes a lone backslash: the root of the current drive.
    // A 259-character text has no room for one; no member fits under it, so
    // the installation then fails with the decompress message.
    if ((n == 0 || state.targetFolder[n - 1] != '\\') && n < kPathSize - 1) state.targetFolder[n++] = '\\';
    state.targetFolder[n] = '\0';
    state.desktopIcon = desktopTicked;
    state.installing = true;
}

void cancelInstall(InstallState& state) {
    state.cancelled = true;
    state.skipReadmeOffer = true;
}

bool filesInPlace(InstallResult result) {
    return result == InstallResult::installed || result == InstallResult::installedNoShortcuts;
}

InstallResult InstallFlow::runInstall(ExtractionProgress* progress) {
    state_.progressBytes = 0;
    // Before anything is written, the folder becomes absolute against the
    // folder the installer started in (still the current one): the shortcut
    // step moves the current folder before the read-me command runs. It then
    // takes the one form the system gives it ("C:/Lumi" and "C:\x\..\Lumi"
    // become "C:\Lumi"), which the record and the uninstaller compare. A
    // folder that would not fit cannot hold a member either.
    // "\\?\C:\x" is "C:\x" from the start; a "\\?\" path without a drive
    // form is refused. A name that no folder can have, or that a file
    // already has, is refused too: bad input, not a failed unpacking.
    folderProblem_ = typedFolderProblem(state_.targetFolder);
    if (folderProblem_ != FolderProblem::none) return fail(InstallResult::folderRefused, kFolderRefused);
    const std::string typed = withoutLongPrefix(state_.targetFolder);
    std::memcpy(state_.targetFolder, typed.c_str(), typed.size() + 1);
    char startFolder[kPathSize];
    if (!ports_.files.currentDirectory(startFolder, sizeof startFolder) ||
        !makeFolderAbsolute(startFolder, state_.targetFolder) ||
        !ports_.files.normalizePath(state_.targetFolder, kPathSize))
        return fail(InstallResult::folderUnusable, kDecompressFailed);
    folderProblem_ = absoluteFolderProblem(state_.targetFolder, ports_.files);
    if (folderProblem_ != FolderProblem::none) return fail(InstallResult::folderRefused, kFolderRefused);
    // The package goes to a folder of its own in the user's temporary folder,
    // with an unpredictable name: the start folder may be one the user may
    // not write (a CD, a share, a system folder), and a name known in advance
    // in a folder others may write lets them read or replace the package.
    // File and folder go whatever the outcome.
    char tempFolder[kPathSize];
    char tempFile[kPathSize];
    if (!ports_.files.makePrivateFolder(tempFolder, sizeof tempFolder)) {
        return fail(InstallResult::tempFileFailed, kTempFileFailed);
    }
    if (!joinText(tempFile, sizeof tempFile, tempFolder, "\\", kTempFileName)) {
        ports_.files.removeFolder(tempFolder);
        return fail(InstallResult::tempFileFailed, kTempFileFailed);
    }
    PackageExtractor extractor(state_, ports_.files, &ports_.decoder);
    state_.packageSize = extractor.writePackageToTemp(ports_.package, tempFile);
    if (state_.packageSize == 0) {
        ports_.files.deleteFile(tempFile);  // a part written, or nothing
        ports_.files.removeFolder(tempFolder);
        return fail(InstallResult::tempFileFailed, kTempFileFailed);
    }
    std::memcpy(state_.tempFileName, tempFile, sizeof tempFile);
    const bool ok = extractor.extractAll(progress);
    ports_.files.deleteFile(tempFile);
    ports_.files.removeFolder(tempFolder);
    state_.tempFileName[0] = '\0';
    if (state_.cancelled) return fail(InstallResult::cancelled, kSetupAborted);
    if (!ok) return fail(InstallResult::unpackFailed, kDecompressFailed);
    // Only a warning: the program is installed, and the read-me question follows.
    if (createShortcuts()) return InstallResult::installed;
    ports_.prompts.show(kShortcutsFailed);
    return InstallResult::installedNoShortcuts;
}

InstallResult InstallFlow::fail(InstallResult result, const InstallMessage& message) {
    ports_.prompts.show(message);
    state_.skipReadmeOffer = true;
    return result;
}

ShellFolders readShellFolders(ShellFolderKey& key) {
    ShellFolders folders;
    if (!key.open()) return folders;
    // The first value of each name counts; the search ends when both are seen.
    bool programsSeen = false, desktopSeen = false;
    for (uint32_t index = 0; !(programsSeen && desktopSeen); ++index) {
        char name[kPathSize];
        char data[kPathSize];
        uint32_t dataSize = 0;
        const ShellFolderKey::Read read = key.read(index, name, data, dataSize);
        if (read == ShellFolderKey::Read::end) break;
        if (read == ShellFolderKey::Read::skipped) continue;
        if (!programsSeen && sameText(name, kProgramsValue)) {
            programsSeen = true;
            folders.havePrograms = folderFromData(data, dataSize, folders.programs);
        } else if (!desktopSeen && sameText(name, kDesktopValue)) {
            desktopSeen = true;
            folders.haveDesktop = folderFromData(data, dataSize, folders.desktop);
        }
    }
    key.close();
    return folders;
}

bool InstallFlow::createShortcuts() {
    const ShellFolders shell = readShellFolders(ports_.shellFolders);
    if (!shell.havePrograms) return false;
    const char* const programs = shell.programs;
    const char* const desktop = shell.desktop;
    const bool haveDesktop = shell.haveDesktop;

    ports_.shortcuts.begin();
    // The Start-menu folder "Torvelle" is probed by making it the current
    // directory, and created when that fails. The current directory may stay
    // there: start-up restores its own before the process ends.
    char startMenu[kPathSize];
    const bool haveStartMenu = joinText(startMenu, sizeof startMenu, programs, "\\", kStartMenuFolderName);
    if (haveStartMenu && !ports_.files.setCurrentDirectory(startMenu)) ports_.files.createDirectory(startMenu);
    const char* const folders[] = {haveStartMenu ? startMenu : nullptr, haveDesktop ? desktop : nullptr};

    for (const ShortcutRow& row : kShortcuts) {
        if (row.folder == LinkFolder::desktop && !state_.desktopIcon) continue;
        const char* folder = folders[static_cast<int>(row.folder)];
        char target[kPathSize];
        char link[kPathSize];
        // A shortcut whose paths do not fit is skipped, as a failed one is.
        if (folder == nullptr || !joinText(target, sizeof target, state_.targetFolder, row.targetName) ||
            !joinText(link, sizeof link, folder, "\\", row.linkName))
            continue;
        createShortcut(target, link);
    }
    ports_.shortcuts.end();
    return true;
}

long InstallFlow::createShortcut(const char* target, const char* linkPath) {
    // The working folder is the target's own: the target cut before its last backslash.
    char workingFolder[kPathSize] = {};
    const char* lastBackslash = std::strrchr(target, '\\');
    if (lastBackslash != nullptr) {
        const size_t n = static_cast<size_t>(lastBackslash - target);
        if (n < kPathSize) {
            std::memcpy(workingFolder, target, n);
            workingFolder[n] = '\0';
        }
    }
    return ports_.shortcuts.create(target, workingFolder, linkPath);
}

bool readmeCommandLine(const InstallState& state, char* buffer, size_t size) {
    // No quotes around the path: the editor takes the rest of the line as its file.
    return joinText(buffer, size, "notepad.exe ", state.targetFolder, "readme.txt");
}

void offerReadme(const InstallState& state, InstallPrompts& prompts, ProgramStarter& starter) {
    if (state.skipReadmeOffer) return;
    if (!prompts.show(kReadmeQuestion)) return;
    char commandLine[kPathSize + 32];
    if (readmeCommandLine(state, commandLine, sizeof commandLine)) starter.start(commandLine);
}

}  // namespace torvinst
