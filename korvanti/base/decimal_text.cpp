/*
 * Converts score texts to numbers and back. ReadDecimal and ReadScore are lenient: they stop at
 * the first non-digit and wrap in 32 bits. ParseScore and ParseSignedScore, through ParseDigits,
 * accept only a whole field of blanks and digits within range, and otherwise leave their output
 * untouched. ScoreDigitsFit tells beforehand whether ReadDecimal's digits would wrap.
 */
#include "decimal_text.h"

#include <cstdio>

namespace korvanti {

int32_t ReadDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Unsigned arithmetic, so overflow wraps instead of being undefined.
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (negative) {
        // Negation modulo 2^32: "-5" becomes 4294967291, which the cast below turns back into -5.
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

uint32_t ReadScore(const char* text) { return static_cast<uint32_t>(ReadDecimal(text)); }

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks, an optional '-' when `signedAllowed`, digits of at most `limit`
// (`limit` + 1 when negative), blanks: the magnitude and its sign.
bool ParseDigits(const char* text, bool signedAllowed, uint64_t limit, uint64_t& magnitude, bool& negative) {
    const char* p = text;
    while (IsBlank(*p)) {
        ++p;
    }
    negative = signedAllowed && *p == '-';
    if (negative) {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10u + static_cast<uint64_t>(*p - '0');
        // Checked after each digit, so the 64-bit value never passes ten times the limit plus
        // nine. The extra 1 when negative admits "-2147483648".
        if (value > limit + (negative ? 1u : 0u)) {
            return false;
        }
    }
    while (IsBlank(*p)) {
        ++p;
    }
    if (*p != '\0') {
        return false;
    }
    magnitude = value;
    return true;
}

}  // namespace

bool ScoreDigitsFit(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10u + static_cast<uint64_t>(*p - '0');
        // Checked digit by digit for the same reason, so the 64-bit accumulator cannot overflow on
        // long inputs.
        if (value > UINT32_MAX) {
            return false;
        }
    }
    return true;
}

bool ParseScore(const char* text, uint32_t& score) {
    uint64_t magnitude = 0;
    bool negative = false;
    if (!ParseDigits(text, false, UINT32_MAX, magnitude, negative)) {
        return false;
    }
    score = static_cast<uint32_t>(magnitude);
    return true;
}

bool ParseSignedScore(const char* text, int32_t& value) {
    uint64_t magnitude = 0;
    bool negative = false;
    if (!ParseDigits(text, true, INT32_MAX, magnitude, negative)) {
        return false;
    }
    // Negated in 64 bits before narrowing, so a magnitude of 2147483648 yields -2147483648 without
    // overflowing int32_t.
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

void FormatScore(char* out, uint32_t value) {
    std::snprintf(out, 11, "%10u", static_cast<unsigned>(value));
}

void FormatSignedScore(char* out, int32_t value) {
    // Twelve bytes, because "-2147483648" has eleven characters plus the NUL.
    std::snprintf(out, 12, "%10d", static_cast<int>(value));
}

}  // namespace korvanti
