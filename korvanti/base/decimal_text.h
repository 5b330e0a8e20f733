// Reading and writing the decimal texts in which scores are kept.
#pragma once
#include <cstdint>

namespace korvanti {

// Skips leading white space, takes an optional sign, then digits up to the
// first non-digit; no digits give 0. Accumulates in 32 bits and wraps.
int32_t ReadDecimal(const char* text);

// A score from its value text: ReadDecimal taken modulo 2^32, since scores
// are unsigned ("4294967295" is 4294967295, a hand-written "-1" is too).
uint32_t ReadScore(const char* text);

// Whether the digits ReadDecimal takes of `text` (after its blanks and
// sign) stay within 4294967295: beyond it a value is not wrapped into a
// score but refused.
bool ScoreDigitsFit(const char* text);

// A score as a result file holds it: decimal digits, with blanks (spaces or
// tabs) before or after them ("%10u" writes leading ones), of at most
// 4294967295, the largest value of the unsigned 32-bit type in which scores
// are kept, compared and taken into the index. False, and `score` untouched,
// for anything else: no digits, a sign, another character, or a number
// beyond that ("9999999999" fits the ten characters of a file's value but
// not a score).
bool ParseScore(const char* text, uint32_t& score);

// The same for a value that may be negative (a drive's CPU usage): an
// optional '-' before the digits, from -2147483648 to 2147483647.
bool ParseSignedScore(const char* text, int32_t& value);

// Writes `value` as an unsigned decimal right-aligned in ten columns ("%10u")
// into `out`, which holds at least 11 characters.
void FormatScore(char* out, uint32_t value);

// The same for a value that may be negative ("%10d"): the CPU usage.
void FormatSignedScore(char* out, int32_t value);

}  // namespace korvanti
