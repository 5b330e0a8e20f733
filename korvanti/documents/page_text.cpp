/*
 * Converts the bytes of stored texts for display and counts them into grouped digits. DecodeUtf8
 * is the strict validity test the other functions build on: TextAsUtf8 keeps valid UTF-8 unchanged
 * and otherwise re-encodes each byte through Cp1252Character and AppendUtf8, while Utf8Html
 * escapes only text that decodes and holds a non-ASCII character. The only shared state is the
 * constant table of code page 1252's upper controls. GroupedDigits stands apart and works on plain
 * digit text.
 */
#include "page_text.h"

#include <cinttypes>
#include <cstdio>

namespace korvanti {

namespace {

// The characters of code page 1252's bytes 128..159; 0: none (U+FFFD).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes at most three bytes, so it covers code points up to U+FFFF, which holds every value
// Cp1252Character returns; for example, 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

uint32_t Cp1252Character(unsigned char byte) {
    // Only 128..159 differ from Latin-1, so the table's index is byte - 0x80; for example, 0x80
    // reads entry 0.
    if (byte < 0x80 || byte >= 0xA0) {
        return byte;
    }
    const uint16_t mapped = kCp1252High[byte - 0x80];
    return mapped != 0 ? mapped : 0xFFFDu;
}

std::string TextAsUtf8(const std::string& bytes) {
    std::vector<uint32_t> points;
    // The decoded points are thrown away; the call only decides the path. Pure ASCII is valid
    // UTF-8 and comes back as it is.
    if (DecodeUtf8(bytes, points)) {
        return bytes;
    }
    std::string out;
    for (const char c : bytes) {
        AppendUtf8(out, Cp1252Character(static_cast<unsigned char>(c)));
    }
    return out;
}

bool DecodeUtf8(const std::string& bytes, std::vector<uint32_t>& points) {
    // Appends to `points` without clearing it, and a failure can leave the points decoded before
    // it there.
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        uint32_t point = lead;
        uint32_t least = 0;
        if (lead < 0x80) {
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, point = lead & 0x1Fu, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, point = lead & 0x0Fu, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, point = lead & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        // The `extra` continuation bytes at i+1..i+extra must all lie inside the string.
        if (i + extra >= bytes.size() && extra > 0) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3Fu);
        }
        // Rejects overlong forms (C0 80 gives 0, below `least` 0x80), values past U+10FFFF that a
        // lead byte of F5..F7 can produce, and UTF-16 surrogates.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        points.push_back(point);
        i += 1 + static_cast<size_t>(extra);
    }
    return true;
}

bool Utf8Html(const std::string& bytes, std::string& html) {
    std::vector<uint32_t> points;
    // Equal sizes mean that every character took one byte, so the text is ASCII and gets no HTML
    // from here.
    if (!DecodeUtf8(bytes, points) || points.size() == bytes.size()) {
        return false;
    }
    std::string out;
    for (uint32_t point : points) {
        char code[16];
        uint32_t shown = point;
        switch (point) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\'': out += "&#39;"; continue;
            default: break;
        }
        if (point < 0x20) {
            // 0x0A becomes 0x240A, its control picture.
            shown = 0x2400 + point;
        } else if (point == 0x7F) {
            shown = 0x2421;
        } else if (point >= 0x80 && point < 0xA0) {
            shown = 0xFFFD;
        } else if (point < 0x80) {
            out += static_cast<char>(point);
            continue;
        }
        // The longest reference, "&#x10FFFF;", takes 10 characters plus the NUL, within the
        // 16-byte buffer.
        std::snprintf(code, sizeof code, "&#x%" PRIX32 ";", shown);
        out += code;
    }
    // Assigned only here, so a false return leaves the caller's string as it was.
    html = out;
    return true;
}

std::string GroupedDigits(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    // Trims spaces only; tabs and other blanks stay part of the text and make it non-numeric.
    std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const size_t start = trimmed[0] == '-' ? 1 : 0;
    // A lone "-", or any character other than a digit after the optional sign, returns the trimmed
    // text ungrouped, so "+12" and "1.5" are not grouped.
    if (start == trimmed.size() || trimmed.find_first_not_of("0123456789", start) != std::string::npos) {
        return trimmed;
    }
    // Commas go in from the right, every three digits, while more than three digits stay to the
    // left. For "27150300" (size 8) one goes in at 5, then one at 2, giving "27,150,300"; for
    // "-1234" start is 1, so one goes in at 2 and gives "-1,234".
    for (size_t at = trimmed.size(); at > start + 3;) {
        at -= 3;
        trimmed.insert(at, ",");
    }
    return trimmed;
}

}  // namespace korvanti
