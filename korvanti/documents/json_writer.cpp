/*
 * Writes JSON text into text_. AppendJsonString quotes and escapes raw bytes, and each value
 * method calls Separate first, which puts in the comma and, in line layout, the newline and
 * indent. Begin pushes an Open record per container and End pops it, so calls must nest. Key sets
 * afterKey_, so the value that follows stays on its line with no comma. A container opened inside
 * an inline one is inline too.
 */
#include "json_writer.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korvanti {

void AppendJsonString(std::string& out, const char* bytes, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void JsonWriter::NewLine() {
    text_ += '\n';
    // Indents two spaces for each container still open.
    text_.append(2 * open_.size(), ' ');
}

void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty()) {
        return;
    }
    Open& current = open_.back();
    // A comma goes before every element but the first; inline containers add a space after it.
    if (!current.empty) {
        text_ += ',';
        if (current.layout == kInline) {
            text_ += ' ';
        }
    }
    if (current.layout == kLines) {
        NewLine();
    }
    current.empty = false;
}

void JsonWriter::Begin(char bracket, Layout layout) {
    Separate();
    text_ += bracket;
    // Inside an inline container everything stays on its line.
    if (!open_.empty() && open_.back().layout == kInline) {
        layout = kInline;
    }
    open_.push_back({layout, true});
}

void JsonWriter::End(char bracket) {
    const Open closed = open_.back();
    open_.pop_back();
    // An empty line-layout container closes on its own line, as [] or {}.
    if (closed.layout == kLines && !closed.empty) {
        NewLine();
    }
    text_ += bracket;
}

void JsonWriter::Key(const char* name) {
    Separate();
    AppendJsonString(text_, name, std::strlen(name));
    text_ += ": ";
    afterKey_ = true;
}

void JsonWriter::String(const char* text) { String(text, std::strlen(text)); }

void JsonWriter::String(const char* bytes, size_t length) {
    Separate();
    AppendJsonString(text_, bytes, length);
}

void JsonWriter::Number(int64_t value) {
    Separate();
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    text_ += digits;
}

void JsonWriter::Number(uint64_t value) {
    Separate();
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRIu64, value);
    text_ += digits;
}

void JsonWriter::Number(double value, int decimals) {
    // Room for the largest double written out in full.
    char digits[400];
    // Decimals are clamped to 0 through 17; with %f a double near 1e308 prints over 300 digits,
    // which the 400-byte buffer holds.
    std::snprintf(digits, sizeof digits, "%.*f", decimals < 0 ? 0 : decimals > 17 ? 17 : decimals, value);
    Decimal(value, digits);
}

void JsonWriter::Number(double value) {
    char digits[32];
    // Fifteen significant digits, in %g's choice of plain or exponent form.
    std::snprintf(digits, sizeof digits, "%.15g", value);
    Decimal(value, digits);
}

void JsonWriter::Decimal(double value, char* digits) {
    // NaN and infinities have no JSON number form, so they are written as null.
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    // The decimal point is '.' whatever the locale says.
    for (char* c = digits; *c != '\0'; ++c) {
        if (*c == ',') {
            *c = '.';
        }
    }
    Separate();
    text_ += digits;
}

void JsonWriter::Bool(bool value) {
    Separate();
    text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    Separate();
    text_ += "null";
}

}  // namespace korvanti
