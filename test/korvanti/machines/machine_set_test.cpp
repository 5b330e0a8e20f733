#include "machine_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "description_store.h"
#include "fleet_outputs.h"
#include "machine_files.h"
#include "page_text.h"
#include "result_file.h"
#include "result_lists.h"
#include "test_catalogue.h"
#include "test_folder.h"

namespace korvanti {
namespace {

using testing::Cell;
using testing::Drive;
using testing::Fill;
using testing::Join;

Machine MachineOf(const std::string& file, const std::vector<Cell>& cells, const char* brand = "",
                  const char* model = "") {
    Machine machine;
    machine.file = file;
    Fill(machine.cells, cells);
    StoreText(machine.description.texts[kBrand], brand);
    StoreText(machine.description.texts[kModel], model);
    return machine;
}

TEST(MachineLabels, BrandAndModelElseFileNameRepeatsNumbered) {
    struct Case {
        const char* file;
        const char* brand;
        const char* model;
        const char* label;
    };
    const Case cases[] = {
        {"results/web-1.json", "", "", "web-1"},
        {"C:\\runs\\db.server.kvr", "", "", "db.server"},
        {"a.kvr", "Acme", "R7", "Acme R7"},
        {"b.kvr", "  Acme ", "", "Acme"},
        {"c.kvr", "", "R7  ", "R7"},
        {"d.kvr", "Acme", "R7", "Acme R7 (2)"},
        {"web-1.kvr", "", "", "web-1 (2)"},
        {"folder/web-1", "", "", "web-1 (3)"},
        {".hidden", "", "", ".hidden"},
    };
    std::vector<Machine> machines;
    for (const Case& c : cases) {
        machines.push_back(MachineOf(c.file, {{'d', 1u}}, c.brand, c.model));
    }
    LabelMachines(machines);
    for (size_t i = 0; i < machines.size(); ++i) {
        EXPECT_EQ(machines[i].label, cases[i].label) << cases[i].file;
    }
    EXPECT_EQ(machines[5].baseLabel, "Acme R7");
}

TEST(MachineLabels, ASuffixThatMeetsAnotherMachinesOwnLabelGoesOn) {
    std::vector<Machine> machines = {MachineOf("x/a.kvr", {}), MachineOf("y/a.kvr", {}),
                                     MachineOf("z/a (2).kvr", {})};
    Machine self = MachineOf("", {});
    self.baseLabel = "This computer";
    machines.push_back(self);
    LabelMachines(machines);
    EXPECT_EQ(machines[0].label, "a");
    EXPECT_EQ(machines[1].label, "a (2) (2)");
    EXPECT_EQ(machines[2].label, "a (2)");
    EXPECT_EQ(machines[3].label, "This computer");
}

TEST(MachineBaseline, LabelFirstThenNumberFromOne) {
    std::vector<Machine> machines = {MachineOf("one.kvr", {}), MachineOf("2.kvr", {}), MachineOf("three.kvr", {})};
    LabelMachines(machines);
    EXPECT_EQ(FindBaseline(machines, ""), 0);
    EXPECT_EQ(FindBaseline(machines, "three"), 2);
    EXPECT_EQ(FindBaseline(machines, "2"), 1);  // the label "2", also the number 2
    EXPECT_EQ(FindBaseline(machines, "3"), 2);
    EXPECT_EQ(FindBaseline(machines, "1"), 0);
    for (const char* none : {"0", "4", "four", "-1", "99999999999999999999", "2x"}) {
        EXPECT_EQ(FindBaseline(machines, none), -1) << none;
    }
    EXPECT_EQ(FindBaseline({}, ""), -1);
}

// Worked by hand: baseline d 1000, w 200, q 50, m 400.
//   fast: d 2000, w 800, q 400 (m missing) -> ratios 2, 4, 8: mean of logs
//         ln 4, index 400 on 3 tests;
//   half: d 500, w 100, m 200, q 0 (a 0 score counts as missing) -> 0.5 each,
//         index 50 on 3 tests;
//   mixed: d 4000, w 50 -> 4 and 0.25: index 100 on 2 tests;
//   disk only: no common test, n/a.
TEST(MachineIndex, GeometricMeanOfRatiosOverCommonTests) {
    const Machine base = MachineOf("base", {{'d', 1000u}, {'w', 200u}, {'q', 50u}, {'m', 400u}});
    const Machine fast = MachineOf("fast", {{'d', 2000u}, {'w', 800u}, {'q', 400u}});
    const Machine half = MachineOf("half", {{'d', 500u}, {'w', 100u}, {'q', 0u}, {'m', 200u}});
    const Machine mixed = MachineOf("mixed", Join({{{'d', 4000u}, {'w', 50u}}, Drive('C', 10)}));
    const Machine disk = MachineOf("disk", Drive('C', 10));
    struct Case {
        const Machine* machine;
        bool known;
        double index;
        int tests;
        const char* text;
    };
    const Case cases[] = {
        {&base, true, 100.0, 4, "100.0"}, {&fast, true, 400.0, 3, "400.0"}, {&half, true, 50.0, 3, "50.0"},
        {&mixed, true, 100.0, 2, "100.0"}, {&disk, false, 0.0, 0, "n/a"},
    };
    for (const Case& c : cases) {
        const MachineIndex index = IndexOf(*c.machine, base);
        EXPECT_EQ(index.known, c.known) << c.machine->file;
        EXPECT_NEAR(index.value, c.index, 1e-9) << c.machine->file;
        EXPECT_EQ(index.tests, c.tests) << c.machine->file;
        EXPECT_EQ(IndexText(index), c.text) << c.machine->file;
    }
    EXPECT_EQ(IndexText({true, 0.0104166, 2}), "0.01");
    EXPECT_EQ(IndexText({true, 0.0104166, 2}, 2), "0.0104");
    EXPECT_EQ(IndexText({true, 1234.56, 2}, 2), "1234.56");
    // Against a baseline that has no score of a test, that test is left out too.
    EXPECT_NEAR(IndexOf(base, fast).value, 100.0 / 4.0, 1e-9);
    EXPECT_EQ(IndexOf(base, fast).tests, 3);
}

TEST(MachineIndex, OrderHighestFirstUnknownLastTiesInSetOrder) {
    std::vector<MachineIndex> indexes(5);
    indexes[0] = {true, 100.0, 7};
    indexes[1] = {false, 0.0, 0};
    indexes[2] = {true, 250.0, 7};
    indexes[3] = {true, 100.0, 3};
    indexes[4] = {true, 99.9, 7};
    EXPECT_EQ(OrderByIndex(indexes), (std::vector<size_t>{2, 0, 3, 4, 1}));
}

TEST(MachineDrives, GroupsWithSignedCpuUsage) {
    Machine machine = MachineOf("m", Join({{{'d', 5u}}, Drive('C', 100), Drive('E', 200)}));
    std::snprintf(machine.cells[7].value, sizeof machine.cells[7].value, "%10d", -3);
    const std::vector<MachineDrive> drives = DrivesOf(machine);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].values[0], 100);
    EXPECT_EQ(drives[0].values[6], -3);
    EXPECT_EQ(drives[1].letter, 'E');
    EXPECT_EQ(drives[1].values[5], 205);
}

