// The installer's flow without a window: what Install and Cancel do to the
// state, the install sequence with its messages, the Start-menu shortcuts and
// the closing read-me question. The platform is reached through the small
// interfaces below; the Win32 layer implements them, tests fake them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install_folder.h"
#include "install_state.h"
#include "package.h"

namespace torvinst {

// The install folder the dialog offers.
constexpr char kDefaultInstallFolder[] = "c:\\program files\\torvelle";

enum class MessageIcon { error, warning, information };

// One of the installer's message boxes.
struct InstallMessage {
    const char* text;
    const char* caption;
    MessageIcon icon;
    bool yesNo;          // Yes and No buttons; otherwise OK alone
    bool ownedByDialog;  // owned by the install dialog; otherwise by no window
};

extern const InstallMessage kTempFileFailed;    // the package could not be written out
extern const InstallMessage kSetupAborted;      // Cancel was seen during extraction
extern const InstallMessage kDecompressFailed;  // extraction failed
extern const InstallMessage kFolderRefused;     // the folder cannot be one: nothing was written
extern const InstallMessage kShortcutsFailed;   // no Start-menu folder: a warning only
extern const InstallMessage kReadmeQuestion;    // the last question, after the dialog is gone

// What an installation came to, as runInstall returns it.
enum class InstallResult {
    installed,             // the files are in place and the shortcuts made
    installedNoShortcuts,  // the files are in place; the Start-menu folder is not known (a warning)
    folderUnusable,        // the folder could not be made absolute: nothing was written
    folderRefused,         // no folder can be made at that name (folderProblem says why): nothing was written
    tempFileFailed,        // the package could not be written to the temporary file
    cancelled,             // Cancel was seen during extraction, or before Install
    unpackFailed,          // a member could not be read, decoded or written
};

// The files are in place: the installation reached its end.
bool filesInPlace(InstallResult result);

class InstallPrompts {
public:
    virtual ~InstallPrompts() = default;
    // Shows the message and waits for the user; true when they answered Yes.
    virtual bool show(const InstallMessage& message) = 0;
};

// The per-user key "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders".
class ShellFolderKey {
public:
    enum class Read {
        value,    // `name` holds the value's NUL-terminated name, `data` its `dataSize` bytes
        skipped,  // this value's name or data does not fit 260 bytes
        end,      // no more values, or the enumeration failed
    };
    virtual ~ShellFolderKey() = default;
    virtual bool open() = 0;
    virtual Read read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize], uint32_t& dataSize) = 0;
    virtual void close() = 0;
};

// The folders of the Shell Folders key that the shortcuts go to.
struct ShellFolders {
    bool havePrograms = false;  // "Programs": the Start menu's programs
    bool haveDesktop = false;   // "Desktop"
    char programs[kPathSize] = {};
    char desktop[kPathSize] = {};
};

// Reads "Programs" and "Desktop" (names without regard to case; the first
// value of each counts, and empty data name no folder).
ShellFolders readShellFolders(ShellFolderKey& key);

// The Start-menu folder the shortcuts go to, under "Programs".
constexpr char kStartMenuFolderName[] = "Torvelle";

// Shell shortcut files.
class ShortcutMaker {
public:
    virtual ~ShortcutMaker() = default;
    // Makes the shell's objects available to this thread, and gives them back.
    virtual void begin() = 0;
    virtual void end() = 0;
    // Saves a shortcut file at `linkPath` that starts `target` in
    // `workingFolder`; the platform's result, 0 on success.
    virtual long create(const char* target, const char* workingFolder, const char* linkPath) = 0;
};

// Starts a program from a command line without waiting for it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual void start(const char* commandLine) = 0;
};

struct InstallPorts {
    PackageFiles& files;
    PackageSource& package;
    StreamDecoder& decoder;
    InstallPrompts& prompts;
    ShellFolderKey& shellFolders;
    ShortcutMaker& shortcuts;
};

// Install pressed: the edit box's text becomes the install folder (at most
// 259 characters), with a backslash appended when it has none and one fits;
// the desktop choice is taken, and the progress pane shows the bar.
void takeInstallChoices(InstallState& state, const char* folderText, bool desktopTicked);

// Cancel or the close box: no installation and no read-me question.
void cancelInstall(InstallState& state);

class InstallFlow {
public:
    InstallFlow(InstallState& state, InstallPorts ports) : state_(state), ports_(ports) {}

    // Takes "\\?\" off a drive path, refuses one without a drive form,
    // makes the install folder absolute against the current folder, refuses
    // a name no folder can have or one a file already has, writes
    // the package out, extracts it (`progress` is told after every member),
    // deletes the temporary file and makes the shortcuts, showing the message
    // of the first failure; returns what happened.
    InstallResult runInstall(ExtractionProgress* progress);

    // Start-menu shortcuts to the program, the read-me and the template, and
    // the desktop shortcut when asked; false when the Start-menu folder is
    // not known. Failures of single shortcuts are silent.
    bool createShortcuts();

    // A shortcut at `linkPath` to `target`, started in the target's folder.
    long createShortcut(const char* target, const char* linkPath);

    // Why the last runInstall refused the folder; `none` when it did not.
    FolderProblem folderProblem() const { return folderProblem_; }

private:
    // Shows the failure's message; no read-me question follows.
    InstallResult fail(InstallResult result, const InstallMessage& message);

    InstallState& state_;
    InstallPorts ports_;
    FolderProblem folderProblem_ = FolderProblem::none;
};

// "notepad.exe " + install folder + "readme.txt"; false when it does not fit.
bool readmeCommandLine(const InstallState& state, char* buffer, size_t size);

// After the dialog is gone: unless `skipReadmeOffer` is set, asks whether to
// read the read-me and, on Yes, starts the text editor on it.
void offerReadme(const InstallState& state, InstallPrompts& prompts, ProgramStarter& starter);

}  // namespace torvinst
