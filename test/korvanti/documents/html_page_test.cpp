/*
 * Tests the HTML report: HtmlText turns raw bytes into escaped ASCII, GroupedDigits formats table
 * values, and HtmlPage builds a page from a Pair's result table and description store, with an
 * optional RepeatedMeasure. CopiesRun and the scripted scores feed MeasureRun, and the page's
 * copies section, whisker and notes depend on what it measured. The checks also cover how those
 * results relate to the score the table holds.
 */
#include "html_page.h"
#include "page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "description_store.h"
#include "repeated_measure.h"
#include "result_table.h"

namespace korvanti {
namespace {

// Valid UTF-8 is shown as its characters; any other byte is read as code page 1252. So
// "\xED\xA0\x80" is a surrogate, each byte falls back, and \x80 becomes U+20AC. "\xC2\x85" does
// decode, but to the C1 control U+0085, which shows as U+FFFD. Controls map to U+2400 plus the
// byte, and 0x7F maps to U+2421.
TEST(HtmlText, EscapesMarkupAndShowsEveryByteAsACharacter) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"Tower 133", "Tower 133"},
        {"<script>a&b</script>", "&lt;script&gt;a&amp;b&lt;/script&gt;"},
        {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
        {"\xE9t\xE9", "&#xE9;t&#xE9;"},               // code page 1252 letters
        {"\x80 \x9F", "&#x20AC; &#x178;"},            // its characters at 128..159
        {"\x81", "&#xFFFD;"},                         // a byte it leaves unassigned
        {std::string("a\x01\x1F\x7F", 4), "a&#x2401;&#x241F;&#x2421;"},  // controls as pictures
        {std::string("\0", 1), "&#x2400;"},
        // Typed in a UTF-8 terminal: valid UTF-8 is shown as its characters.
        {"Caf\xC3\xA9 \xC2\xAE Core\xE2\x84\xA2 <b>", "Caf&#xE9; &#xAE; Core&#x2122; &lt;b&gt;"},
        {"\xF0\x9F\x98\x80\t", "&#x1F600;&#x2409;"},
        {"\xC2\x85", "&#xFFFD;"},                      // a C1 control
        {"\xC0\xAF", "&#xC0;&#xAF;"},                  // an overlong form is not UTF-8
        {"\xED\xA0\x80", "&#xED;&#xA0;&#x20AC;"},     // nor is a surrogate
        {"cut \xE2\x84", "cut &#xE2;&#x201E;"},        // nor a sequence cut short
    };
    // On failure the raw bytes are streamed, so the trace shows the input rather than its escaped
    // form.
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlText(c.bytes), c.text) << c.bytes;
    }
}

// The cell is reset first, so the last byte of value stays zero and the strncpy bound of size-1
// keeps it terminated even for a long value.
void SetCell(ResultCell& cell, char code, const char* value) {
    cell = ResultCell{};
    cell.code[0] = code;
    std::strncpy(cell.value, value, sizeof cell.value - 1);
}

// One Dhrystone row, 1234 here against 600 there, and a brand only for this machine. The other
// machine's empty description makes the page fall back to "Other computer".
struct Pair {
    ResultTable table{};
    DescriptionStore store{};
    Pair() {
        SetCell(table.thisComputer[0], 'd', "      1234");
        SetCell(table.otherComputer[0], 'd', "       600");
        std::strcpy(store.thisMachine.texts[kBrand], "Generic");
    }
    // Only writtenAt varies the footer; a null measure means no repeated measurement is shown.
    std::string Page(std::time_t writtenAt, const RepeatedMeasure* measure = nullptr) const {
        HtmlPageInput input;
        input.measure = measure;
        input.table = &table;
        input.store = &store;
        input.program = "korvanti-cli";
        input.version = "9.8.7";
        input.writtenAt = writtenAt;
        return HtmlPage(input);
    }
};

TEST(HtmlPage, TheDateIsTheClocksInUtcAndTheOnlyLineThatDependsOnIt) {
    const Pair pair;
    const std::string first = pair.Page(1765584000);  // 2025-12-13 00:00:00 UTC
    // One day plus 3723 s, which is 1 h 2 min 3 s, so the later footer reads the next day at
    // 01:02:03.
    const std::string later = pair.Page(1765584000 + 86400 + 3723);
    const std::string foot = "\nWritten by korvanti-cli 9.8.7 on 2025-12-13 at 00:00:00 UTC\n";
    ASSERT_NE(first.find(foot), std::string::npos);
    ASSERT_NE(later.find("\nWritten by korvanti-cli 9.8.7 on 2025-12-14 at 01:02:03 UTC\n"), std::string::npos);
    // The text before the footer and the text after it must match. The suffix is cut from each
    // page's own end, so the two footers need not be the same length.
    const size_t at = first.find(foot);
    EXPECT_EQ(first.substr(0, at), later.substr(0, at));
    EXPECT_EQ(first.substr(at + foot.size()), later.substr(later.size() - (first.size() - at - foot.size())));
}