TEST(FleetReport, OneLinePerMachineByIndexBaselineMarkedWithin132Columns) {
    std::vector<Machine> machines = {
        MachineOf("base.kvr", {{'d', 1000u}, {'w', 200u}}),
        MachineOf("slow.kvr", {{'d', 500u}}),
        MachineOf("x.kvr", {{'d', 4294967295u}, {'w', 4294967295u}, {'q', 4294967295u}, {'c', 4294967295u},
                            {'n', 4294967295u}, {'f', 4294967295u}, {'m', 4294967295u}},
                  "A brand name that is far too long for its column", "and a model"),
    };
    LabelMachines(machines);
    const std::vector<SkippedFile> skipped = {{"bad.json", "has schema 2, this korvanti-cli reads schema 1"}};
    const std::string report = FleetReport(MakeFleet(machines, skipped, 0));
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(report.substr(start, end - start));
        EXPECT_LE(lines.back().size(), 132u) << lines.back();
    }
    ASSERT_GE(lines.size(), 8u);
    // The long label widens the label column from 26 to what is free of the
    // 132 columns: 34, since x's index needs 3 more columns than the usual 9.
    const std::string wider(8, ' ');
    const std::string index(3, ' ');
    EXPECT_EQ(lines[0], "  Machine" + wider +
                            "                     Dhrystone  Whetstone     Queens     Matrix     Crunch        FPU"
                            "     Memory" +
                            index + "    Index  Tests");
    EXPECT_EQ(lines[1], "  A brand name that is far too long  4294967295 4294967295 4294967295 4294967295 4294967295 "
                        "4294967295 4294967295 960383883.3      2");
    EXPECT_EQ(lines[2], "* base" + wider +
                            "                             1000        200        n/a        n/a        n/a        n/a"
                            "        n/a" +
                            index + "    100.0      2");
    EXPECT_EQ(lines[3], "  slow" + wider +
                            "                              500        n/a        n/a        n/a        n/a        n/a"
                            "        n/a" +
                            index + "     50.0      1");
    EXPECT_EQ(lines[0].size(), 132u);
    EXPECT_NE(report.find("  bad.json: has schema 2, this korvanti-cli reads schema 1\n"), std::string::npos);
}

