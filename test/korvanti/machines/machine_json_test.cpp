/*
 * Checks that a results document, as the results writer builds it from a result table, a
 * description store and a repeated measure, is read back by the machine reader into an equal
 * Machine. The reader either fills the Machine or returns false and leaves a sentence in the error
 * string. Several tests build the JSON by hand to reach cases the writer never produces: run
 * spreads, machine checks and damaged documents. The last test turns labelled machines into a
 * fleet and writes it into an object that the test opens and closes itself, then parses it with
 * nlohmann/json.
 */
#include "machine_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "description_store.h"
#include "fleet_outputs.h"
#include "json_writer.h"
#include "machine_check.h"
#include "repeated_measure.h"
#include "result_lists.h"
#include "results_json.h"

namespace korvanti {
namespace {

using testing::Cell;
using testing::Drive;
using testing::Fill;
using testing::Join;

// The writer's document read back: every cell, every byte of every text, the
// run's spread and copies, the time and processors; another side's scores
// are not this machine's.
TEST(MachineJson, ReadsBackWhatResultsJsonWrites) {
    // Static storage starts zeroed, so every cell that Fill leaves alone has an empty code.
    static ResultTable table;
    static DescriptionStore store;
    std::memset(&store, 0, sizeof store);
    // The cells are d, m and C's drive group, nine in all. 4294967295 is the largest score that
    // fits in 32 bits, so the round trip is tested at the edge.
    Fill(table.thisComputer, Join({{{'d', 27150300u}, {'m', 4294967295u}}, Drive('C', 100)}));
    Fill(table.otherComputer, {{'w', 5u}});
    // Bytes above 127, a control byte, a quote and a backslash: each must survive the writer's
    // escaping and the reader's unescaping unchanged.
    StoreText(store.thisMachine.texts[kBrand], "Caf\xe9 \xae \x01\"\\");
    StoreText(store.thisMachine.texts[kOs], "Debian");
    DescribeDrive(store.thisMachine, 0, &DriveEntry::harddisk, "disk \x99");
    // The measure function is never timed here, so the run carries no measured tests.
    RepeatedMeasure measure([]() { return 0.0; });
    ResultsJsonExtras extras;
    extras.runTime = "2026-12-13T04:11:02Z";
    extras.processors = 8;
    // The extra callback writes a "build" object into the document, from which the reader takes
    // the program and the version.
    extras.more = [](JsonWriter& json) {
        json.Key("build");
        json.BeginObject();
        json.Key("program");
        json.String("korvanti-cli");
        json.Key("version");
        json.String("1.0.0");
        json.EndObject();
    };
    // The text is the whole document the writer returns. Each failing assertion below prints it so
    // a mismatch can be read directly.
    const std::string text = ResultsJson(table, store, measure, extras);
    Machine machine;
    std::string error;
    ASSERT_TRUE(ReadMachineJson(text, machine, error)) << error << "\n" << text;
    // This is a byte comparison of the nine filled cells plus the first empty one, so the reader
    // must also leave unused bytes of each cell as the table had them.
    EXPECT_EQ(std::memcmp(machine.cells, table.thisComputer, 10 * sizeof(ResultCell)), 0);
    EXPECT_EQ(machine.cells[9].code[0], '\0');
    // Compares the whole fixed-size texts array byte for byte, padding included, not just each
    // string.
    EXPECT_EQ(std::memcmp(machine.description.texts, store.thisMachine.texts, sizeof store.thisMachine.texts), 0);
    EXPECT_STREQ(machine.description.drives[0].harddisk, "disk \x99");
    EXPECT_TRUE(DriveInUse(machine.description, 0));
    EXPECT_EQ(machine.runTime, "2026-12-13T04:11:02Z");
    EXPECT_EQ(machine.processors, 8);
    EXPECT_EQ(machine.program, "korvanti-cli");
    EXPECT_EQ(machine.version, "1.0.0");
    uint32_t score = 0;
    EXPECT_FALSE(machine.Score('w', score));
}

// Digits beyond a score's 32 bits are written with a null score, not a
// wrapped one, and such a document is refused when read back.
TEST(MachineJson, AValueBeyondAScoreIsWrittenWithANullScoreAndRefused) {
    static ResultTable table;
    static DescriptionStore store;
    // 'd' is given as raw digits that need more than 32 bits. 'w' is exactly the largest 32-bit
    // value, so the limit itself is accepted.
    Fill(table.thisComputer, {{'d', "9999999999"}, {'w', 4294967295u}});
    RepeatedMeasure measure([]() { return 0.0; });
    const std::string text = ResultsJson(table, store, measure);
    // Cells are written in table order, so index 0 is d and index 1 is w. at() throws if the
    // writer left either key out.
    const nlohmann::json cells = nlohmann::json::parse(text).at("thisComputer").at("cells");
    EXPECT_TRUE(cells[0].at("score").is_null()) << cells[0];
    EXPECT_EQ(cells[1].at("score"), 4294967295u);
    Machine machine;
    std::string error;
    EXPECT_FALSE(ReadMachineJson(text, machine, error));
    // The message names the test by its catalogue label, not by its one-letter code, and quotes
    // the value's text as it stands.
    EXPECT_EQ(error, "its Dhrystone 2.1 Performance \"9999999999\" is not a whole number from 0 to 4294967295");
}

// The writer's "score" of a cell and the reader's check of it are one rule
// (JsonCellScore), also where drive groups overlap: E's first result here is
// the seventh cell after D's letter, which the writer reads as signed.
TEST(MachineJson, ScoresOfOverlappingDriveGroupsReadBack) {
    static ResultTable table;
    static DescriptionStore store;
    // C is at 0 and D at 1, five blank cells fill 2 to 6, and E's letter cell is at 7. D's group
    // therefore ends on E's cell holding 3000000000, which does not fit a signed 32-bit value.
    Fill(table.thisComputer, Join({{{'C', 1u}, {'D', 2u}}, std::vector<Cell>(5, Cell(' ', 4u)), Drive('E', 3000000000u)}));
    // Cell 13 is the last of E's group, the one read as signed. "%10d" right-aligns -2 in ten
    // columns, as the writer's values are.
    std::snprintf(table.thisComputer[13].value, sizeof table.thisComputer[13].value, "%10d", -2);
    RepeatedMeasure measure([]() { return 0.0; });
    const std::string text = ResultsJson(table, store, measure);
    Machine machine;
    std::string error;
    // This passes only if the reader applies the same signed or unsigned rule per cell as the
    // writer did. Any difference shows as a score that disagrees with its value.
    EXPECT_TRUE(ReadMachineJson(text, machine, error)) << error << "\n" << text;
}

// Reads one test's run from a hand-written document, including its copies, and checks that a null
// "runTime" becomes an empty string.
TEST(MachineJson, RunSpreadAndCopies) {
    const std::string text = R"({"schema": 1, "thisComputer": {"cells": [{"code": "q", "value": "  10"}],
      "description": {}}, "run": {"minTime": 1, "repeat": 3, "tests": [
      {"code": "q", "min": 8, "max": 12, "median": 10, "scores": [8, 10, 12], "copies": 4,
       "copiesMedian": 38, "scaling": 3.8}]}, "runTime": null})";
    Machine machine;
    std::string error;
    ASSERT_TRUE(ReadMachineJson(text, machine, error)) << error;
    const MachineTestRun* run = machine.RunOf('q');
    ASSERT_NE(run, nullptr);
    // The count is 3, matching both "repeat" and the three entries of "scores".
    EXPECT_EQ(run->count, 3);
    EXPECT_EQ(run->min, 8u);
    EXPECT_EQ(run->max, 12u);
    EXPECT_EQ(run->scores, (std::vector<double>{8, 10, 12}));
    EXPECT_EQ(run->copies, 4);
    // "copiesMedian" is read into copiesScore.
    EXPECT_EQ(run->copiesScore, 38u);
    EXPECT_EQ(machine.runTime, "");
    // Three measurements: the interval is the lowest to the highest.
    EXPECT_EQ(run->low, 8u);
    EXPECT_EQ(run->high, 12u);
}

