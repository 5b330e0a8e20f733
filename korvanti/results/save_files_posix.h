// The steps of a save on POSIX systems that decide where its bytes go,
// behind one small interface: the system's own, and in tests one that fails
// a step with the error a full disk, a quota or a broken device would give.
#pragma once
#include <string>

namespace korvanti {

class SaveFiles {
public:
    virtual ~SaveFiles() = default;

    // Creates the new file of a save in `folder` ("" for the current one, or
    // a path ending in '/'): a name that nothing had before (O_EXCL) and that
    // nobody can guess ("~kv", 12 random letters, ".tmp"), readable and
    // writable by its owner alone (0600) whatever the file mode mask is, so
    // that no other user can open it before it has the old file's owner and
    // permissions. Its descriptor and, in `name`, its path; -1 with errno set
    // when it cannot be made.
    virtual int CreateNewFile(const std::string& folder, std::string& name) = 0;
    // Writes all of `bytes` into the new file `fd`: 0 or the error.
    virtual int WriteNewFile(int fd, const std::string& bytes) = 0;
    // Sets the extended attribute `name` (an ACL, "system.posix_acl_access",
    // among them) of the new file `fd` to `value`: 0, or -1 with errno set.
    virtual int SetAttribute(int fd, const std::string& name, const std::string& value) = 0;
};

// The system's file layer.
SaveFiles& SystemSaveFiles();

// Makes `files` the layer that SaveFile uses (nullptr: the system's again)
// and returns the one used before.
SaveFiles* SetSaveFiles(SaveFiles* files);

}  // namespace korvanti