// 132 columns hold every test of the catalogue, each headed by its short
// name: beside an ordinary index the label keeps its 26 columns; beside the
// widest index a set can have (4294967295 in every test against a baseline
// of 1) it gives way but keeps 20. A test added to the catalogue that breaks
// this fails here (the README's recipe for a new test).
TEST(FleetReport, EveryTestOfTheCatalogueFits132Columns) {
    const std::string label = "A label far longer than any column of the report could hold";
    const struct {
        unsigned base;
        unsigned top;
        size_t shown;  // the label's characters the report keeps at least
    } cases[] = {{1000u, 2000u, 26}, {1u, 4294967295u, 20}};
    for (const auto& c : cases) {
        std::vector<Cell> baseCells;
        std::vector<Cell> topCells;
        for (size_t i = 0; i < kTestCount; ++i) {
            baseCells.emplace_back(kTestCatalogue[i].code, c.base);
            topCells.emplace_back(kTestCatalogue[i].code, c.top);
        }
        std::vector<Machine> machines = {MachineOf("base.kvr", baseCells), MachineOf("top.kvr", topCells)};
        LabelMachines(machines);
        machines[1].label = label;
        machines[1].note = {"noisy"};
        const std::vector<SkippedFile> skipped;
        const std::string report = FleetReport(MakeFleet(machines, skipped, 0));
        const std::string header = report.substr(0, report.find('\n'));
        const std::string top = report.substr(header.size() + 1, report.find('\n', header.size() + 1) - header.size() - 1);
        EXPECT_LE(header.size(), 132u) << header;
        EXPECT_EQ(top.size(), header.size()) << top;
        EXPECT_EQ(top.substr(0, 2 + c.shown), " !" + label.substr(0, c.shown)) << top;
        EXPECT_NE(top.find(std::to_string(c.top) + " "), std::string::npos) << top;
        size_t at = 0;
        for (size_t i = 0; i < kTestCount; ++i) {
            const std::string name = kTestCatalogue[i].shortName;
            EXPECT_FALSE(name.empty()) << kTestCatalogue[i].label;
            EXPECT_LE(name.size(), 10u) << name;
            at = header.find(" " + name, at);
            EXPECT_NE(at, std::string::npos) << name << " in " << header;
        }
    }
}

