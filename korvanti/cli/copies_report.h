// What korvanti-cli tells of "N copies at once": the section after the
// report and the fields of each test in the JSON.
#pragma once
#include <ostream>

#include "json_writer.h"
#include "repeated_measure.h"

namespace korvanti {

// Per test the single score, the score of the copies and the scaling, when
// the last run measured more than one copy; nothing otherwise.
void PrintCopiesSection(std::ostream& out, const RepeatedMeasure& measure);

// "copies" when --copies was given; with more than one copy also
// "copiesMedian" and "scaling".
void WriteCopiesFields(JsonWriter& json, const MeasureSettings& settings, const TestMeasurement& test);

}  // namespace korvanti
