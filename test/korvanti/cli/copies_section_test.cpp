// The copies' section of the report and their fields in the JSON: a test
// whose copies gave no score is "n/a" and null, never a measured 0; every
// failure stays with its test; a scaling above the number of copies is
// flagged; and nothing of copies is told once the table holds other scores
// than the ones measured (after --load).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "description_store.h"
#include "report_printing.h"
#include "results_json.h"

namespace korvanti {
namespace {

uint32_t Scores100(int32_t) { return 100; }
uint32_t Scores200(int32_t) { return 200; }
uint32_t Scores300(int32_t) { return 300; }

TestRow Row(char code, TestOperation run) {
    return {nullptr, MenuItem{0}, CellCode{code}, ReportLabel{""}, ReportUnit{""}, ShortName{""}, CliOptionName{""}, HelpName{""},
            run, LoopCount{1}, WorkPerLoop{1}};
}
const TestRow kDhrystone = Row('d', Scores100);
const TestRow kWhetstone = Row('w', Scores200);
const TestRow kMemory = Row('m', Scores300);

// Two copies: Dhrystone's scale by 1.9, Whetstone's by 2.5 (more than two
// copies can give), Memory's always fail.
class ScriptedCopies : public CopiesMeasure {
public:
    bool MeasureCopies(const TestRow& row, int32_t, int, uint64_t& score) override {
        error_.clear();
        if (row.code == 'm') {
            error_ = "a copy ended unexpectedly";
            return false;
        }
        score = row.code == 'd' ? 190 : 500;
        return true;
    }
    std::string Error() const override { return error_; }

private:
    std::string error_;
};

struct CopiesRun {
    RepeatedMeasure measure;
    ResultTable table{};

    CopiesRun() {
        MeasureSettings settings;
        settings.repeat = 2;
        settings.copies = 2;
        ScriptedCopies copies;
        measure.MeasureRun(settings, {{&kDhrystone, 1}, {&kWhetstone, 1}, {&kMemory, 1}}, nullptr, &copies);
        Store({100, 200, 300});
    }
    // This computer's scores in the table, as a run or a loaded file leaves them.
    void Store(const std::vector<uint32_t>& scores) {
        ClearCells(table.thisComputer);
        const char codes[] = {'d', 'w', 'm'};
        for (size_t i = 0; i < scores.size(); ++i) {
            table.thisComputer[i].code[0] = codes[i];
            std::snprintf(table.thisComputer[i].value, sizeof table.thisComputer[i].value, "%10u",
                          static_cast<unsigned>(scores[i]));
        }
    }
    std::string Section() const {
        std::ostringstream out;
        PrintCopiesSection(out, measure, table);
        return out.str();
    }
};

TEST(CopiesSection, NoScoreIsNotApplicableAndAScalingAboveTheCopiesIsFlagged) {
    const CopiesRun run;
    EXPECT_EQ(run.Section(),
              " \n"
              "2 copies at once:\n"
              "                               single     2 copies  scaling     interval\n"
              "Dhrystone 2.1 Performance         100          190     1.90     +-0.0 %*\n"
              "Whetstone Performance             200          500     2.50 !   +-0.0 %*\n"
              "Memory throughput                 300          n/a      n/a          n/a\n"
              "* [min, max] of 2 measurements: it holds the median with 50.0 %; 95 % needs 6 measurements\n"
              "! a scaling above 2: more than 2 copies can give; something besides sharing moved it\n"
              "Memory throughput: 2 of 2 measurements with copies failed: a copy ended unexpectedly\n");
    const TestMeasurement& memory = run.measure.measurements()[2];
    EXPECT_EQ(memory.copiesErrors.size(), 2u);
    EXPECT_TRUE(run.measure.measurements()[0].copiesErrors.empty());  // measured after a failure: no error
}

// The JSON with each line break and the indent after it taken out.
std::string Joined(const std::string& json) {
    std::string joined;
    for (size_t i = 0; i < json.size(); ++i) {
        if (json[i] == '\n') {
            while (i + 1 < json.size() && json[i + 1] == ' ') {
                ++i;
            }
        } else {
            joined += json[i];
        }
    }
    return joined;
}

TEST(CopiesSection, JsonListsEveryMeasurementAndNullWhereThereIsNoScore) {
    const CopiesRun run;
    const std::string json = Joined(ResultsJson(run.table, descriptionStore, run.measure));
    EXPECT_NE(json.find("\"code\": \"d\",\"name\": \"Dhrystone 2.1 Performance\",\"loops\": 1,\"factor\": 1,"
                        "\"median\": 100,\"min\": 100,\"max\": 100,\"spreadPercent\": 0.00,\"scores\": [100, 100],"
                        "\"interval\": {\"low\": 100, \"high\": 100, \"coverage\": 0.5000},"
                        "\"copies\": 2,\"copiesScores\": [190, 190],\"copiesMedian\": 190,"
                        "\"copiesInterval\": {\"low\": 190, \"high\": 190, \"coverage\": 0.5000},\"scaling\": 1.90,"
                        "\"scalingAboveCopies\": false}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"copiesMedian\": 500,\"copiesInterval\": {\"low\": 500, \"high\": 500, \"coverage\": 0.5000},"
                        "\"scaling\": 2.50,\"scalingAboveCopies\": true}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"copies\": 2,\"copiesScores\": [],\"copiesErrors\": [\"a copy ended unexpectedly\", "
                        "\"a copy ended unexpectedly\"],\"copiesMedian\": null,\"copiesInterval\": null,\"scaling\": null,"
                        "\"scalingAboveCopies\": false}"),
              std::string::npos)
        << json;
}

TEST(CopiesSection, NothingOfCopiesOnceTheTableHoldsOtherScores) {
    CopiesRun run;
    run.Store({5000, 6000, 7000});  // another machine's file loaded
    EXPECT_EQ(run.Section(), "");
    const std::string json = ResultsJson(run.table, descriptionStore, run.measure);
    EXPECT_EQ(json.find("copiesMedian"), std::string::npos) << json;
    EXPECT_EQ(json.find("scaling"), std::string::npos) << json;
    // Only the tests whose measured score is still shown keep their line.
    run.Store({100, 6000, 7000});
    const std::string section = run.Section();
    EXPECT_NE(section.find("Dhrystone"), std::string::npos) << section;
    EXPECT_EQ(section.find("Whetstone"), std::string::npos) << section;
}

}  // namespace
}  // namespace korvanti
