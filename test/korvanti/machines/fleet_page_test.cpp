#include "fleet_page.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvanti
