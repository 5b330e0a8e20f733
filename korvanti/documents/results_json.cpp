#include "results_json.h"

#include <cstring>

#include "decimal_text.h"
#include "fixed_text.h"
#include "json_writer.h"
#include "performance_report.h"

namespace korvanti {

namespace {

// "copies" when --copies was given; with more than one copy also
// "copiesMedian" and "scaling".
void WriteCopiesFields(JsonWriter& json, const MeasureSettings& settings, const TestMeasurement& test) {
    if (settings.copies < 1) {
        return;
    }
    json.Key("copies");
    json.Number(static_cast<int32_t>(settings.copies));
    if (settings.copies > 1) {
        json.Key("copiesMedian");
        json.Number(test.CopiesMedian());
        json.Key("scaling");
        json.Number(test.Scaling(), 2);
    }
}

// Whether cells[index] is the CPU usage of a drive group: the last of the
// seven that start at a drive letter. The report shows it signed.
bool IsCpuUsageCell(const ResultCell (&cells)[kCellCount], int index) {
    const int first = index - (kDriveGroupCells - 1);
    return first >= 0 && cells[first].code[0] >= 'A' && cells[first].code[0] <= 'Z';
}

// The cells of a list up to the first one whose code is NUL, as a file keeps
// them: the code, the value text as it stands, and the score it reads as
// (signed for a CPU usage, unsigned for every other score).
void WriteCells(JsonWriter& json, const ResultCell (&cells)[kCellCount]) {
    json.BeginArray();
    for (int index = 0; index < kCellCount; ++index) {
        const ResultCell& cell = cells[index];
        if (cell.code[0] == '\0') {
            break;
        }
        const std::string value = FieldText(cell.value);
        json.BeginObject(JsonWriter::kInline);
        json.Key("code");
        json.String(cell.code, 1);
        json.Key("value");
        json.String(value.data(), value.size());
        json.Key("score");
        if (IsCpuUsageCell(cells, index)) {
            json.Number(ReadDecimal(value.c_str()));
        } else {
            json.Number(ReadScore(value.c_str()));
        }
        json.EndObject();
    }
    json.EndArray();
}

// The twelve texts by their command-line names, then the drives in use.
void WriteDescription(JsonWriter& json, const MachineDescription& machine) {
    json.BeginObject();
    for (int i = 0; i < kGeneralTextCount; ++i) {
        json.Key(kGeneralTexts[i].name);
        json.String(FieldText(machine.texts[i]));
    }
    json.Key("drives");
    json.BeginArray();
    for (int drive = 0; drive < kDescribedDriveCount; ++drive) {
        if (!DriveInUse(machine, drive)) {
            continue;
        }
        const DriveEntry& entry = machine.drives[drive];
        json.BeginObject(JsonWriter::kInline);
        json.Key("letter");
        json.String(FieldText(entry.letter));
        for (const DriveTextInfo& text : kDriveTexts) {
            json.Key(text.name);
            json.String(FieldText(entry.*(text.field)));
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteSide(JsonWriter& json, const char* name, const ResultCell (&cells)[kCellCount],
               const MachineDescription& machine) {
    json.Key(name);
    json.BeginObject();
    json.Key("cells");
    WriteCells(json, cells);
    json.Key("description");
    WriteDescription(json, machine);
    json.EndObject();
}

void WriteRun(JsonWriter& json, const RepeatedMeasure& measure) {
    json.Key("run");
    if (!measure.started()) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("minTime");
    json.Number(measure.settings().minSeconds);
    json.Key("repeat");
    json.Number(static_cast<int32_t>(measure.settings().repeat));
    json.Key("tests");
    json.BeginArray();
    for (const TestMeasurement& test : measure.measurements()) {
        json.BeginObject();
        json.Key("code");
        json.String(&test.code, 1);
        json.Key("name");
        json.String(TestName(test.code).c_str());
        json.Key("loops");
        json.Number(test.loops);
        json.Key("factor");
        json.Number(test.factor);
        json.Key("median");
        json.Number(test.Median());
        json.Key("min");
        json.Number(test.Min());
        json.Key("max");
        json.Number(test.Max());
        json.Key("spreadPercent");
        json.Number(test.SpreadPercent(), 2);
        json.Key("scores");
        json.BeginArray(JsonWriter::kInline);
        for (uint32_t score : test.scores) {
            json.Number(score);
        }
        json.EndArray();
        WriteCopiesFields(json, measure.settings(), test);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace

std::string ResultsJson(const ResultTable& table, const DescriptionStore& store, const RepeatedMeasure& measure,
                        const ResultsJsonExtras& extras) {
    JsonWriter json;
    json.BeginObject();
    json.Key("schema");
    json.Number(static_cast<int32_t>(kResultsJsonSchema));
    WriteSide(json, "thisComputer", table.thisComputer, store.thisMachine);
    WriteSide(json, "otherComputer", table.otherComputer, store.otherMachine);
    WriteRun(json, measure);
    json.Key("runTime");
    if (extras.runTime.empty()) {
        json.Null();
    } else {
        json.String(extras.runTime);
    }
    json.Key("processors");
    json.Number(static_cast<int32_t>(extras.processors));
    if (extras.more) {
        extras.more(json);
    }
    json.EndObject();
    return json.Text();
}

}  // namespace korvanti