// Ten measurements, in any order: the interval is the second lowest and the
// second highest.
TEST(MachineJson, TheMediansIntervalFromTheMeasurements) {
    // Sorted, the ten scores are 1 7 8 9 10 10 11 12 13 30. The second lowest is 7 and the second
    // highest is 13, which gives the low and high expected below.
    const std::string text = R"({"schema": 1, "thisComputer": {"cells": [{"code": "q", "value": "  10"}],
      "description": {}}, "run": {"minTime": 1, "repeat": 10, "tests": [
      {"code": "q", "min": 1, "max": 30, "median": 10, "scores": [10, 30, 9, 1, 11, 8, 12, 7, 13, 10]}]}})";
    Machine machine;
    std::string error;
    ASSERT_TRUE(ReadMachineJson(text, machine, error)) << error;
    const MachineTestRun* run = machine.RunOf('q');
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->low, 7u);
    EXPECT_EQ(run->high, 13u);
}

// The run's look at the machine, as the JSON keeps it, gives the machine the
// note the run printed: processors that ran unevenly, steal time above 2 %.
TEST(MachineJson, TheRunsMachineCheckGivesTheNoteTheRunPrinted) {
    MachineCheck uneven;
    uneven.probed = true;
    // Processor 0 runs rounds near 1000 and processor 3 near 500, which gives the 100 % and 50 %
    // written in speeds.
    uneven.speeds = {SpeedOfRounds(0, {1000, 1001, 999, 1002, 998}), SpeedOfRounds(3, {500, 501, 499, 502, 498})};
    MachineCheck stolen;
    stolen.probed = true;
    stolen.stealPercent = 3.5;
    // A copy of uneven with a high steal time, so both kinds of note appear at once.
    MachineCheck both = uneven;
    both.stealPercent = 12.25;
    // A default check that was never probed. Its note is what a document with no machine findings
    // must give back.
    const MachineCheck quiet;
    const std::string speeds = R"("processorSpeeds": [{"processor": 0, "percent": 100}, {"processor": 3, "percent": 50}])";
    const struct {
        std::string machine;  // "run"."machine"
        const MachineCheck* check;
    } cases[] = {
        {"{" + speeds + R"(, "uneven": true, "stealPercent": null})", &uneven},
        {R"({"processorSpeeds": [], "uneven": false, "stealPercent": 3.50})", &stolen},
        {"{" + speeds + R"(, "uneven": true, "stealPercent": 12.25})", &both},
        {R"({"processorSpeeds": [{"processor": 0, "percent": 100}], "uneven": false, "stealPercent": 2.00})", &quiet},
        {"null", &quiet},
    };
    for (const auto& c : cases) {
        // Only one cell and an empty tests list are given, so only "run"."machine" varies between
        // cases.
        const std::string text = R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "1"}],
            "description": {}}, "run": {"machine": )" + c.machine + R"(, "tests": []}})";
        Machine machine;
        std::string error;
        ASSERT_TRUE(ReadMachineJson(text, machine, error)) << error << "\n" << text;
        EXPECT_EQ(machine.note, MachineNoteLines(*c.check)) << c.machine;
    }
    // Makes sure the comparisons above are not all between empty notes.
    EXPECT_FALSE(MachineNoteLines(both).empty());
    // "uneven" without the processors' speeds: the note lists none and does
    // not announce a list.
    const std::string text = R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "1"}],
        "description": {}}, "run": {"machine": {"uneven": true}, "tests": []}})";
    Machine machine;
    std::string error;
    ASSERT_TRUE(ReadMachineJson(text, machine, error)) << error;
    // Without "processorSpeeds", the reader still gives the note for uneven processors but adds no
    // line per processor.
    EXPECT_EQ(machine.note, (std::vector<std::string>{
                                "The processors ran the same code at different speeds just before this run.",
                                "Something else runs on this machine or its host: scores from it will not repeat."}));
}

