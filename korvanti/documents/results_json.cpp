#include "results_json.h"

#include <cstring>

#include "decimal_text.h"
#include "fixed_text.h"
#include "json_writer.h"
#include "performance_report.h"
#include "system_math.h"
#include "version.h"

namespace korvanti {

namespace {

// Decimals of an interval's coverage: 0.9375 at five measurements.
constexpr int kCoverageDecimals = 4;

// A median's interval: {"low", "high", "coverage"}, the two measurements
// that enclose the median and how likely such a pair is to.
void WriteInterval(JsonWriter& json, const char* key, const MedianScoreInterval& interval) {
    json.Key(key);
    json.BeginObject(JsonWriter::kInline);
    json.Key("low");
    json.Number(interval.low);
    json.Key("high");
    json.Number(interval.high);
    json.Key("coverage");
    json.Number(interval.coverage, kCoverageDecimals);
    json.EndObject();
}

// "copies" when --copies was given; with more than one copy, and while the
// table still holds this test's measured score, also every measurement with
// copies ("copiesScores", and "copiesErrors" for those that failed),
// "copiesMedian", its "copiesInterval" with --repeat, and "scaling" (null when no measurement with copies gave a
// score) and "scalingAboveCopies".
void WriteCopiesFields(JsonWriter& json, const MeasureSettings& settings, const TestMeasurement& test,
                       const ResultTable& table) {
    if (settings.copies < 1) {
        return;
    }
    json.Key("copies");
    json.Number(static_cast<int32_t>(settings.copies));
    if (settings.copies < 2 || !TableShowsMeasured(table, test)) {
        return;
    }
    json.Key("copiesScores");
    json.BeginArray(JsonWriter::kInline);
    for (uint64_t score : test.copiesScores) {
        json.Number(score);
    }
    json.EndArray();
    if (!test.copiesErrors.empty()) {
        json.Key("copiesErrors");
        json.BeginArray(JsonWriter::kInline);
        for (const std::string& error : test.copiesErrors) {
            json.String(error.c_str());
        }
        json.EndArray();
    }
    json.Key("copiesMedian");
    if (test.HasCopies()) {
        json.Number(test.CopiesMedian());
    } else {
        json.Null();
    }
    if (settings.repeat > 1) {
        if (test.HasCopies()) {
            WriteInterval(json, "copiesInterval", test.CopiesInterval());
        } else {
            json.Key("copiesInterval");
            json.Null();
        }
    }
    json.Key("scaling");
    if (test.HasCopies()) {
        json.Number(test.Scaling(), 2);
    } else {
        json.Null();
    }
    json.Key("scalingAboveCopies");
    json.Bool(test.ScalingAbove(settings.copies));
}

// With --until: whether the test's interval ("interval", written beside it)
// got within the percentage.
void WriteUntilFields(JsonWriter& json, const MeasureSettings& settings, const TestMeasurement& test) {
    json.Key("untilReached");
    json.Bool(test.IntervalWithin(settings.untilPercent));
}

// The build that wrote the document: Whetstone's and the Floating point
// unit's scores compare machines only between builds of the same target,
// since each calls its own system's mathematics library.
#if defined(_WIN64)
constexpr const char* kBuildTarget = "windows-x64";
#elif defined(_WIN32)
constexpr const char* kBuildTarget = "windows-x86";
#elif defined(__x86_64__)
constexpr const char* kBuildTarget = "linux-x86_64";
#elif defined(__aarch64__)
constexpr const char* kBuildTarget = "linux-aarch64";
#else
constexpr const char* kBuildTarget = "linux";
#endif

void WriteBuild(JsonWriter& json) {
    json.Key("build");
    json.BeginObject(JsonWriter::kInline);
    json.Key("program");
    json.String("korvanti-cli");
    json.Key("version");
    json.String(SUITE_VERSION_TEXT);
    json.Key("target");
    json.String(kBuildTarget);
    json.Key("mathLibrary");
    json.String(system_math::kLibrary);
    json.EndObject();
}

// Whether cells[index] is the CPU usage of a drive group: the last of the
// seven that start at a drive letter. The report shows it signed.
bool IsCpuUsageCell(const ResultCell (&cells)[kCellCount], int index) {
    const int first = index - (kDriveGroupCells - 1);
    return first >= 0 && cells[first].code[0] >= 'A' && cells[first].code[0] <= 'Z';
}

// The cells of a list up to the first one whose code is NUL, as a file keeps
// them: the code, the value text as it stands, and the score it reads as
// (signed for a CPU usage, unsigned for every other score; null for digits
// beyond a score's 32 bits).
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
        int64_t score = 0;
        if (JsonCellScore(cells, index, score)) {
            json.Number(score);
        } else {
            json.Null();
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

// What the machine did around the run: each processor's speed in percent of
// the fastest just before it, whether they differed enough to be told, and
// the steal time over the run (null where the system does not tell it);
// null when the run did not look.
void WriteMachine(JsonWriter& json, const MachineCheck& check) {
    json.Key("machine");
    if (!check.probed) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("processorSpeeds");
    json.BeginArray(JsonWriter::kInline);
    const std::vector<int> percents = SpeedPercents(check.speeds);
    for (size_t i = 0; i < check.speeds.size(); ++i) {
        json.BeginObject(JsonWriter::kInline);
        json.Key("processor");
        json.Number(static_cast<int32_t>(check.speeds[i].processor));
        json.Key("percent");
        json.Number(static_cast<int32_t>(percents[i]));
        json.EndObject();
    }
    json.EndArray();
    json.Key("uneven");
    json.Bool(ProcessorsUneven(check.speeds));
    json.Key("stealPercent");
    if (check.stealPercent >= 0.0) {
        json.Number(check.stealPercent, machine_check::kStealDecimals);
    } else {
        json.Null();
    }
    json.EndObject();
}

void WriteRun(JsonWriter& json, const RepeatedMeasure& measure, const ResultTable& table) {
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
    const bool until = measure.settings().untilPercent > 0.0;
    if (until) {
        json.Key("until");
        json.Number(measure.settings().untilPercent);
        json.Key("maxTime");
        json.Number(measure.settings().maxSeconds);
    }
    WriteMachine(json, measure.machine());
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
        if (measure.settings().repeat > 1 || until) {
            WriteInterval(json, "interval", test.Interval());
        }
        if (until) {
            WriteUntilFields(json, measure.settings(), test);
        }
        WriteCopiesFields(json, measure.settings(), test, table);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace

bool JsonCellScore(const ResultCell (&cells)[kCellCount], int index, int64_t& score) {
    const std::string value = FieldText(cells[index].value);
    if (!ScoreDigitsFit(value.c_str())) {
        return false;  // digits beyond a score's 32 bits are not wrapped into one
    }
    score = IsCpuUsageCell(cells, index) ? static_cast<int64_t>(ReadDecimal(value.c_str()))
                                         : static_cast<int64_t>(ReadScore(value.c_str()));
    return true;
}

std::string ResultsJson(const ResultTable& table, const DescriptionStore& store, const RepeatedMeasure& measure,
                        const ResultsJsonExtras& extras) {
    JsonWriter json;
    json.BeginObject();
    json.Key("schema");
    json.Number(static_cast<int32_t>(kResultsJsonSchema));
    WriteBuild(json);
    WriteSide(json, "thisComputer", table.thisComputer, store.thisMachine);
    WriteSide(json, "otherComputer", table.otherComputer, store.otherMachine);
    WriteRun(json, measure, table);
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
