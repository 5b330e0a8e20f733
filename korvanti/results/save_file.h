// Saving a file without ever destroying the one it replaces, and opening a
// file for reading without ever blocking on something that is not a file.
#pragma once
#include <cstdio>
#include <string>

namespace korvanti {

struct SaveResult {
    enum Status {
        kSaved,
        kCannotCreate,   // nothing written: the file could not be created or replaced
        kFailed,         // writing a new file failed part-way; the old file is unchanged
        kFailedInPlace,  // writing into the old file failed part-way; it may be incomplete
    } status;
    std::string reason;  // the system's words
};

// Writes `bytes` as the file `path`. A `path` that is a symbolic link stands
// for the file it points to (through any chain of links), so that the link
// stays a link. The bytes go into a new file in that file's folder first,
// which is flushed to the disk and then takes the place of the old file; it
// keeps the old file's owner, group and permissions, and on POSIX systems
// its extended attributes and ACL, all given to it before its first byte.
// Should any step fail, the new file is removed and the old file stays as it
// was. Only when the folder refuses, for a reason of permission, to let a
// new file be made there or take the old one's place (a read-only folder, a
// sticky one and another user's file, or a file that is a mount point of its
// own), or the new file cannot be given the old one's owner and group or one
// of its extended attributes, while the old file itself is writable, the
// bytes are written into the old file in place. Any other reason (no space
// or no free inodes, a quota, no descriptors left, a failing device) stops
// the save with kFailed and the old file untouched. On POSIX systems a link
// in a sticky folder that everyone may write is followed only when it
// belongs to the folder's owner or to the user saving.
// Something there that is not a regular file (a folder, a FIFO, a device) or
// that could not be opened for writing gives kCannotCreate, as creating it
// would; nothing ever waits for a reader.
SaveResult SaveFile(const char* path, const std::string& bytes);

// Opens `path` for reading when it is a regular file; nullptr for anything
// else (a folder, a FIFO, a device) and for what cannot be opened, with the
// system's reason. Opening never blocks.
std::FILE* OpenRegularFileForReading(const char* path, std::string& reason);

// Implemented per platform: the folder part of `path` up to and including its
// last separator, "" for a bare name.
std::string FolderOf(const char* path);

}  // namespace korvanti