// A run's note on steal time and the note its JSON gives back are one: the
// JSON keeps the steal time to two decimals, so a steal time just above 2 %
// that the JSON keeps as 2.00 is not told by the run either, and one the
// JSON keeps as 2.01 is told by both.
TEST(MachineJson, AStealTimeNearTheLimitGivesTheSameNoteReadBack) {
    static ResultTable table;
    static DescriptionStore store;
    Fill(table.thisComputer, {{'d', 1u}});
    for (const double steal : {2.0, 2.004, 2.006, 2.01}) {
        RepeatedMeasure measure([]() { return 0.0; });
        // A run is measured with default settings and no tests before the check is attached to it.
        measure.MeasureRun(MeasureSettings{}, {}, nullptr);
        MachineCheck check;
        check.probed = true;
        check.stealPercent = steal;
        measure.SetMachineCheck(check);
        const std::string text = ResultsJson(table, store, measure);
        Machine machine;
        std::string error;
        ASSERT_TRUE(ReadMachineJson(text, machine, error)) << error << "\n" << text;
        // The note the reader rebuilds from the rounded JSON must equal the note built from the
        // unrounded check.
        EXPECT_EQ(machine.note, MachineNoteLines(check)) << steal;
        EXPECT_EQ(machine.note.empty(), steal < 2.005) << steal;
    }
}

