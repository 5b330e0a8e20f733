/*
 * Turns the value text of "Shell Icon BPP" into a level and a check-box state and decides what OK
 * writes. It also picks the dialog for the display, checks the platform version and computes where
 * the main window goes, all without a window. readIconBpp and writeIconBpp reach the setting only
 * through SettingRegistry. iconLevelOf feeds showsAllColors, which valueForOk compares with the
 * box, and leaveLevelDialog writes only what valueForOk returns.
 */
#include "icon_level.h"

#include <cstring>

#include "resource_ids.h"

namespace qulevel {

long readIconBpp(SettingRegistry& registry, TextBuffer& buffer) {
    uint32_t size = kTextBufferSize;
    long status = registry.queryIconBpp(buffer, size);
    // Without this check, a store that reports more bytes than the buffer holds would send the
    // memchr below past the buffer's end.
    if (status == 0 && size > kTextBufferSize) {
        status = kValueTooLong;  // a store that claims more than it was given
    }
    if (status == 0 && std::memchr(buffer, '\0', size) == nullptr) {
        // Stored without its NUL: there must be room to add one.
        if (size < kTextBufferSize) {
            // For example, "16" stored as its two bytes without a NUL gets its NUL at buffer[2].
            buffer[size] = '\0';
        } else {
            status = kValueTooLong;
        }
    }
    if (status != 0) {
        // An emptied buffer makes iconLevelOf give kDefaultLevel, so a failed read behaves like a
        // missing value.
        buffer[0] = '\0';
    }
    return status;
}

long writeIconBpp(SettingRegistry& registry, const char* text) {
    // The length counts the terminating NUL, so the string value is stored with it.
    return registry.setIconBpp(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

int32_t readDecimal(const char* text) {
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
        // Wraps modulo 2^32: "4294967297" gives 1.
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    // The negation is done unsigned, so wrapping is defined; "-5" gives 4294967291u, which
    // converts to -5.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Only an empty text means the default: "abc" gives 0, so the box is unticked.
int32_t iconLevelOf(const char* text) { return text[0] == '\0' ? kDefaultLevel : readDecimal(text); }

bool showsAllColors(int32_t iconLevel) { return iconLevel >= kAllColorsLevel; }

const char* valueForOk(int32_t iconLevel, bool boxTicked) {
    // Level 4 with the box ticked writes "16"; level 32 with the box ticked writes nothing.
    if (boxTicked == showsAllColors(iconLevel)) {
        return nullptr;
    }
    return boxTicked ? kAllColorsValue : kSixteenColorsValue;
}

LevelOutcome leaveLevelDialog(SettingRegistry& registry, int32_t iconLevel, bool boxTicked, LevelExit exit) {
    // Cancel never writes, whatever the box says.
    const char* value = exit == LevelExit::kOk ? valueForOk(iconLevel, boxTicked) : nullptr;
    if (value == nullptr) {
        return {};
    }
    const long status = writeIconBpp(registry, value);
    if (status != 0) {
        return {LevelResult::kWriteFailed, status};
    }
    return {LevelResult::kChanged, 0};
}

std::string writeFailedMessage(long error, const std::string& reason) {
    std::string message = std::string(kWriteFailedText) + "\n\n";
    if (reason.empty()) {
        return message + "Error " + std::to_string(error) + ".";
    }
    return message + reason;
}

// A depth of 8 gets PaletteNotice, and a depth of 16 gets LevelDialog.
int dialogForDepth(int displayDepth) { return displayDepth > 8 ? QL_IDD_LEVEL : QL_IDD_PALETTE_NOTICE; }

bool versionSupported(uint32_t versionWord) {
    const bool notNtLine = (versionWord & 0x80000000u) != 0;
    const uint32_t major = versionWord & 0xFFu;
    // A word with the top bit set and major version 3 is refused; without the top bit, any major
    // version passes.
    return !(notNtLine && major < 4);
}

WindowPlacement placeMainWindow(int dialogWidth, int dialogHeight, const ScreenMetrics& metrics) {
    const int width = dialogWidth;
    const int height = dialogHeight + metrics.captionHeight + metrics.dialogFrameHeight;
    // Division truncates toward zero; clearing the low three bits then rounds
    // down to a multiple of 8, negative positions included.
    const int x = ((metrics.screenWidth - width) / 2 + 4) & ~7;
    // Only x is rounded, not y: a screen 1024 wide and a window 300 wide give x = (362 + 4) & ~7 =
    // 360.
    const int y = (metrics.screenHeight - height) / 2;
    return {x, y, width, height};
}

}  // namespace qulevel
