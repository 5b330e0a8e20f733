/*
 * Compares names byte by byte through asciiUpper, so only ASCII letters ignore case.
 */
#include "ascii_text.h"

namespace torvinst {

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

bool startsWithText(std::string_view text, std::string_view prefix) {
    // An empty prefix matches any text, even empty text.
    return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

}  // namespace torvinst
