// korvanti-cli's results as JSON, for scripts: both score lists as the table
// keeps them, both machine descriptions, and how the last run measured each
// test.
#pragma once
#include <string>

#include "description_store.h"
#include "repeated_measure.h"
#include "result_table.h"

namespace korvanti {

// The document, ending with a line break. Texts are the table's and the
// descriptions' bytes; each byte is the character of the same number
// (AppendJsonString), so they read back exactly.
std::string ResultsJson(const ResultTable& table, const DescriptionStore& store, const RepeatedMeasure& measure);

}  // namespace korvanti
