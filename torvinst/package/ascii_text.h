// Names as the installer compares them: letters without regard to case, in
// ASCII only (switches, registry value names, paths, device names), so that
// no code page or locale changes what matches.
#pragma once
#include <string_view>

namespace torvinst {

// 'a'..'z' become 'A'..'Z'; every other byte stays.
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The same text, letters compared without regard to case.
bool sameText(std::string_view a, std::string_view b);

// `text` begins with `prefix`, letters compared without regard to case.
bool startsWithText(std::string_view text, std::string_view prefix);

}  // namespace torvinst
