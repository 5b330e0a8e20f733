// What an installation leaves for its removal: it notes every member written
// and every shortcut made, then writes the uninstaller and the list of what
// it made into the install folder (merged with the list of an installation
// there before) and registers the program in the system's list of installed
// programs. It also writes the log of /LOG=.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "install_flow.h"
#include "uninstall_list.h"

namespace torvinst {

// "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivane", in HKLM or HKCU.
extern const char kUninstallKey[];

// A plain-text log, one line at a time; the null log writes nothing.
class InstallLog {
public:
    virtual ~InstallLog() = default;
    virtual void line(const std::string& text) = 0;
};

class NullLog : public InstallLog {
public:
    void line(const std::string&) override {}
};

// A moment of the local clock, as the system tells it.
struct LocalTime {
    int year, month, day, hour, minute, second;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
};

// "2026-12-13T05:40:12": ISO 8601, local time, to the second.
std::string isoLocalTime(const LocalTime& time);

// Begins every line with the time it was written and a space, then hands it
// on to `out`.
class TimedLog : public InstallLog {
public:
    TimedLog(InstallLog& out, Clock& clock) : out_(out), clock_(clock) {}
    void line(const std::string& text) override { out_.line(isoLocalTime(clock_.now()) + " " + text); }

private:
    InstallLog& out_;
    Clock& clock_;
};

// One value of the registry entry: text (REG_SZ) or number (REG_DWORD).
struct EntryValue {
    const char* name;
    bool isNumber;
    std::string text;
    uint32_t number;
};

class RecordPlatform {
public:
    virtual ~RecordPlatform() = default;
    // Reads a whole file of at most `limit` bytes; false when missing, unreadable or larger.
    virtual bool readFile(const std::string& path, std::string& bytes, size_t limit) = 0;
    // Replaces `path` with a new file holding `bytes`; never writes through a link.
    virtual bool replaceFile(const std::string& path, const std::string& bytes) = 0;
    virtual bool fileSize(const std::string& path, uint64_t& size) = 0;
    // The uninstaller program that the installer carries.
    virtual bool uninstallerImage(std::string& bytes) = 0;
    // Today's local date as YYYYMMDD.
    virtual std::string today() = 0;
    // The process runs with an administrator's rights (elevated).
    virtual bool elevated() = 0;
    // Creates or replaces the entry's values in `hive` under kUninstallKey.
    virtual bool writeEntry(RegistryHive hive, const std::vector<EntryValue>& values) = 0;
    // The system's text for why the last uninstallerImage, replaceFile or writeEntry failed.
    virtual std::string failureText() = 0;
};

// The machine's Shell Folders key (HKLM) seen as the user's: its "Common
// Programs" and "Common Desktop" values are read as "Programs" and "Desktop",
// every other value is passed over. So the install flow and the uninstaller
// find the folders every user sees where they look for the user's.
class CommonFolderKey : public ShellFolderKey {
public:
    explicit CommonFolderKey(ShellFolderKey& machine) : machine_(machine) {}
    bool open() override { return machine_.open(); }
    Read read(uint32_t index, char (&name)[kPathSize], char (&data)[kPathSize], uint32_t& dataSize) override;
    void close() override { machine_.close(); }

private:
    ShellFolderKey& machine_;
};

// Tells the log about every message, and hands it on to `forward` (none in
// silent mode, where every question is answered No).
class LoggedPrompts : public InstallPrompts {
public:
    LoggedPrompts(InstallLog& log, InstallPrompts* forward) : log_(log), forward_(forward) {}
    bool show(const InstallMessage& message) override;

private:
    InstallLog& log_;
    InstallPrompts* forward_;
};

// Stands in front of the installer's file layer: logs each folder it makes
// ("folder X": the install folder, the members' folders and the Start-menu
// folder, only those that were made), and remembers the last file that could
// not be opened, made, read or written, with the system's text for why.
class NotingFiles : public ForwardingFiles {
public:
    NotingFiles(PackageFiles& files, InstallLog& log) : ForwardingFiles(files), log_(log) {}

    FileHandle openForReading(const char* name) override { return noted(files_.openForReading(name), name); }
    FileHandle createForWriting(const char* name) override { return noted(files_.createForWriting(name), name); }
    FileHandle createNew(const char* name) override { return noted(files_.createNew(name), name); }
    void close(FileHandle file) override;
    bool read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) override;
    bool write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) override;
    bool createDirectory(const char* path) override;

    // "C:\Lumi\readme.txt: Access denied." for the last failure; empty when none.
    const std::string& failure() const { return failure_; }

private:
    FileHandle noted(FileHandle file, const char* name);
    void noteFailure(const std::string& name);

    InstallLog& log_;
    std::map<intptr_t, std::string> names_;  // the open files' names
    std::string failure_;
};

// Notes the members as they are written and the shortcuts as they are made
// (it stands between the install flow and the shell's shortcut maker), and
// logs each.
class InstallRecorder : public ExtractionProgress, public ShortcutMaker {
public:
    InstallRecorder(InstallLog& log, ShortcutMaker& shortcuts) : log_(log), shortcuts_(shortcuts) {}

    // The shortcuts go to the folders every user sees (CommonFolderKey's), not the user's.
    void useCommonFolders(bool common) { common_ = common; }

    void memberExtracted(const InstallState& state) override;
    void begin() override { shortcuts_.begin(); }
    void end() override { shortcuts_.end(); }
    long create(const char* target, const char* workingFolder, const char* linkPath) override;

    // The list of this installation; its hive is set when the record is written.
    const UninstallList& made() const { return made_; }

private:
    InstallLog& log_;
    ShortcutMaker& shortcuts_;
    UninstallList made_;
    bool common_ = false;
};

// The entry's values for an installation in `installFolder` whose files
// take `totalBytes`, made on `installDate` (YYYYMMDD).
std::vector<EntryValue> entryValues(const std::string& installFolder, uint64_t totalBytes,
                                    const std::string& installDate);

enum class RecordResult { written, filesFailed, entryFailed };

// Writes the uninstaller and the list (merged with a list found there) into
// `installFolder`, then the registry entry: in HKLM when elevated, else HKCU.
RecordResult writeInstallRecord(const std::string& installFolder, const UninstallList& made, RecordPlatform& platform,
                                InstallLog& log);

}  // namespace torvinst
