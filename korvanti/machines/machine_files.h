// Machines from files: a result file (.kvr, read as Load reads it) or
// korvanti-cli's JSON (.json), one file or every such file of a folder.
#pragma once
#include <string>
#include <vector>

#include "machine_set.h"
#include "result_file.h"

namespace korvanti {

// Reads korvanti-cli's JSON of one machine from `source`, at most
// kMaxResultFileBytes of it: as ReadMachineJson, and false with "could not be
// read" when the source fails part-way or gives more.
bool ReadMachineJsonFrom(ByteSource& source, Machine& machine, std::string& reason);

// Reads one file into `machine` (its file set to `path`): false with
// `reason` ("cannot be opened: ...", "is not a Korvanti file", ...) when it
// cannot be read or is not a result file. A .json is read as a .kvr is: only
// a regular file, never waited on, and at most kMaxResultFileBytes of it
// whatever size it claims. A failing read is a reason like any other: no
// exception leaves the reader.
bool ReadMachineFile(const std::string& path, Machine& machine, std::string& reason);

// Adds the machine of a file, or of every .kvr and .json file of a folder in
// order of their names; each file that cannot be added goes to `skipped`,
// and the others are added all the same; a folder that holds no such file
// goes to `skipped` too.
void AddMachines(const std::string& path, std::vector<Machine>& machines, std::vector<SkippedFile>& skipped);

}  // namespace korvanti
