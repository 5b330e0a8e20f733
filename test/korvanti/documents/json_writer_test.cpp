// The JSON korvanti-cli writes, read back by a JSON parser of its own
// (nlohmann/json): every byte of a text comes back as the character of its
// number, numbers come back as the values written, and the layout is the
// one the README shows.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvanti {
namespace {

using nlohmann::json;

// The characters of a parsed string (UTF-8) as their numbers.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            points.push_back(lead);
            i += 1;
        } else {  // two bytes: every character here is below U+0800
            points.push_back(((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu));
            i += 2;
        }
    }
    return points;
}

TEST(JsonString, EveryByteReadsBackAsTheCharacterOfItsNumberInPlainAscii) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    bytes += bytes;  // a NUL inside the text too
    std::string text;
    AppendJsonString(text, bytes.data(), bytes.size());
    for (char c : text) {
        ASSERT_GE(c, 0x20) << text;  // printable ASCII: no byte above 127, no control character
        ASSERT_LT(c, 0x7F) << text;
    }
    const std::vector<uint32_t> read = CodePoints(json::parse(text).get<std::string>());
    ASSERT_EQ(read.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(read[i], static_cast<unsigned char>(bytes[i])) << i;
    }
}

TEST(JsonWriter, NumbersAndLiteralsReadBackAsWritten) {
    JsonWriter writer;
    writer.BeginObject();
    writer.Key("int32");
    writer.Number(int32_t{-5});
    writer.Key("uint32");
    writer.Number(uint32_t{4294967295u});
    writer.Key("int64");
    writer.Number(int64_t{-9007199254740993});
    writer.Key("literals");
    writer.BeginArray(JsonWriter::kInline);
    writer.Bool(true);
    writer.Bool(false);
    writer.Null();
    writer.EndArray();
    writer.Key("decimals");
    writer.BeginArray(JsonWriter::kInline);
    writer.Number(1.5, 2);
    writer.Number(2.0 / 3.0, 2);
    writer.Number(1e300, 1);  // written out in full, not cut off
    writer.EndArray();
    writer.Key("shortest");
    writer.BeginArray(JsonWriter::kInline);
    writer.Number(0.05);
    writer.Number(1.0);
    writer.Number(1e-05);
    writer.Number(123456789012345.0);
    writer.EndArray();
    // JSON holds no infinity or NaN: they are null.
    writer.Key("notFinite");
    writer.BeginArray(JsonWriter::kInline);
    writer.Number(std::numeric_limits<double>::quiet_NaN(), 2);
    writer.Number(std::numeric_limits<double>::infinity(), 2);
    writer.Number(-std::numeric_limits<double>::infinity());
    writer.EndArray();
    writer.EndObject();

    const json read = json::parse(writer.Text());
    EXPECT_EQ(read["int32"].get<int64_t>(), -5);
    EXPECT_EQ(read["uint32"].get<uint64_t>(), 4294967295u);
    EXPECT_EQ(read["int64"].get<int64_t>(), -9007199254740993);
    EXPECT_EQ(read["literals"], json::parse("[true, false, null]"));
    EXPECT_DOUBLE_EQ(read["decimals"][0].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(read["decimals"][1].get<double>(), 0.67);
    EXPECT_DOUBLE_EQ(read["decimals"][2].get<double>(), 1e300);
    EXPECT_EQ(read["shortest"], json::parse("[0.05, 1, 1e-05, 123456789012345]"));
    EXPECT_EQ(read["notFinite"], json::parse("[null, null, null]"));
}

TEST(JsonWriter, ContainersOnLinesAndInlineAsTheReadmeShowsThem) {
    JsonWriter writer;
    writer.BeginObject();
    writer.Key("tests");
    writer.BeginArray();
    writer.BeginObject(JsonWriter::kInline);
    writer.Key("code");
    writer.String("d");
    writer.Key("scores");
    writer.BeginArray();  // inside an inline object: inline too
    writer.Number(uint32_t{7});
    writer.Number(uint32_t{8});
    writer.EndArray();
    writer.EndObject();
    writer.EndArray();
    writer.Key("empty");
    writer.BeginObject();
    writer.EndObject();
    writer.Key("none");
    writer.BeginArray();
    writer.EndArray();
    writer.EndObject();
    EXPECT_EQ(writer.Text(),
              "{\n"
              "  \"tests\": [\n"
              "    {\"code\": \"d\", \"scores\": [7, 8]}\n"
              "  ],\n"
              "  \"empty\": {},\n"
              "  \"none\": []\n"
              "}\n");
    EXPECT_EQ(json::parse(writer.Text()),
              json::parse(R"({"tests": [{"code": "d", "scores": [7, 8]}], "empty": {}, "none": []})"));
}

}  // namespace
}  // namespace korvanti