TEST(HtmlPage, BarsShareTheRowsScaleAndNamesFallBackWhereTheDescriptionIsEmpty) {
    const Pair pair;
    const std::string page = pair.Page(0);
    EXPECT_NE(page.find("<title>Generic compared with Other computer</title>"), std::string::npos);
    // 1234 fills the row; 600 is 486 thousandths of it.
    EXPECT_NE(page.find("<rect class=\"this\" y=\"1\" width=\"1000\" height=\"10\"/>"), std::string::npos);
    // The bar widths scale to the larger score: 600 / 1234 = 0.4862, which gives 486 of 1000.
    EXPECT_NE(page.find("<rect class=\"other\" y=\"1\" width=\"486\" height=\"10\"/>"), std::string::npos);
    // 1234 / 600 = 2.0566 appears as 205%, so the percentage is truncated, not rounded.
    EXPECT_NE(page.find("<td class=\"rel\" rowspan=\"2\"><span class=\"ahead\">205%</span></td>"), std::string::npos);
    // Every byte must lie in 1..127: anything outside ASCII has to reach the page as a character
    // reference.
    for (const char c : page) {
        EXPECT_GT(static_cast<unsigned char>(c), 0) << "a NUL in the page";
        ASSERT_LT(static_cast<unsigned char>(c), 128) << "the page is not ASCII";
    }
}

// Leading spaces are dropped and digits are grouped only when the rest is a whole number. "  12ab"
// and "1 2" keep their text, and all-space input gives an empty string.
TEST(GroupedDigits, WholeNumbersInGroupsOfThreeOtherTextAsItIs) {
    const struct {
        const char* text;
        const char* grouped;
    } cases[] = {{"         0", "0"}, {"       999", "999"}, {"      1000", "1,000"}, {"  27150300", "27,150,300"},
                 {"4294967295", "4,294,967,295"}, {"        -5", "-5"}, {"     -1234", "-1,234"},
                 {"-", "-"}, {"  12ab", "12ab"}, {"   ", ""}, {"1 2", "1 2"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GroupedDigits(c.text), c.grouped) << c.text;
    }
}

// A run of Dhrystone (1234) and Memory (600, not in the table) with `count`
// copies at once: Dhrystone's copies score `together`, Memory's fail.
class ScriptedCopies : public CopiesMeasure {
public:
    explicit ScriptedCopies(uint64_t together) : together_(together) {}
    // Every row gets the same combined score, but only the 'd' row reports success, so Memory's
    // copies count as failed.
    bool MeasureCopies(const TestRow& row, int32_t, int, uint64_t& score) override {
        score = together_;
        return row.code == 'd';
    }
    std::string Error() const override { return "a copy ended unexpectedly"; }

private:
    uint64_t together_;
};
uint32_t Scores1234(int32_t) { return 1234; }
uint32_t Scores600(int32_t) { return 600; }
// The copies object scripts the combined score; settings.copies sets how many ran at once.
RepeatedMeasure CopiesRun(int count, uint64_t together = 2390) {
    static const TestRow dhrystone{nullptr,           MenuItem{0},        CellCode{'d'},   ReportLabel{""},
                                   ReportUnit{""}, ShortName{""},    CliOptionName{""}, HelpName{""},    Scores1234,
                                   LoopCount{1},      WorkPerLoop{1}};
    static const TestRow memory{nullptr,        MenuItem{0},       CellCode{'m'}, ReportLabel{""},
                                ReportUnit{""}, ShortName{""}, CliOptionName{""}, HelpName{""},  Scores600,
                                LoopCount{1},   WorkPerLoop{1}};
    RepeatedMeasure measure;
    MeasureSettings settings;
    settings.copies = count;
    ScriptedCopies copies(together);
    measure.MeasureRun(settings, {{&dhrystone, 1}, {&memory, 1}}, nullptr, &copies);
    return measure;
}

TEST(HtmlPage, CopiesGetASectionOnlyWhenSeveralRanAtOnceForTheScoresTheTableHolds) {
    Pair pair;
    // The scaling is 2390 / 1234 = 1.937, shown rounded as 1.94.
    const RepeatedMeasure two = CopiesRun(2);
    const std::string page = pair.Page(0, &two);
    EXPECT_NE(page.find("<h2>2 copies at once</h2>"), std::string::npos);
    EXPECT_NE(page.find("<tr><th>Dhrystone 2.1 Performance</th><td class=\"num\">1,234</td><td class=\"num\">2,390</td>"
                        "<td class=\"unit\">MIPS</td><td class=\"rel\">1.94</td></tr>"),
              std::string::npos)
        << page;
    // Memory's score is not the table's: the page tells nothing of its copies.
    EXPECT_EQ(page.find("Memory"), std::string::npos) << page;
    // With 0 or 1 copies the page must equal the page with no measure at all.
    for (const int copies : {0, 1}) {
        const RepeatedMeasure single = CopiesRun(copies);
        EXPECT_EQ(pair.Page(0, &single), pair.Page(0)) << copies;
    }
    EXPECT_EQ(page.find("copies can give"), std::string::npos);
    // A scaling past the copies (2.11 of 2) is marked, and the mark told.
    const RepeatedMeasure above = CopiesRun(2, 2600);
    const std::string marked = pair.Page(0, &above);
    EXPECT_NE(marked.find("<td class=\"rel\">2.11 !</td>"), std::string::npos) << marked;
    EXPECT_NE(marked.find("<p class=\"note\">! a scaling above 2: more than 2 copies can give;"), std::string::npos);
    // Once the table holds another score (a loaded file), no section at all.
    SetCell(pair.table.thisComputer[0], 'd', "      1000");
    EXPECT_EQ(pair.Page(0, &two).find("copies at once"), std::string::npos);
}

// Ten measurements whose median is the table's 1234: the whisker spans the
// second lowest and the second highest (1100 and 1400), the median's 95 %
// interval, not the lowest and the highest; the row's scale reaches to 1400.
uint32_t ScoresAroundTheMedian(int32_t) {
    // The static index keeps counting across calls, so each call returns the next score in the
    // cycle and the run after ten calls starts at the first score again.
    static const uint32_t scores[] = {1234, 1000, 1300, 1100, 2000, 1200, 1234, 1400, 1230, 1240};
    static size_t next = 0;
    return scores[next++ % 10];
}

TEST(HtmlPage, TheWhiskerIsTheMediansInterval) {
    static const TestRow dhrystone{nullptr,        MenuItem{0},   CellCode{'d'},      ReportLabel{""},
                                   ReportUnit{""}, ShortName{""}, CliOptionName{""}, HelpName{""},
                                   ScoresAroundTheMedian, LoopCount{1}, WorkPerLoop{1}};
    const Pair pair;
    // The order matters: after the ten calls the index is back at the start, so the five-measure
    // run gets the first five scores.
    for (const int count : {10, 5}) {
        RepeatedMeasure measure;
        MeasureSettings settings;
        settings.repeat = count;
        measure.MeasureRun(settings, {{&dhrystone, 1}}, nullptr);
        if (count == 10) {
            ASSERT_EQ(measure.measurements()[0].Median(), 1234u);
            const std::string page = pair.Page(0, &measure);
            // Sorted, the ten scores run from 1000 up to 2000, with 1100 second and 1400 second
            // from the top. The scale reaches 1400, and 1100 / 1400 = 0.7857 gives x1 785.
            EXPECT_NE(page.find("x1=\"785\" x2=\"1000\" y1=\"6\""), std::string::npos) << page;
            EXPECT_NE(page.find("the median of 10 measurements; the whisker spans its 95% interval: two of the "
                                "measurements"),
                      std::string::npos)
                << page;
        } else {
            // The first five of the next ten: 1234, 1000, 1300, 1100, 2000 have
            // the median 1234 too; [min, max] and what it holds are told.
            ASSERT_EQ(measure.measurements()[0].Median(), 1234u);
            const std::string page = pair.Page(0, &measure);
            // With five scores the whisker runs from 1000 to 2000 and the scale reaches 2000, so
            // x1 is 500. The confidence is 1 - 2/2^5 = 93.75%; six measurements give 1 - 2/64 =
            // 96.9%, the first count at 95% or above.
            EXPECT_NE(page.find("x1=\"500\" x2=\"1000\" y1=\"6\""), std::string::npos) << page;
            EXPECT_NE(page.find("the whisker spans the lowest to the highest, which hold the median of what is "
                                "measured between them with 93.8% confidence (an interval of 95% needs 6 "
                                "measurements)."),
                      std::string::npos)
                << page;
        }
    }
}

TEST(HtmlPage, CopiesThatGaveNoScoreAreNotApplicable) {
    Pair pair;
    // The table now holds Memory's 600 as well, but its copies failed, so the copies score and the
    // ratio read n/a.
    SetCell(pair.table.thisComputer[1], 'm', "       600");
    const RepeatedMeasure two = CopiesRun(2);
    const std::string page = pair.Page(0, &two);
    EXPECT_NE(page.find("<td class=\"num\">600</td><td class=\"num\">n/a</td><td class=\"unit\">kB/sec</td>"
                        "<td class=\"rel\">n/a</td>"),
              std::string::npos)
        << page;
}

}  // namespace
}  // namespace korvanti
