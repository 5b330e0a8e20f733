#include "html_page.h"
#include "page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "description_store.h"
#include "result_table.h"

namespace korvanti {
namespace {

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
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlText(c.bytes), c.text) << c.bytes;
    }
}

void SetCell(ResultCell& cell, char code, const char* value) {
    cell = ResultCell{};
    cell.code[0] = code;
    std::strncpy(cell.value, value, sizeof cell.value - 1);
}

struct Pair {
    ResultTable table{};
    DescriptionStore store{};
    Pair() {
        SetCell(table.thisComputer[0], 'd', "      1234");
        SetCell(table.otherComputer[0], 'd', "       600");
        std::strcpy(store.thisMachine.texts[kBrand], "Generic");
    }
    std::string Page(std::time_t writtenAt, int copies = 0, std::vector<CopiesLine> copiesScores = {}) const {
        HtmlPageInput input;
        input.copies = copies;
        input.copiesScores = copiesScores;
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
    const std::string later = pair.Page(1765584000 + 86400 + 3723);
    const std::string foot = "\nWritten by korvanti-cli 9.8.7 on 2025-12-13 at 00:00:00 UTC\n";
    ASSERT_NE(first.find(foot), std::string::npos);
    ASSERT_NE(later.find("\nWritten by korvanti-cli 9.8.7 on 2025-12-14 at 01:02:03 UTC\n"), std::string::npos);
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
    EXPECT_NE(page.find("<rect class=\"other\" y=\"1\" width=\"486\" height=\"10\"/>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"rel\" rowspan=\"2\"><span class=\"ahead\">205%</span></td>"), std::string::npos);
    for (const char c : page) {
        EXPECT_GT(static_cast<unsigned char>(c), 0) << "a NUL in the page";
        ASSERT_LT(static_cast<unsigned char>(c), 128) << "the page is not ASCII";
    }
}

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

TEST(HtmlPage, CopiesGetASectionOnlyWhenSeveralRanAtOnce) {
    const Pair pair;
    const std::vector<CopiesLine> scores = {{'d', 1234, 2390, "1.94"}, {'m', 600, 640, "1.07"}};
    const std::string page = pair.Page(0, 2, scores);
    EXPECT_NE(page.find("<h2>2 copies at once</h2>"), std::string::npos);
    EXPECT_NE(page.find("<tr><th>Dhrystone 2.1 Performance</th><td class=\"num\">1,234</td><td class=\"num\">2,390</td>"
                        "<td class=\"unit\">MIPS</td><td class=\"rel\">1.94</td></tr>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<td class=\"unit\">kB/sec</td><td class=\"rel\">1.07</td>"), std::string::npos);
    for (const int copies : {0, 1}) {
        EXPECT_EQ(pair.Page(0, copies, scores), pair.Page(0)) << copies;
    }
}

}  // namespace
}  // namespace korvanti
