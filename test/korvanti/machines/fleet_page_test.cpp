#include "fleet_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "description_store.h"
#include "test_catalogue.h"

namespace korvanti {
namespace {

TEST(FleetText, ValidUtf8AsItsCharactersOtherBytesAsCodePage1252) {
    const struct {
        const char* bytes;
        const char* html;
    } cases[] = {
        {"plain <a & \"b\">", "plain &lt;a &amp; &quot;b&quot;&gt;"},
        {"Caf\xc3\xa9 \xc2\xae Core\xe2\x84\xa2", "Caf&#xE9; &#xAE; Core&#x2122;"},
        {"Caf\xe9 \xae Core\x99", "Caf&#xE9; &#xAE; Core&#x2122;"},
        {"\xf0\x9f\x98\x80", "&#x1F600;"},
        {"\xc0\xaf", "&#xC0;&#xAF;"},              // an overlong form is not UTF-8
        {"\xed\xa0\x80", "&#xED;&#xA0;&#x20AC;"},  // nor is a surrogate
        {"cut \xe2\x84", "cut &#xE2;&#x201E;"},      // nor a sequence cut short
        {"tab\t", "tab&#x2409;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FleetText(c.bytes), c.html) << c.bytes;
    }
}

TEST(GroupedNumber, GroupsOfThree) {
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0"},         {999, "999"},           {1000, "1,000"},
                 {27150300, "27,150,300"}, {-1234, "-1,234"}, {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GroupedNumber(c.value), c.text);
    }
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The page of 103 machines m0..m102, each with one score of 1000 + its number,
// against the machine at `baseline`.
constexpr size_t kLargeSet = 103;
std::string PageOf103Machines(size_t baseline) {
    std::vector<Machine> machines(kLargeSet);
    for (size_t i = 0; i < machines.size(); ++i) {
        std::snprintf(machines[i].cells[0].value, sizeof machines[i].cells[0].value, "%10u",
                      static_cast<unsigned>(1000 + i));
        machines[i].cells[0].code[0] = 'd';
        machines[i].file = "m" + std::to_string(i) + ".kvr";
    }
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    FleetPageInput input;
    input.fleet = MakeFleet(machines, skipped, baseline);
    return FleetPage(input);
}

// Beyond 100 machines the charts hold the 50 of highest index and the 50 of
// lowest, with the machines left out counted between them, and say so; the
// table of every machine holds them all, in order of index.
TEST(FleetPage, ChartsShowTheEndsOfALargeSetTheTableEveryMachine) {
    const std::string page = PageOf103Machines(0);
    EXPECT_NE(page.find("The charts show the 50 machines of highest index and the 50 of lowest (machines without "
                        "an index last) of 103;"),
              std::string::npos);
    // Two charts (the index and Dhrystone) of 100 rows each, and the gap in each.
    EXPECT_EQ(Count(page, "</th><td><svg class=\"bar\""), 200u);
    EXPECT_EQ(Count(page, "<tr class=\"gap\"><td colspan=\"3\">&#x22EE; 3 machines between"), 2u);
    // m102 is highest, m0 (the baseline) lowest: both in the charts; m52,
    // m51 and m50 in the middle are left out of them.
    const size_t table = page.find("<table class=\"grid machines\">");
    ASSERT_NE(table, std::string::npos);
    const std::string charts = page.substr(0, table);
    const struct {
        const char* label;
        size_t charted;
    } rows[] = {{"m102", 2}, {"m53", 2}, {"m52", 0}, {"m51", 0}, {"m50", 0}, {"m49", 2}};
    for (const auto& row : rows) {
        EXPECT_EQ(Count(charts, std::string("<th>") + row.label + "</th>"), row.charted) << row.label;
    }
    EXPECT_EQ(Count(charts, "<th>m0 <span class=\"mark\">baseline</span></th>"), 2u);
    // The table: every machine once, highest first, with its rank, index and score.
    size_t at = table;
    for (size_t rank = 1; rank <= kLargeSet; ++rank) {
        const size_t i = kLargeSet - rank;
        char index[16];
        std::snprintf(index, sizeof index, "%.1f", 100.0 * (1000 + i) / 1000.0);
        const std::string row = "<td>" + std::to_string(rank) + "</td><th>m" + std::to_string(i) +
                                (i == 0 ? " <span class=\"mark\">baseline</span>" : "") + "</th><td>" + index +
                                " (1)</td><td>" + GroupedNumber(1000 + i) + "</td><td class=\"na\">n/a</td>";
        const size_t found = page.find(row, at);
        ASSERT_NE(found, std::string::npos) << row;
        at = found;
    }
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

// A baseline that ranks between the highest and the lowest stays on the
// charts, marked, with the machines left out on either side of it counted.
TEST(FleetPage, ChartsKeepABaselineOfTheMiddle) {
    const std::string page = PageOf103Machines(51);  // m52 above it, m50 below, left out
    const std::string charts = page.substr(0, page.find("<table class=\"grid machines\">"));
    EXPECT_NE(charts.find("of 103, and the baseline;"), std::string::npos);
    EXPECT_EQ(Count(charts, "<th>m51 <span class=\"mark\">baseline</span></th>"), 2u);
    EXPECT_EQ(Count(charts, "</th><td><svg class=\"bar\""), 202u);
    EXPECT_EQ(Count(charts, "<tr class=\"gap\"><td colspan=\"3\">&#x22EE; 1 machine between"), 4u);
    const size_t above = charts.find("&#x22EE; 1 machine between");
    EXPECT_LT(charts.find("<th>m53</th>"), above);
    EXPECT_LT(above, charts.find("<th>m51 <span"));
    EXPECT_LT(charts.find("<th>m51 <span"), charts.find("&#x22EE; 1 machine between", above + 1));
    EXPECT_EQ(Count(charts, "<th>m52</th>") + Count(charts, "<th>m50</th>"), 0u);
}

// Machines of the same description make one row of the descriptions table,
// counted and named in order of index; each field that any machine has is
// a column. Brand and model, in the labels, make no row of their own.
TEST(FleetPage, DescriptionsGroupedByTheirTexts) {
    const struct {
        const char* brand;
        const char* cpu;
        unsigned score;
    } cases[] = {{"Acme", "X 4 cores", 900}, {"Acme", "Y 8 cores", 1200}, {"Bolt", "X 4 cores", 1000},
                 {"Acme", "X 4 cores", 800}};
    std::vector<Machine> machines(std::size(cases));
    for (size_t i = 0; i < machines.size(); ++i) {
        std::snprintf(machines[i].cells[0].value, sizeof machines[i].cells[0].value, "%10u", cases[i].score);
        machines[i].cells[0].code[0] = 'd';
        StoreText(machines[i].description.texts[kBrand], cases[i].brand);
        StoreText(machines[i].description.texts[kCpu], cases[i].cpu);
    }
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    FleetPageInput input;
    input.fleet = MakeFleet(machines, skipped, 0);
    const std::string page = FleetPage(input);
    EXPECT_NE(page.find("<thead><tr><th>Machines</th><th>CPU</th></tr></thead>\n<tbody>\n"
                        "<tr><td class=\"members\"><b>1 machine</b>: <span>Acme (2)</span></td><td>Y 8 cores</td></tr>\n"
                        "<tr><td class=\"members\"><b>3 machines</b>: <span>Bolt</span>, <span>Acme</span>, "
                        "<span>Acme (3)</span></td><td>X 4 cores</td></tr>\n</tbody>"),
              std::string::npos);

    // Without a description beyond brand and model, the page says so.
    for (Machine& machine : machines) {
        StoreText(machine.description.texts[kCpu], "");
    }
    input.fleet = MakeFleet(machines, skipped, 0);
    const std::string bare = FleetPage(input);
    EXPECT_NE(bare.find("<h2>Descriptions</h2>\n<p class=\"note\">No machine has a description beyond its brand and "
                        "model.</p>\n"),
              std::string::npos);
    EXPECT_EQ(bare.find("grid descriptions"), std::string::npos);
}

// A label's control characters show as spaces in the report and on the page,
// so a line break in a brand neither splits the machine's row nor shows as a
// picture; C1 controls count as such only in a label that is UTF-8 (else
// the byte is a code page 1252 character). The CSV keeps the text, quoted, in
// UTF-8.
TEST(FleetLabels, ControlCharactersShownAsSpacesKeptInTheCsv) {
    const struct {
        const char* label;
        const char* report;  // the report's label column, before its padding
        const char* page;
        const char* csv;
    } cases[] = {
        {"line1\nline2", "line1 line2", "line1 line2", "\"line1\nline2\""},
        {"a\tb\r\nc\x1b", "a b  c ", "a b  c ", "\"a\tb\r\nc\x1b\""},
        {"del\x7f", "del ", "del ", "del\x7f"},
        {"C1 \xc2\x85 \xc2\x9f \xc3\xa9", "C1     \xc3\xa9", "C1     &#xE9;", "C1 \xc2\x85 \xc2\x9f \xc3\xa9"},
        {"cp \x85\n", "cp ? ", "cp &#x2026; ", "\"cp \xe2\x80\xa6\n\""},
        // The line and paragraph separators break a line as a line feed does.
        {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls ps ", "ls ps ", "ls\xe2\x80\xa8ps\xe2\x80\xa9"},
    };
    for (const auto& c : cases) {
        std::vector<Machine> machines(2);
        for (size_t i = 0; i < machines.size(); ++i) {
            std::snprintf(machines[i].cells[0].value, sizeof machines[i].cells[0].value, "%10u",
                          static_cast<unsigned>(1000 - 500 * i));
            machines[i].cells[0].code[0] = 'd';
            machines[i].file = "m" + std::to_string(i) + ".kvr";
        }
        LabelMachines(machines);
        machines[1].label = c.label;
        const std::vector<SkippedFile> skipped;
        FleetPageInput input;
        input.fleet = MakeFleet(machines, skipped, 0);

        const std::string report = FleetReport(input.fleet);
        EXPECT_EQ(Count(report, "\n"), 6u) << c.label;  // header, two rows, blank, two lines of notes
        EXPECT_NE(report.find("\n  " + std::string(c.report) + " "), std::string::npos) << c.label;

        const std::string page = FleetPage(input);
        EXPECT_NE(page.find("<th>" + std::string(c.page) + "</th>"), std::string::npos) << c.label;

        const std::string csv = FleetCsv(input.fleet);
        EXPECT_NE(csv.find("\r\n" + std::string(c.csv) + ",m1.kvr,"), std::string::npos) << c.label;
    }
}

// A noisy machine (one with its run's note) is marked in the report, the
// CSV, the JSON and on the page, with the note its run printed.
TEST(FleetNoise, NoisyMachinesMarkedWithTheirRunsNote) {
    std::vector<Machine> machines(3);
    for (size_t i = 0; i < machines.size(); ++i) {
        std::snprintf(machines[i].cells[0].value, sizeof machines[i].cells[0].value, "%10u",
                      static_cast<unsigned>(1000 + 100 * i));
        machines[i].cells[0].code[0] = 'd';
        machines[i].file = "m" + std::to_string(i) + ".json";
    }
    const std::vector<std::string> note = {"The host took 3.5 % of the processors' time during this run (steal time): "
                                           "scores from this machine will not repeat."};
    machines[0].note = note;
    machines[2].note = {"first line", "  processor 1      50 % of the fastest"};
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    FleetPageInput input;
    input.fleet = MakeFleet(machines, skipped, 0);

    const std::string report = FleetReport(input.fleet);
    EXPECT_NE(report.find("\n !m2 "), std::string::npos) << report;
    EXPECT_NE(report.find("\n  m1 "), std::string::npos) << report;
    EXPECT_NE(report.find("\n*!m0 "), std::string::npos) << report;
    EXPECT_NE(report.find("! a noisy machine: its scores will not repeat. What its run said of it:\n"
                          "  m2:\n    first line\n      processor 1      50 % of the fastest\n"
                          "  m0:\n    " + note[0] + "\n"),
              std::string::npos)
        << report;

    const std::string csv = FleetCsv(input.fleet);
    EXPECT_NE(csv.find(",index,index tests,machine note,skipped\r\n"), std::string::npos) << csv;
    const std::string otherTests(kTestCount - 1, ',');
    EXPECT_NE(csv.find("\r\nm0,m0.json,1000," + otherTests + "100.00,1," + note[0] + ",\r\n"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\r\nm1,m1.json,1100," + otherTests + "110.00,1,,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\"first line\r\n  processor 1      50 % of the fastest\",\r\n"), std::string::npos) << csv;

    const std::string page = FleetPage(input);
    EXPECT_EQ(Count(page, "<span class=\"mark\" title=\"first line   processor 1      50 % of the fastest\">noisy"
                          "</span>"),
              2u)  // the index's chart and Dhrystone's
        << page;
    // The descriptions: a column of the note, each machine's in its row.
    EXPECT_NE(page.find("<th>Machine note</th>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>first line   processor 1      50 % of the fastest</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>The host took"), std::string::npos) << page;

    JsonWriter json;
    json.BeginObject();
    WriteFleetJson(json, input.fleet);
    json.EndObject();
    EXPECT_NE(json.Text().find("\"note\": [\n"), std::string::npos) << json.Text();
}

// The heading counts the machines in words that agree with the number; a
// set that no file gave still gets its page, with the files not read and no
// empty chart.
TEST(FleetPage, HeadingCountsTheMachines) {
    const struct {
        size_t machines;
        const char* heading;
    } cases[] = {{0, "<h1>0 machines compared</h1>"}, {1, "<h1>1 machine compared</h1>"},
                 {2, "<h1>2 machines compared</h1>"}};
    for (const auto& c : cases) {
        std::vector<Machine> machines(c.machines);
        for (Machine& machine : machines) {
            std::snprintf(machine.cells[0].value, sizeof machine.cells[0].value, "%10u", 1000u);
            machine.cells[0].code[0] = 'd';
        }
        LabelMachines(machines);
        const std::vector<SkippedFile> skipped = {{"gone.json", "unreachable: no route to host"}};
        FleetPageInput input;
        input.fleet = MakeFleet(machines, skipped, 0);
        const std::string page = FleetPage(input);
        EXPECT_NE(page.find(c.heading), std::string::npos) << c.machines;
        EXPECT_NE(page.find("<li>gone.json: unreachable: no route to host</li>"), std::string::npos) << c.machines;
        EXPECT_EQ(Count(page, "<h2>Index</h2>"), c.machines == 0 ? 0u : 1u) << c.machines;
    }
}

// A machine's whisker spans its median's interval, read from its
// measurements, not their lowest and highest: 900 to 1100 of a row whose
// scale the interval's 1100 sets, where min and max are 500 and 2000.
TEST(FleetPage, TheWhiskerIsTheMediansInterval) {
    std::vector<Machine> machines(1);
    std::snprintf(machines[0].cells[0].value, sizeof machines[0].cells[0].value, "%10u", 1000u);
    machines[0].cells[0].code[0] = 'd';
    MachineTestRun run;
    run.code = 'd';
    run.count = 10;
    run.min = 500;
    run.max = 2000;
    run.low = 900;
    run.high = 1100;
    machines[0].runs.push_back(run);
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped;
    FleetPageInput input;
    input.fleet = MakeFleet(machines, skipped, 0);
    const std::string page = FleetPage(input);
    EXPECT_NE(page.find("<line class=\"whisker\" x1=\"818\" x2=\"1000\" y1=\"5\" y2=\"5\"/>"), std::string::npos)
        << page;
}

}  // namespace
}  // namespace korvanti