TEST(MachineJson, RefusesDamagedOrForeignDocumentsSaying) {
    const std::string cells = R"("thisComputer": {"cells": [{"code": "d", "value": "1"}], "description": {}})";
    struct Case {
        std::string text;
        const char* says;
    };
    // Each case gives the document and a part of the reader's message. Worked limits: min 9 above
    // max 8 is refused. Measurements from 7 to 9 against min 8 are refused, and so are 8 and 8
    // against max 9: the measurements must span exactly min to max. 18446744073709551615 is
    // 2^64-1, far beyond 32 bits. The raw byte 0xff is not valid UTF-8, so the parse itself fails.
    const Case cases[] = {
        {"", "is not JSON"},
        {"{\"schema\": 1, " + cells, "is not JSON"},
        {"{\"schema\": 1, " + cells + "} trailing", "is not JSON"},
        {"[1, 2]", "is not a JSON object"},
        {"{" + cells + "}", "has no \"schema\""},
        {"{\"schema\": 2, " + cells + "}", "has schema 2, this korvanti-cli reads schema 1"},
        {"{\"schema\": \"1\", " + cells + "}", "has schema \"1\""},
        {"{\"schema\": 1}", "has no \"thisComputer\""},
        {R"({"schema": 1, "thisComputer": {"cells": [], "description": {}}})", "holds no scores"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "dd", "value": "1"}], "description": {}}})",
         "code is not one character"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "123456789012"}], "description": {}}})",
         "too long"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": 5}], "description": {}}})",
         "is not a string"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "\u0100"}], "description": {}}})",
         "above U+00FF"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "1\u0000"}], "description": {}}})",
         "holds a NUL"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "1"}],
             "description": {"drives": [{"letter": "B"}]}}})", "letter is not one of C to Z"},
        {"{\"schema\": 1, " + cells + ", \"run\": {\"tests\": [{\"code\": \"d\", \"min\": -1}]}}", "min is not"},
        {"{\"schema\": 1, " + cells +
             ", \"run\": {\"tests\": [{\"code\": \"d\", \"min\": 9, \"max\": 8, \"scores\": [8, 9]}]}}",
         "a test of the run has its min 9 above its max 8"},
        // The measurements: whole numbers of 32 bits, from the min to the max.
        {"{\"schema\": 1, " + cells +
             ", \"run\": {\"tests\": [{\"code\": \"d\", \"min\": 8, \"max\": 9, \"scores\": [8, 9.5]}]}}",
         "a measurement of the run is not a whole number from 0 to 4294967295"},
        {"{\"schema\": 1, " + cells +
             ", \"run\": {\"tests\": [{\"code\": \"d\", \"min\": 8, \"max\": 9, \"scores\": [8, -9]}]}}",
         "a measurement of the run is not a whole number"},
        {"{\"schema\": 1, " + cells +
             ", \"run\": {\"tests\": [{\"code\": \"d\", \"min\": 8, \"max\": 9, \"scores\": [7, 9]}]}}",
         "a test of the run has measurements from 7 to 9 but the min 8 and the max 9"},
        {"{\"schema\": 1, " + cells +
             ", \"run\": {\"tests\": [{\"code\": \"d\", \"min\": 8, \"max\": 9, \"scores\": [8, 8]}]}}",
         "measurements from 8 to 8 but the min 8 and the max 9"},
        {"{\"schema\": 1, " + cells + ", \"processors\": 1.5}", "processors is not"},
        {std::string("{\"schema\": 1, \"x\": \"\xff\"}"), "is not JSON"},
        {"{\"schema\": 1, " + cells + ", \"run\": {\"machine\": {\"uneven\": 1}, \"tests\": []}}",
         "\"uneven\" is not true or false"},
        {"{\"schema\": 1, " + cells + ", \"run\": {\"machine\": {\"processorSpeeds\": [{\"processor\": 0, "
         "\"percent\": 101}]}, \"tests\": []}}", "percent is not"},
        {"{\"schema\": 1, " + cells + ", \"run\": {\"machine\": {\"stealPercent\": -1}, \"tests\": []}}",
         "stealPercent is not"},
        {"{\"schema\": 1, " + cells + ", \"run\": {\"machine\": [], \"tests\": []}}", "neither an object"},
        // Scores: the value's digits, within 32 bits, and the "score" beside them the same.
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "   abc"}], "description": {}}})",
         "its Dhrystone 2.1 Performance \"   abc\" is not a whole number from 0 to 4294967295"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "m", "value": "99999999999"}], "description": {}}})",
         "its Memory throughput \"99999999999\" is not a whole number from 0 to 4294967295"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "-1"}], "description": {}}})",
         "is not a whole number"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "  10", "score": 11}],
             "description": {}}})", "its Dhrystone 2.1 Performance has the score 11 but the value \"  10\""},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "  10", "score": "10"}],
             "description": {}}})", "has the score \"10\""},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "  10", "score": null}],
             "description": {}}})", "has the score null"},
        {R"({"schema": 1, "thisComputer": {"cells": [{"code": "d", "value": "  10", "score": 18446744073709551615}],
             "description": {}}})", "has the score 18446744073709551615"},
    };
    // Every case must fail, and its message must contain the expected part. Matching a part lets a
    // case ignore the rest of the sentence.
    for (const Case& c : cases) {
        Machine machine;
        std::string error;
        EXPECT_FALSE(ReadMachineJson(c.text, machine, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\ngave: " << error;
    }
}

// The set's members parsed by nlohmann/json: figures, nulls and the skipped.
TEST(FleetJson, MachinesAndSkippedFilesParse) {
    std::vector<Machine> machines(2);
    Fill(machines[0].cells, {{'d', 1000u}, {'w', 200u}});
    Fill(machines[1].cells, Join({{{'d', 4000u}}, Drive('D', 7)}));
    // The file name holds a comma and quotes, which the label keeps and the JSON must escape.
    machines[0].file = "a,\"b\".kvr";
    machines[1].file = "c.json";
    machines[1].runTime = "2026-01-02T03:04:05Z";
    // Labels must exist before the fleet is made, since the fleet's "label" comes from them.
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped = {{"bad.kvr", "is not a Korvanti file"}};
    JsonWriter json;
    json.BeginObject();
    // The third argument picks machines[1] as the baseline. WriteFleetJson writes only members, so
    // the test opens and closes the enclosing object.
    WriteFleetJson(json, MakeFleet(machines, skipped, 1));
    json.EndObject();
    const nlohmann::json document = nlohmann::json::parse(json.Text());
    const auto& list = document.at("machines");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("label"), "a,\"b\"");
    EXPECT_EQ(list[0].at("baseline"), false);
    EXPECT_EQ(list[1].at("baseline"), true);
    // Only d is common to both machines, since the baseline has no w: 1000 / 4000 = 0.25 gives an
    // index of 25.0 on 1 test.
    EXPECT_EQ(list[0].at("index").get<double>(), 25.0);
    EXPECT_EQ(list[0].at("indexTests"), 1);
    EXPECT_EQ(list[0].at("scores").at("w"), 200);
    // A test the machine has no score for is written as null, not as 0.
    EXPECT_TRUE(list[1].at("scores").at("w").is_null());
    EXPECT_EQ(list[1].at("drives")[0].at("letter"), "D");
    // D's group starts at 7, and its seventh result is 7 + 6 = 13.
    EXPECT_EQ(list[1].at("drives")[0].at("results")[6], 13);
    EXPECT_EQ(list[1].at("runTime"), "2026-01-02T03:04:05Z");
    // A machine without a run time gets null rather than an empty string.
    EXPECT_TRUE(list[0].at("runTime").is_null());
    EXPECT_EQ(document.at("skippedFiles")[0].at("reason"), "is not a Korvanti file");
}

}  // namespace
}  // namespace korvanti
