/*
 * Tests the JSON output helpers. AppendJsonString is checked against every single byte value and
 * an embedded NUL. JsonWriter is driven through nested objects and arrays, both on their own lines
 * and inline, and through its number forms: signed and unsigned integers, doubles with and without
 * a digit count, non-finite values, and a very large double.
 */
#include "json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korvanti {
namespace {

// The expectations include the surrounding double quotes, so AppendJsonString writes them as well
// as the escaped bytes.
std::string Quoted(const std::string& bytes) {
    std::string out;
    AppendJsonString(out, bytes.data(), bytes.size());
    return out;
}

TEST(JsonString, EveryByteIsWrittenSoThatItReadsBackAsTheCharacterOfItsNumber) {
    for (int b = 0; b < 256; ++b) {
        const std::string text = Quoted(std::string(1, static_cast<char>(b)));
        char expected[16];
        switch (b) {
        case '"': std::snprintf(expected, sizeof expected, "\"\\\"\""); break;
        case '\\': std::snprintf(expected, sizeof expected, "\"\\\\\""); break;
        case '\n': std::snprintf(expected, sizeof expected, "\"\\n\""); break;
        case '\r': std::snprintf(expected, sizeof expected, "\"\\r\""); break;
        case '\t': std::snprintf(expected, sizeof expected, "\"\\t\""); break;
        default:
            if (b < 0x20 || b >= 0x7F) {
                std::snprintf(expected, sizeof expected, "\"\\u%04x\"", b);
            } else {
                std::snprintf(expected, sizeof expected, "\"%c\"", b);
            }
        }
        EXPECT_EQ(text, expected) << b;
    }
    // A NUL inside the bytes is a character like any other.
    EXPECT_EQ(Quoted(std::string("a\0b", 3)), "\"a\\u0000b\"");
}

TEST(JsonWriter, NestedContainersOnLinesAndInline) {
    JsonWriter json;
    json.BeginObject();
    json.Key("list");
    json.BeginArray();
    // An inline object stays on one line with ", " separators, but the array around it still puts
    // it on its own indented line.
    json.BeginObject(JsonWriter::kInline);
    json.Key("n");
    json.Number(int32_t{-5});
    json.Key("inner");
    json.BeginArray();  // inside an inline object: inline too
    json.Number(uint32_t{4294967295u});
    json.Bool(true);
    json.Null();
    json.EndArray();
    json.EndObject();
    json.EndArray();
    json.Key("empty");
    json.BeginObject();
    json.EndObject();
    json.Key("none");
    json.BeginArray();
    json.EndArray();
    json.Key("x");
    // A digit count gives fixed decimals: 1.5 with 2 is "1.50", while the form without a count
    // writes 1.0 as "1" and keeps 1e-05.
    json.Number(1.5, 2);
    json.Key("g");
    json.BeginArray(JsonWriter::kInline);
    json.Number(0.05);
    json.Number(1.0);
    json.Number(1e-05);
    json.Number(-std::numeric_limits<double>::infinity());
    json.EndArray();
    json.Key("nan");
    // NaN and both infinities have no JSON number, so null is expected.
    json.Number(std::numeric_limits<double>::quiet_NaN(), 2);
    json.Key("inf");
    json.Number(std::numeric_limits<double>::infinity(), 2);
    json.Key("big");
    json.Number(1e300, 1);
    json.EndObject();
    const std::string text = json.Text();
    EXPECT_EQ(text.substr(0, text.find("\"big\"")),
              "{\n"
              "  \"list\": [\n"
              "    {\"n\": -5, \"inner\": [4294967295, true, null]}\n"
              "  ],\n"
              "  \"empty\": {},\n"
              "  \"none\": [],\n"
              "  \"x\": 1.50,\n"
              "  \"g\": [0.05, 1, 1e-05, null],\n"
              "  \"nan\": null,\n"
              "  \"inf\": null,\n"
              "  ");
    // Written out in full (301 digits), not cut off.
    const size_t value = text.find("\"big\": ") + 7;
    // Fixed notation writes 1e300 with 301 integer digits, then one decimal from precision 1.
    EXPECT_EQ(text.find_first_not_of("0123456789", value) - value, 301u);
    EXPECT_EQ(text.substr(value + 301), ".0\n}\n");
}

}  // namespace
}  // namespace korvanti
