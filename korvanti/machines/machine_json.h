// Reads a machine back from korvanti-cli's JSON (of kResultsJsonSchema): this computer's
// scores and description, the run's spread and copies, when it ran, on how
// many processors, and the program that wrote it.
#pragma once
#include <string>

#include "machine_set.h"
#include "results_json.h"

namespace korvanti {

// Fills `machine` (all but its file and labels) from `text`. False, with
// `error` saying what is wrong ("is not JSON: ...", "has schema 2, not 1",
// ...), for a document that is not valid JSON, of another schema, or whose
// members are not what korvanti-cli writes; `machine` may then be partly
// filled.
bool ReadMachineJson(const std::string& text, Machine& machine, std::string& error);

}  // namespace korvanti
