// The set's verdicts: each machine's tests against the baseline by their
// measurements, the index's interval, the reason where there are none, and
// a machine's latest run slower than its run before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "fleet_outputs.h"
#include "fleet_page.h"
#include "machine_set.h"

namespace korvanti {
namespace {
namespace verdicts {

struct Measured {
    char code;
    std::vector<double> scores;
};

// A machine from `file` whose each test's score is the median of its
// measurements, as a run writes it.
Machine MeasuredMachine(const std::string& file, const std::vector<Measured>& tests, const char* runTime = "") {
    Machine machine;
    machine.file = file;
    machine.runTime = runTime;
    for (size_t i = 0; i < tests.size(); ++i) {
        std::snprintf(machine.cells[i].value, sizeof machine.cells[i].value, "%10u",
                      static_cast<unsigned>(statistics::Median(tests[i].scores)));
        machine.cells[i].code[0] = tests[i].code;
        MachineTestRun run;
        run.code = tests[i].code;
        run.scores = tests[i].scores;
        run.count = static_cast<int>(tests[i].scores.size());
        run.min = static_cast<uint32_t>(*std::min_element(run.scores.begin(), run.scores.end()));
        run.max = static_cast<uint32_t>(*std::max_element(run.scores.begin(), run.scores.end()));
        machine.runs.push_back(run);
    }
    return machine;
}

// The same scores without their measurements, as a .kvr keeps them.
Machine Unmeasured(Machine machine, const std::string& file) {
    machine.file = file;
    machine.runs.clear();
    return machine;
}

std::vector<double> Times(const std::vector<double>& values, double factor) {
    std::vector<double> out;
    for (double value : values) {
        out.push_back(value * factor);
    }
    return out;
}

const std::vector<double> kD = {1000, 1010, 990, 1005, 995};
const std::vector<double> kW = {200, 202, 198, 201, 199};
const std::vector<double> kQ = {500, 520, 480, 510, 490};

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

std::string FleetJson(const Fleet& fleet) {
    JsonWriter json;
    json.BeginObject();
    WriteFleetJson(json, fleet);
    json.EndObject();
    return json.Text();
}

// Each test against the baseline's: measurements all above or all below the
// baseline's (5 a side) are a difference, interleaved ones are not, and 3 a
// side can show none whatever they are.
TEST(FleetVerdicts, EachTestsVerdictByItsMeasurements) {
    const Machine baseline = MeasuredMachine(
        "base.json",
        {{'d', kD}, {'w', kW}, {'q', kQ}, {'c', {100, 101, 99}}, {'n', {10, 11, 12, 13}}, {'m', {0, 0, 0, 0, 1}}});
    const Machine machine = MeasuredMachine("other.json", {{'d', Times(kD, 1.1)},
                                                           {'w', Times(kW, 0.9)},
                                                           {'q', {505, 515, 485, 495, 501}},
                                                           {'c', {200, 201, 199}},
                                                           {'f', {5, 6, 7, 8, 9}},
                                                           {'n', {20, 21, 22, 23}},
                                                           {'m', {5, 5, 5, 5, 5}}});
    const MachineVerdicts verdicts = VerdictsOf(machine, baseline);
    EXPECT_EQ(verdicts.reason, "");
    const struct {
        char code;
        const char* verdict;
        double ratio;
    } expected[] = {
        {'d', "faster", 1.1},
        {'w', "slower", 0.9},
        {'q', "~", 501.0 / 500.0},
        {'c', "n/a: too few measurements", 2.0},  // all higher, but 3 a side: never "faster"
        {'n', "faster", 21.5 / 11.5},             // 4 a side is enough
    };
    // Not 'f': the baseline has no measurements of it; nor 'm': its median of 0 gives no ratio.
    ASSERT_EQ(verdicts.tests.size(), std::size(expected));
    for (size_t i = 0; i < verdicts.tests.size(); ++i) {
        const TestVerdict& test = verdicts.tests[i];
        EXPECT_EQ(test.code, expected[i].code);
        EXPECT_STREQ(statistics::VerdictText(test.difference.verdict), expected[i].verdict) << test.code;
        EXPECT_NEAR(test.difference.ratio.ratio, expected[i].ratio, 1e-9) << test.code;
        EXPECT_LE(test.difference.ratio.low, test.difference.ratio.ratio) << test.code;
        EXPECT_GE(test.difference.ratio.high, test.difference.ratio.ratio) << test.code;
    }
}

// The index's interval resamples every test it rests on; a test of the
// index without measurements on either side leaves it unknown.
TEST(FleetVerdicts, TheIndexIntervalRestsOnEveryTestOfTheIndex) {
    const Machine baseline = MeasuredMachine("base.json", {{'d', kD}, {'w', kW}});
    const Machine faster = MeasuredMachine("fast.json", {{'d', Times(kD, 1.2)}, {'w', Times(kW, 1.1)}});
    const MachineVerdicts verdicts = VerdictsOf(faster, baseline);
    ASSERT_TRUE(verdicts.indexKnown);
    const MachineIndex index = IndexOf(faster, baseline);
    EXPECT_LE(verdicts.index.low, index.value);
    EXPECT_GE(verdicts.index.high, index.value);
    // Each test's spread is 2 %: the index's interval is no wider than that.
    EXPECT_GT(verdicts.index.low, index.value * 0.97);
    EXPECT_LT(verdicts.index.high, index.value * 1.03);
    EXPECT_LT(verdicts.index.low, verdicts.index.high);

    Machine partly = faster;
    partly.runs.pop_back();  // 'w' is of the index but not measured
    EXPECT_FALSE(VerdictsOf(partly, baseline).indexKnown);
    EXPECT_EQ(VerdictsOf(partly, baseline).tests.size(), 1u);
    Machine zero = faster;
    zero.runs[1].scores[0] = 0;
    EXPECT_FALSE(VerdictsOf(zero, baseline).indexKnown);
}

// A machine without measurements (a .kvr's) gets the reason once, in each
// output; a baseline without them, once for the whole set.
TEST(FleetVerdicts, WithoutMeasurementsTheReasonOnceNotAGuess) {
    const Machine base = MeasuredMachine("base.json", {{'d', kD}, {'w', kW}});
    const Machine other = MeasuredMachine("other.json", {{'d', Times(kD, 0.5)}, {'w', Times(kW, 0.5)}});
    std::vector<Machine> machines = {base, other, Unmeasured(other, "old/lone.kvr"), Unmeasured(other, "x.json")};
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    const Fleet fleet = MakeFleet(machines, skipped, 0);
    ASSERT_TRUE(fleet.compared);
    EXPECT_EQ(fleet.verdicts[2].reason, "n/a: no measurements (a .kvr file keeps none)");
    EXPECT_EQ(fleet.verdicts[3].reason, "n/a: no measurements (its file holds none)");
    EXPECT_TRUE(fleet.verdicts[2].tests.empty());

    const std::string report = FleetReport(fleet);
    EXPECT_EQ(Count(report, "n/a: no measurements (a .kvr file keeps none)"), 1u) << report;
    EXPECT_NE(report.find("\n  lone: n/a: no measurements (a .kvr file keeps none)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  other: index 50.0 ["), std::string::npos) << report;
    const statistics::Ratio& ratio = fleet.verdicts[1].tests[0].difference.ratio;
    EXPECT_NE(report.find("\n    Dhrystone    0.500  " + RatioIntervalText(ratio.low, ratio.high) + "    p 0.008   slower\n"),
              std::string::npos)
        << report;
    const std::string csv = FleetCsv(fleet);
    EXPECT_EQ(Count(csv, "n/a: no measurements (a .kvr file keeps none)"), 1u) << csv;
    const std::string json = FleetJson(fleet);
    EXPECT_EQ(Count(json, "\"notApplicable\": \"n/a: no measurements (a .kvr file keeps none)\""), 1u) << json;
    FleetPageInput input;
    input.fleet = fleet;
    EXPECT_EQ(Count(FleetPage(input), "n/a: no measurements (a .kvr file keeps none)"), 1u);

    // The baseline from a .kvr: nothing is compared, and the set is told once.
    const Fleet unmeasuredBase = MakeFleet(machines, skipped, 2);
    ASSERT_TRUE(unmeasuredBase.compared);
    const std::string baseReport = FleetReport(unmeasuredBase);
    const std::string reason = "n/a: the baseline has no measurements (a .kvr file keeps none)";
    EXPECT_EQ(Count(baseReport, reason), 1u) << baseReport;
    EXPECT_EQ(baseReport.find("index 50.0 ["), std::string::npos) << baseReport;
    input.fleet = unmeasuredBase;
    EXPECT_EQ(Count(FleetPage(input), reason), 1u);
    EXPECT_EQ(Count(FleetCsv(unmeasuredBase), reason), 3u);  // in each other machine's row
}

// With fewer than two machines measured there is nothing to compare: every
// output is what it was without measurements at all.
TEST(FleetVerdicts, OneMeasuredMachineChangesNoOutput) {
    const Machine base = MeasuredMachine("base.json", {{'d', kD}, {'w', kW}});
    const Machine other = MeasuredMachine("other.json", {{'d', Times(kD, 0.5)}});
    std::vector<Machine> measured = {base, Unmeasured(other, "other.kvr")};
    std::vector<Machine> unmeasured = {Unmeasured(base, "base.json"), Unmeasured(other, "other.kvr")};
    // The whiskers stay: they come from the run's min and max.
    unmeasured[0].runs = measured[0].runs;
    for (MachineTestRun& run : unmeasured[0].runs) {
        run.scores.clear();
    }
    LabelMachines(measured);
    LabelMachines(unmeasured);
    const std::vector<SkippedFile> skipped = {{"bad.json", "is not JSON"}};
    const Fleet with = MakeFleet(measured, skipped, 0);
    const Fleet without = MakeFleet(unmeasured, skipped, 0);
    EXPECT_FALSE(with.compared);
    EXPECT_EQ(FleetReport(with), FleetReport(without));
    EXPECT_EQ(FleetCsv(with), FleetCsv(without));
    EXPECT_EQ(FleetJson(with), FleetJson(without));
    FleetPageInput withPage;
    withPage.fleet = with;
    FleetPageInput withoutPage;
    withoutPage.fleet = without;
    EXPECT_EQ(FleetPage(withPage), FleetPage(withoutPage));
}

// Runs of one label at several times: the latest against the latest run of
// an earlier time, a regression where a test is "slower" by its verdict.
TEST(FleetRegressions, TheLatestRunSlowerThanTheRunBeforeOnAnyTest) {
    const struct Run {
        const char* label;
        const char* time;
        double d;  // the factor on the d measurements
        double w;
        size_t count;  // measurements a test
    } runs[] = {
        {"web", "2026-12-01T00:00:00Z", 1.0, 1.0, 5},
        {"web", "2026-12-15T00:00:00Z", 0.9, 1.0, 5},   // latest: slower on d than the 8th
        {"web", "2026-12-08T00:00:00Z", 1.0, 1.0, 5},
        {"db", "2026-12-01T00:00:00Z", 1.0, 1.0, 5},
        {"db", "2026-12-08T00:00:00Z", 1.1, 1.05, 5},  // faster: none
        {"mail", "2026-12-01T00:00:00Z", 1.0, 1.0, 5},
        {"mail", "2026-12-08T00:00:00Z", 1.0, 1.0, 5},  // the run before, 0.9 each
        {"mail", "2026-12-08T00:00:00Z", 0.9, 0.9, 5},  // latest, of the same time: against the 1st
        {"file", "2026-12-01T00:00:00Z", 1.0, 1.0, 3},
        {"file", "2026-12-08T00:00:00Z", 0.5, 0.5, 3},  // halved, but 3 measurements show nothing
        {"lone", "2026-12-08T00:00:00Z", 0.5, 0.5, 5},  // no history
        {"web", "", 0.5, 0.5, 5},                       // no time: not of web's history
    };
    std::vector<Machine> machines;
    for (const Run& run : runs) {
        std::vector<double> d = Times(kD, run.d);
        std::vector<double> w = Times(kW, run.w);
        d.resize(run.count);
        w.resize(run.count);
        machines.push_back(MeasuredMachine(std::string(run.label) + ".json", {{'d', d}, {'w', w}}, run.time));
    }
    LabelMachines(machines);
    machines[7].note = {"uneven"};
    const std::vector<Regression> regressions = FindRegressions(machines);
    const struct {
        int before;
        const char* slower;  // the codes
    } expected[] = {{-1, ""}, {2, "d"}, {-1, ""}, {-1, ""}, {3, ""}, {-1, ""},
                    {-1, ""}, {5, "dw"}, {-1, ""}, {8, ""}, {-1, ""}, {-1, ""}};
    ASSERT_EQ(regressions.size(), std::size(expected));
    for (size_t i = 0; i < regressions.size(); ++i) {
        std::string codes;
        for (const TestVerdict& test : regressions[i].slower) {
            codes += test.code;
        }
        EXPECT_EQ(regressions[i].before, expected[i].before) << machines[i].label;
        EXPECT_EQ(codes, expected[i].slower) << machines[i].label;
    }

    // The outputs name the tests with the ratio and its interval.
    const std::vector<SkippedFile> skipped;
    const Fleet fleet = MakeFleet(machines, skipped, 0);
    const std::string report = FleetReport(fleet);
    const statistics::Ratio& ratio = regressions[1].slower[0].difference.ratio;
    const std::string interval = RatioIntervalText(ratio.low, ratio.high);
    EXPECT_LT(ratio.low, 0.9);
    EXPECT_GT(ratio.high, 0.9);
    EXPECT_NE(report.find("\nRegressions: a machine's latest run slower than its run before, by the verdict:\n"
                          "  web (2): 2026-12-15T00:00:00Z against 2026-12-08T00:00:00Z\n"
                          "    Dhrystone    0.900  " + interval + "    p 0.008\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\n  mail (3): 2026-12-08T00:00:00Z against 2026-12-01T00:00:00Z\n"
                          "    ! its latest run found the machine noisy (its note above): the cause may be that\n"
                          "    Dhrystone    0.900  " + interval + "    p 0.008\n"
                          "    Whetstone    0.900  "),
              std::string::npos)
        << report;
    EXPECT_EQ(Count(report, " against 2026-"), 2u) << report;
    for (const std::string& line : [&] {
             std::vector<std::string> lines;
             for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
                 lines.push_back(report.substr(start, end - start));
             }
             return lines;
         }()) {
        EXPECT_LE(line.size(), 132u) << line;
    }
    const std::string csv = FleetCsv(fleet);
    EXPECT_NE(csv.find(",regression against,regression\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2026-12-08T00:00:00Z,\"Dhrystone 0.900 " + interval + "\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2026-12-01T00:00:00Z,\"Dhrystone 0.900 " + interval + "; Whetstone 0.900 ["),
              std::string::npos)
        << csv;
    const std::string json = FleetJson(fleet);
    EXPECT_NE(json.find("\"regression\": {\n        \"against\": \"2026-12-08T00:00:00Z\",\n        \"againstLabel\": "
                        "\"web (3)\",\n        \"slower\": [\n          {\"code\": \"d\", \"ratio\": 0.9000, "),
              std::string::npos)
        << json;
    EXPECT_EQ(Count(json, "\"regression\": {"), 2u);
    FleetPageInput input;
    input.fleet = fleet;
    const std::string page = FleetPage(input);
    EXPECT_EQ(Count(page, "<span class=\"mark\">slower</span>"), 2u) << page;
    EXPECT_NE(page.find("the latest run is slower than the run of 2026-12-08T00:00:00Z on Dhrystone 0.900 " +
                        interval + " (ratio"),
              std::string::npos)
        << page;
}

// A run time is any text a file gives: in the report's regression it shows
// as a label does, its control characters as spaces and a byte that begins
// no UTF-8 sequence as '?', so that it forges no line and sends the terminal
// no control sequence.
TEST(FleetRegressions, ARunTimeShowsInTheReportAsALabelDoes) {
    std::vector<Machine> machines = {
        MeasuredMachine("a.json", {{'d', kD}}, "2026-12-01\x1b[2J\r\nforged\x01\x7f\xff"),
        MeasuredMachine("a.json", {{'d', Times(kD, 0.9)}}, "2026-12-08\x1b]0;x\x07\tend"),
    };
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    const std::string report = FleetReport(MakeFleet(machines, skipped, 0));
    EXPECT_NE(report.find("  a (2): 2026-12-08 ]0;x  end against 2026-12-01 [2J  forged  ?\n"), std::string::npos)
        << report;
    for (const char control : {'\x1b', '\r', '\x01', '\x07', '\x7f', '\t', '\xff'}) {
        EXPECT_EQ(report.find(control), std::string::npos) << static_cast<int>(control);
    }
    EXPECT_EQ(report.find("\nforged"), std::string::npos) << report;
}

// The page greys a "~" and shows the interval under each ratio.
TEST(FleetPage, VerdictsGreyedWhereNoDifferenceWasFound) {
    std::vector<Machine> machines = {
        MeasuredMachine("base.json", {{'d', kD}, {'q', kQ}}),
        MeasuredMachine("other.json", {{'d', Times(kD, 1.1)}, {'q', {505, 515, 485, 495, 501}}}),
    };
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    FleetPageInput input;
    input.fleet = MakeFleet(machines, skipped, 0);
    const std::string page = FleetPage(input);
    EXPECT_NE(page.find("<td>1.100<span class=\"note\">[1.0"), std::string::npos) << page;
    EXPECT_NE(page.find("</span>faster</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td class=\"same\">1.002<span class=\"note\">["), std::string::npos) << page;
    EXPECT_NE(page.find("</span>~</td>"), std::string::npos) << page;
    EXPECT_NE(page.find(".verdicts td.same"), std::string::npos);
}

}  // namespace verdicts
}  // namespace
}  // namespace korvanti
