// Machines from files: a result file (.kvr, read as Load reads it) or
// korvanti-cli's JSON (.json), one file or every such file of a folder.
#pragma once
#include <string>
#include <vector>

#include "machine_set.h"

namespace korvanti {

// Reads one file into `machine` (its file set to `path`): false with
// `reason` ("cannot be opened: ...", "is not a Korvanti file", ...) when it
// cannot be read or is not a result file.
bool ReadMachineFile(const std::string& path, Machine& machine, std::string& reason);

// Adds the machine of a file, or of every .kvr and .json file of a folder in
// order of their names; each file that cannot be added goes to `skipped`, and
// so does a folder that holds no such file.
void AddMachines(const std::string& path, std::vector<Machine>& machines, std::vector<SkippedFile>& skipped);

}  // namespace korvanti
