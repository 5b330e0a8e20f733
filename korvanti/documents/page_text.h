// Text on the pages: descriptions typed in a UTF-8 terminal shown as the
// characters they encode, and numbers with their digits grouped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korvanti {

// The code points of `bytes` when they are valid UTF-8 (no overlong forms,
// no surrogates, nothing cut short); false otherwise.
bool DecodeUtf8(const std::string& bytes, std::vector<uint32_t>& points);

// The character of a byte in code page 1252, the code page of the texts of
// a result file: a byte below 128 or from 160 the character of its number,
// one of 128...159 the character there, U+FFFD for the five that have none.
uint32_t Cp1252Character(unsigned char byte);

// `bytes` as UTF-8: valid UTF-8 as they are (the description typed in a
// UTF-8 terminal), anything else byte by byte as code page 1252. The page's
// texts and the set's CSV are converted by this one function.
std::string TextAsUtf8(const std::string& bytes);

// `bytes` as HTML when they are valid UTF-8 holding a character above 127:
// the markup characters as references, control characters as their pictures
// (U+2400...), C1 controls as U+FFFD, every other character as a numeric
// reference. False (and `html` untouched) otherwise.
bool Utf8Html(const std::string& bytes, std::string& html);

// A number's text with its digits in groups of three ("  27150300" gives
// "27,150,300", "-1234" "-1,234"); text that is not a whole number is
// given back trimmed and otherwise as it is.
std::string GroupedDigits(const std::string& text);

}  // namespace korvanti
