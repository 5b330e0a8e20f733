// Members that a running program holds. Such a file cannot be replaced while
// the program runs: the installer writes the new one beside it and asks the
// system to move it into place at the next restart, and a silent install
// then ends with kExitRestartNeeded.
#pragma once
#include <string>
#include <vector>

#include "install_record.h"

namespace torvinst {

// Told after the dialog when a member waits for the restart.
extern const InstallMessage kRestartNeeded;

// The names a held member's replacement is tried under, beside it:
// "<name>.~new", then "<name>.~new2" to "<name>.~new9" when one is taken (by
// an earlier install's replacement that still waits, say).
constexpr int kBesideNames = 9;
std::string besideName(const std::string& name, int attempt);

// Stands in front of the installer's file layer. A member that cannot be
// written because it is in use is created new beside it instead, and the
// system is asked to move that file onto the member's name at the next
// restart; the log says so. When the move cannot be arranged (no
// administrator's rights), the new file goes again and the member fails as
// any other whose file cannot be written.
class InUseReplacingFiles : public ForwardingFiles {
public:
    InUseReplacingFiles(PackageFiles& files, InstallLog& log) : ForwardingFiles(files), log_(log) {}

    FileHandle createForWriting(const char* name) override;

    // The new files that wait beside their members for the next restart
    // (full paths), in the order they were written.
    const std::vector<std::string>& waiting() const { return waiting_; }
    bool restartNeeded() const { return !waiting_.empty(); }

private:
    std::string errorText();

    InstallLog& log_;
    std::vector<std::string> waiting_;
};

// The list of what an installation into `installFolder` made, with the new
// files that wait beside their members added as members: an uninstall before
// the restart removes them too, and the move then finds nothing to move.
UninstallList withWaitingFiles(const UninstallList& made, const InUseReplacingFiles& replacing,
                               const std::string& installFolder);

}  // namespace torvinst