size_t Characters(const std::string& text) {
    size_t count = 0;
    for (char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Labels are shown whole as far as the 132 columns leave room, cut at a
// character beyond that, and padded by characters, so the scores stay in
// line whatever the label's encoding; a byte that begins no UTF-8 character
// is one character, '?'.
TEST(FleetReport, LabelsWholeWithinTheFreeWidthPaddedByCharacters) {
    const std::string forty = "0123456789012345678901234567890123456789";
    const struct {
        std::string label;
        std::string shown;  // the label column's text before its padding
        size_t columns;     // the label column's width
    } cases[] = {
        {"Rack a-very-long-hostname-01", "Rack a-very-long-hostname-01", 28},
        {"Caf\xc3\xa9 \xe2\x84\xa2 Z\xc3\xbcrich", "Caf\xc3\xa9 \xe2\x84\xa2 Z\xc3\xbcrich", 26},
        {"\xf0\x9f\x98\x80 smile", "\xf0\x9f\x98\x80 smile", 26},
        {forty, forty.substr(0, 37), 37},
        {forty.substr(0, 36) + "\xc3\xa9\xc3\xa9", forty.substr(0, 36) + "\xc3\xa9", 37},
        {"bad \xff\xfe \xe2\x84 \xc0\xaf end", "bad ?? ?? ?? end", 26},
    };
    const std::string rest =
        "        500        n/a        n/a        n/a        n/a        n/a        n/a     50.0      1";
    for (const auto& c : cases) {
        std::vector<Machine> machines = {MachineOf("base.kvr", {{'d', 1000u}}), MachineOf("m.kvr", {{'d', 500u}})};
        LabelMachines(machines);
        machines[1].label = c.label;
        const std::vector<SkippedFile> skipped;
        const std::string report = FleetReport(MakeFleet(machines, skipped, 0));
        const size_t first = report.find('\n');
        const size_t second = report.find('\n', first + 1);
        const size_t third = report.find('\n', second + 1);
        ASSERT_NE(third, std::string::npos) << c.label;
        const std::string header = report.substr(0, first);
        const std::string row = report.substr(second + 1, third - second - 1);
        EXPECT_EQ(header.size(), 2 + c.columns + 93) << c.label;
        EXPECT_EQ(row, "  " + c.shown + std::string(c.columns - Characters(c.shown), ' ') + rest) << c.label;
        EXPECT_EQ(Characters(row), header.size()) << c.label;
        EXPECT_LE(header.size(), 132u);
    }
}

// The CSV is UTF-8 throughout: a label typed in UTF-8 stays as it is, one
// of a result file's code page 1252 bytes becomes the same characters in
// UTF-8, as on the page. A text cell a spreadsheet would take as a formula
// gets a leading '; numbers (a CPU usage of -1) stay as they are.
TEST(FleetCsv, TextsInUtf8FormulasDisarmedNumbersAsTheyAre) {
    const struct {
        std::string text;  // a label, a file's name and a skipped file's reason
        std::string cell;  // as the CSV holds it
    } cases[] = {
        {"Z\xc3\xbcrich \xe2\x84\xa2", "Z\xc3\xbcrich \xe2\x84\xa2"},
        {"Caf\xe9 Core\x99", "Caf\xc3\xa9 Core\xe2\x84\xa2"},
        {"=1+2", "'=1+2"},
        {"+cmd", "'+cmd"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"=HYPERLINK(\"a\",\"b\")", "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
        {"a=b-c", "a=b-c"},
        {" =x", " =x"},
    };
    for (const auto& c : cases) {
        std::vector<Machine> machines = {MachineOf("base.kvr", Join({{{'d', 1000u}}, Drive('C', 5)})),
                                         MachineOf(c.text, {{'d', 500u}})};
        std::snprintf(machines[0].cells[7].value, sizeof machines[0].cells[7].value, "%10d", -1);
        LabelMachines(machines);
        machines[1].label = c.text;
        const std::vector<SkippedFile> skipped = {{c.text, c.text}};
        const std::string csv = FleetCsv(MakeFleet(machines, skipped, 0));
        std::vector<uint32_t> points;
        EXPECT_TRUE(DecodeUtf8(csv, points)) << c.text;
        EXPECT_NE(csv.find("\r\nbase,base.kvr,1000," + std::string(kTestCount - 1, ',') +
                           "5,6,7,8,9,10,-1,100.00,1,,\r\n"),
                  std::string::npos)
            << csv;
        EXPECT_NE(csv.find("\r\n" + c.cell + "," + c.cell + ",500,"), std::string::npos) << c.text << "\n" << csv;
        EXPECT_NE(csv.find("\r\n," + c.cell + ",,"), std::string::npos) << c.text << "\n" << csv;
        EXPECT_EQ(csv.substr(csv.size() - c.cell.size() - 2), c.cell + "\r\n") << c.text;
    }
}

TEST(MachineFiles, KvrAsLoadReadsItJsonAndFoldersInNameOrderBadFilesSkipped) {
    testing::TestFolder folder("machines-");
    MachineDescription described{};
    StoreText(described.texts[kModel], "Kvr model");
    ResultCell cells[kCellCount];
    Fill(cells, {{'d', 1234u}, {'m', 600u}});
    testing::WriteWhole(folder.path() / "b.kvr", ResultFileBytes(cells, described));
    testing::WriteWhole(folder.path() / "a.JSON",
                        "{\"schema\": 1, \"thisComputer\": {\"cells\": [{\"code\": \"w\", \"value\": \"  77\"}],"
                        " \"description\": {\"brand\": \"J\\u00e9\"}}, \"run\": null}");
    testing::WriteWhole(folder.path() / "c.kvr", "");
    testing::WriteWhole(folder.path() / "notes.txt", "not a result");
    std::filesystem::create_directory(folder.path() / "d.kvr");
    std::vector<Machine> machines;
    std::vector<SkippedFile> skipped;
    AddMachines(folder.path().string(), machines, skipped);
    AddMachines(folder.PathOf("missing.kvr"), machines, skipped);
    ASSERT_EQ(machines.size(), 2u);
    uint32_t score = 0;
    EXPECT_TRUE(machines[0].Score('w', score));
    EXPECT_EQ(score, 77u);
    EXPECT_STREQ(machines[0].description.texts[kBrand], "J\xe9");
    EXPECT_TRUE(machines[1].Score('m', score));
    EXPECT_EQ(score, 600u);
    EXPECT_STREQ(machines[1].description.texts[kModel], "Kvr model");
    EXPECT_EQ(std::filesystem::path(machines[1].file).lexically_normal(),
              std::filesystem::path(folder.PathOf("b.kvr")).lexically_normal());
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(std::filesystem::path(skipped[0].file).filename(), "c.kvr");
    EXPECT_EQ(skipped[0].reason, "holds no scores");
    EXPECT_EQ(std::filesystem::path(skipped[1].file).filename(), "d.kvr");
    EXPECT_EQ(skipped[1].reason.rfind("cannot be opened", 0), 0u) << skipped[1].reason;
    EXPECT_EQ(skipped[2].reason.rfind("cannot be opened", 0), 0u) << skipped[2].reason;
}

// A machine's scores are the digits its file holds: a cell that is no score
// of 32 bits, or a JSON whose "score" says another number than its value, is
// refused with its file, not read as 0 or wrapped; in name order the first
// file that is read is the baseline, not a damaged one before it.
TEST(MachineFiles, ScoresThatAreNotTheirDigitsRefuseTheirFile) {
    testing::TestFolder folder("machines-");
    const MachineDescription described{};
    const auto kvr = [&](const char* name, const std::vector<Cell>& list) {
        ResultCell cells[kCellCount];
        Fill(cells, list);
        testing::WriteWhole(folder.path() / name, ResultFileBytes(cells, described));
    };
    const auto json = [&](const char* name, const char* cells) {
        testing::WriteWhole(folder.path() / name, std::string("{\"schema\": 1, \"thisComputer\": {\"cells\": [") +
                                                      cells + "], \"description\": {}}, \"run\": null}");
    };
    json("a.json", R"({"code": "d", "value": "   abc"})");
    json("b.json", R"({"code": "d", "value": "  500", "score": 600})");
    kvr("c.kvr", {{'d', "9999999999"}});
    kvr("d.kvr", Join({{{'d', "      -500"}}}));
    kvr("e.kvr", Join({{{'d', 100u}}, Drive('C', 10), {{'m', "    12    "}}}));
    kvr("f.kvr", Join({{{'d', 4294967295u}}, Drive('D', 7)}));
    json("g.json", R"({"code": "d", "value": "  200", "score": 200}, {"code": "C", "value": "1", "score": 1},
                      {"code": " ", "value": "2"}, {"code": " ", "value": "3"}, {"code": " ", "value": "4"},
                      {"code": " ", "value": "5"}, {"code": " ", "value": "6"},
                      {"code": " ", "value": "-3", "score": -3})");
    ResultCell cells[kCellCount];
    Fill(cells, Join({{{'d', 1u}}, Drive('E', 1)}));
    std::strcpy(cells[4].value, "4294967296");
    testing::WriteWhole(folder.path() / "h.kvr", ResultFileBytes(cells, described));
    std::vector<Machine> machines;
    std::vector<SkippedFile> skipped;
    AddMachines(folder.path().string(), machines, skipped);
    ASSERT_EQ(machines.size(), 3u);
    EXPECT_EQ(std::filesystem::path(machines[0].file).filename(), "e.kvr");
    uint32_t score = 0;
    EXPECT_TRUE(machines[0].Score('m', score));
    EXPECT_EQ(score, 12u);
    EXPECT_TRUE(machines[1].Score('d', score));
    EXPECT_EQ(score, 4294967295u);
    EXPECT_EQ(DrivesOf(machines[2])[0].values[6], -3);
    const struct {
        const char* file;
        const char* reason;
    } expected[] = {
        {"a.json", "its Dhrystone 2.1 Performance \"   abc\" is not a whole number from 0 to 4294967295"},
        {"b.json", "its Dhrystone 2.1 Performance has the score 600 but the value \"  500\""},
        {"c.kvr", "its Dhrystone 2.1 Performance \"9999999999\" is not a whole number from 0 to 4294967295"},
        {"d.kvr", "its Dhrystone 2.1 Performance \"      -500\" is not a whole number from 0 to 4294967295"},
        {"h.kvr", "its E: Write max \"4294967296\" is not a whole number from 0 to 4294967295"},
    };
    ASSERT_EQ(skipped.size(), std::size(expected));
    for (size_t i = 0; i < skipped.size(); ++i) {
        EXPECT_EQ(std::filesystem::path(skipped[i].file).filename(), expected[i].file);
        EXPECT_EQ(skipped[i].reason, expected[i].reason);
    }
    // A machine of the table itself (--load, --compare) is not refused as a
    // file: a cell that holds no score counts as no score of that test.
    const Machine loaded = MachineOf("loaded.kvr", {{'d', "9999999999"}, {'w', 10u}});
    EXPECT_FALSE(loaded.Score('d', score));
    EXPECT_EQ(IndexOf(loaded, loaded).tests, 1);
}

// A folder with no result file in it is input too: it is named, not passed
// over in silence.
TEST(MachineFiles, AFolderWithoutResultFilesIsSkippedByName) {
    testing::TestFolder folder("machines-");
    std::filesystem::create_directory(folder.path() / "empty");
    std::filesystem::create_directory(folder.path() / "notes");
    testing::WriteWhole(folder.path() / "notes" / "readme.txt", "not a result");
    for (const char* name : {"empty", "notes"}) {
        std::vector<Machine> machines;
        std::vector<SkippedFile> skipped;
        AddMachines(folder.PathOf(name), machines, skipped);
        EXPECT_TRUE(machines.empty());
        ASSERT_EQ(skipped.size(), 1u) << name;
        EXPECT_EQ(skipped[0].file, folder.PathOf(name));
        EXPECT_EQ(skipped[0].reason, "is a folder without result files (.kvr or .json)");
    }
}

// The bytes of a text, then a failing read after `failAt` of them.
class FailingSource : public ByteSource {
public:
    FailingSource(std::string text, size_t failAt) : text_(std::move(text)), failAt_(failAt) {}
    int Next() override {
        if (next_ == failAt_) {
            return kError;
        }
        return next_ < text_.size() ? static_cast<unsigned char>(text_[next_++]) : kEnd;
    }

private:
    std::string text_;
    size_t failAt_;
    size_t next_ = 0;
};

TEST(MachineFiles, JsonWhoseReadFailsPartWayOrRunsPastTheLimitIsRefusedWithAReason) {
    const std::string json =
        "{\"schema\": 1, \"thisComputer\": {\"cells\": [{\"code\": \"w\", \"value\": \"  77\"}],"
        " \"description\": {}}, \"run\": null}";
    const struct {
        std::string text;
        size_t failAt;
        const char* reason;  // nullptr: read
    } cases[] = {
        {json, std::string::npos, nullptr},
        {json, 0, "could not be read"},
        {json, json.size() / 2, "could not be read"},
        {json, json.size(), "could not be read"},
        // A document padded past the limit is not read to its end.
        {json + std::string(kMaxResultFileBytes, ' '), std::string::npos, "could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failAt);
        FailingSource source(c.text, c.failAt);
        Machine machine;
        std::string reason;
        const bool read = ReadMachineJsonFrom(source, machine, reason);
        EXPECT_EQ(read, c.reason == nullptr);
        EXPECT_EQ(reason, c.reason == nullptr ? "" : c.reason);
    }
}

#if defined(__linux__)
// Files whose reads fail, whose size lies or that never end: each is skipped
// with its reason, and the machines of the other files still count.
TEST(MachineFiles, FilesThatCannotBeReadAreSkippedTheOthersStillCount) {
    testing::TestFolder folder("machines-");
    ResultCell cells[kCellCount];
    Fill(cells, {{'d', 1234u}});
    const MachineDescription described{};
    namespace fs = std::filesystem;
    fs::create_symlink("/proc/self/mem", folder.path() / "a.json");  // every read fails (EIO)
    testing::WriteWhole(folder.path() / "b.kvr", ResultFileBytes(cells, described));
    fs::create_symlink("/proc/self/pagemap", folder.path() / "c.json");  // claims 0 bytes, gives gigabytes
    {
        std::ofstream(folder.path() / "d.json") << "{\"schema\": 1}";
        fs::resize_file(folder.path() / "d.json", 1ull << 30);  // 1 GB, sparse
    }
    testing::WriteWhole(folder.path() / "e.json",
                        "{\"schema\": 1, \"thisComputer\": {\"cells\": [{\"code\": \"w\", \"value\": \"  77\"}],"
                        " \"description\": {}}, \"run\": null}");
    std::vector<Machine> machines;
    std::vector<SkippedFile> skipped;
    AddMachines(folder.path().string(), machines, skipped);
    AddMachines(folder.PathOf("a.json"), machines, skipped);
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(fs::path(machines[0].file).filename(), "b.kvr");
    EXPECT_EQ(fs::path(machines[1].file).filename(), "e.json");
    const struct {
        const char* file;
        const char* reason;  // how the reason starts
    } expected[] = {
        {"a.json", "cannot be opened: a kernel file (/proc)"},
        {"c.json", "cannot be opened: a kernel file (/proc)"},
        {"d.json", "cannot be opened: longer than"},
        {"a.json", "cannot be opened: a kernel file (/proc)"},
    };
    ASSERT_EQ(skipped.size(), std::size(expected));
    for (size_t i = 0; i < skipped.size(); ++i) {
        EXPECT_EQ(fs::path(skipped[i].file).filename(), expected[i].file);
        EXPECT_EQ(skipped[i].reason.rfind(expected[i].reason, 0), 0u) << skipped[i].reason;
    }
}
#endif

}  // namespace
}  // namespace korvanti
