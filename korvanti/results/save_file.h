// Saving a file without ever destroying the one it replaces.
#pragma once
#include <string>

namespace korvanti {

struct SaveResult {
    enum Status {
        kSaved,
        kCannotCreate,  // nothing written: the file could not be created or replaced
        kFailed,        // writing failed part-way; `reason` says why
    } status;
    std::string reason;  // the system's words
};

// Writes `bytes` as the file `path`. They go into a new file in the same
// folder first, which is flushed to the disk and then takes the place of
// `path`. Should any step fail, the new file is removed and a file that was
// there before stays as it was. A `path` that exists but could not be opened
// for writing (read-only, a folder) gives kCannotCreate, as creating it over
// the old one would.
SaveResult SaveFile(const char* path, const std::string& bytes);

// Implemented per platform: the folder part of `path` up to and including its
// last separator, "" for a bare name.
std::string FolderOf(const char* path);

}  // namespace korvanti
