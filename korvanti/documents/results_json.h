// korvanti-cli's results as JSON, for scripts: both score lists as the table
// keeps them, both machine descriptions, and how the last run measured each
// test.
#pragma once
#include <functional>
#include <string>

#include "description_store.h"
#include "json_writer.h"
#include "repeated_measure.h"
#include "result_table.h"

namespace korvanti {

// The document, ending with a line break. Texts are the table's and the
// descriptions' bytes; each byte is the character of the same number
// (AppendJsonString), so they read back exactly.
// The document's schema: "schema" comes first, and readers refuse another.
constexpr int kResultsJsonSchema = 1;

// What the document tells besides the table and the run: when the run began
// ("runTime", UTC ISO 8601, null when "" ), the processors of the computer
// writing it, and members after those (the machine set's).
struct ResultsJsonExtras {
    std::string runTime;
    int processors = 0;
    std::function<void(JsonWriter&)> more;
};

// The "score" the document gives cells[index] beside its value text: the
// number it reads as, signed for a drive's CPU usage (the last of the seven
// cells from a drive letter), unsigned for every other; false (null) for
// digits beyond a score's 32 bits. A reader checks a document's scores by it.
bool JsonCellScore(const ResultCell (&cells)[kCellCount], int index, int64_t& score);

// The document, of schema kResultsJsonSchema.
std::string ResultsJson(const ResultTable& table, const DescriptionStore& store, const RepeatedMeasure& measure,
                        const ResultsJsonExtras& extras = {});

}  // namespace korvanti
