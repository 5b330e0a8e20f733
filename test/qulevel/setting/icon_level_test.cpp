// The setting's decisions as one table: what the stored value reads as, what
// the box shows, and what leaving the dialog writes; then the dialog choice,
// the version check and the window placement.
#include "icon_level.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "resource_ids.h"

namespace qulevel {
namespace {

// Status codes the fake answers with. The tests expect readIconBpp to pass them back unchanged,
// and expect a failed write's code in LevelOutcome::error.
constexpr long kFileNotFound = 2;
constexpr long kAccessDenied = 5;

// The registry in memory: the value's raw bytes (or none), errors to answer
// with, and every write as it arrived.
class MemoryRegistry : public SettingRegistry {
public:
    // When unset, the value is missing. When set, it holds the stored bytes exactly, so a case can
    // include or leave out the trailing NUL.
    std::optional<std::string> value;
    // A nonzero readError fails every query with that code before the value is looked at. This
    // stands for a key that cannot be opened.
    long readError = 0;
    long writeError = 0;
    std::vector<std::string> writes;  // the bytes handed over, NUL included

    // size comes in as the buffer's capacity and goes out as the count of bytes copied, with or
    // without a NUL. When the value does not fit, size stays unchanged and the buffer is filled
    // with 'X'. The 256-character cases then expect readIconBpp to leave the text empty rather
    // than keep those bytes.
    long queryIconBpp(char* buffer, uint32_t& size) override {
        if (readError != 0) return readError;
        if (!value) return kFileNotFound;
        if (value->size() > size) {
            std::memset(buffer, 'X', size);  // the platform may leave part of the value behind
            return kValueTooLong;
        }
        std::memcpy(buffer, value->data(), value->size());
        size = static_cast<uint32_t>(value->size());
        return 0;
    }
    // The write is recorded before writeError is checked. A failed write therefore still shows in
    // writes while value keeps its old state, and the failed-write test checks both.
    long setIconBpp(const char* text, uint32_t size) override {
        writes.emplace_back(text, size);
        if (writeError != 0) return writeError;
        value = std::string(text, size);
        return 0;
    }
};

// The text buffer with guard bytes on both sides.
struct GuardedBuffer {
    char before[16];
    TextBuffer text;
    char after[16];
    // '#' fills the guards and the buffer between them. A byte written past either end of the text
    // breaks guardsIntact, and the EXPECT_STREQ check relies on readIconBpp terminating the text
    // itself.
    GuardedBuffer() {
        std::memset(this, '#', sizeof *this);
    }
    bool guardsIntact() const {
        for (size_t i = 0; i < sizeof before; ++i) {
            if (before[i] != '#' || after[i] != '#') return false;
        }
        return true;
    }
};

// The explicit length keeps embedded and trailing NULs: S("16", 3) is '1', '6', '\0', while
// S("16", 2) has no NUL.
std::string S(const char* bytes, size_t size) { return std::string(bytes, size); }

struct ReadCase {
    const char* name;
    std::optional<std::string> stored;  // raw bytes of the value; none: missing
    long readError;                     // the key cannot be opened
    long status;                        // what readIconBpp returns
    const char* text;                   // what the buffer then holds
    int32_t level;
    bool ticked;
};

TEST(ReadingTheValue, TextLevelAndBoxForEveryKindOfStoredValue) {
    // "16" plus 253 characters is 255 characters, the longest value the cases expect to read, with
    // or without its NUL. At 256 characters the read gives kValueTooLong, an empty text and level
    // 4.
    const std::string sixteenThen253 = "16" + std::string(253, 'x');
    // 4294967312 is 2^32 + 16, so a parse that wraps in 32 bits reads it as 16. In this table the
    // box is ticked only at levels 16, 24 and 32. Every failed read leaves an empty text, whose
    // level is 4.
    const ReadCase kCases[] = {
        {"missing", std::nullopt, 0, kFileNotFound, "", 4, false},
        {"key unreadable", S("16", 3), kAccessDenied, kAccessDenied, "", 4, false},
        {"empty", S("", 1), 0, 0, "", 4, false},
        {"16", S("16", 3), 0, 0, "16", 16, true},
        {"24", S("24", 3), 0, 0, "24", 24, true},
        {"32", S("32", 3), 0, 0, "32", 32, true},
        {"8", S("8", 2), 0, 0, "8", 8, false},
        {"4", S("4", 2), 0, 0, "4", 4, false},
        {"15", S("15", 3), 0, 0, "15", 15, false},
        {"leading space", S(" 16", 4), 0, 0, " 16", 16, true},
        {"leading tab and sign", S("\t+16", 5), 0, 0, "\t+16", 16, true},
        {"negative", S("-16", 4), 0, 0, "-16", -16, false},
        {"not a number", S("abc", 4), 0, 0, "abc", 0, false},
        {"digits then text", S("16bit", 6), 0, 0, "16bit", 16, true},
        {"wraps in 32 bits", S("4294967312", 11), 0, 0, "4294967312", 16, true},
        {"stored without its NUL", S("16", 2), 0, 0, "16", 16, true},
        {"a number as four binary bytes", S("\x10\0\0\0", 4), 0, 0, "\x10", 0, false},
        {"255 characters and the NUL", (sixteenThen253 + '\0'), 0, 0, sixteenThen253.c_str(), 16, true},
        {"255 characters without the NUL", sixteenThen253, 0, 0, sixteenThen253.c_str(), 16, true},
        {"256 characters without the NUL", "16" + std::string(254, 'x'), 0, kValueTooLong, "", 4, false},
        {"256 characters and the NUL", "16" + std::string(254, 'x') + '\0', 0, kValueTooLong, "", 4, false},
        {"a thousand characters", "16" + std::string(998, 'x') + '\0', 0, kValueTooLong, "", 4, false},
    };
    // Each case gets a fresh registry and guarded buffer, so nothing carries over between cases.
    // Reading must never write, which is why writes has to stay empty.
    for (const ReadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MemoryRegistry registry;
        registry.value = c.stored;
        registry.readError = c.readError;
        GuardedBuffer buffer;
        const long status = readIconBpp(registry, buffer.text);
        EXPECT_EQ(status, c.status);
        EXPECT_STREQ(buffer.text, c.text);
        EXPECT_TRUE(buffer.guardsIntact());
        EXPECT_EQ(iconLevelOf(buffer.text), c.level);
        EXPECT_EQ(showsAllColors(iconLevelOf(buffer.text)), c.ticked);
        EXPECT_TRUE(registry.writes.empty());
    }
}

struct LeaveCase {
    std::optional<std::string> stored;
    bool ticked;   // the box when the dialog is left
    LevelExit exit;
    std::optional<std::string> written;  // the bytes written, NUL included
};

// The test expects exactly one write when the box differs from what the stored level shows: "16\0"
// when ticked, "4\0" when cleared. Stored "8" left ticked writes "16\0". Stored " 16" left clear
// writes "4\0". Cancel never writes.
TEST(LeavingTheDialog, OkWritesOnlyAChangeAndCancelNeverWrites) {
    const LevelExit kOk = LevelExit::kOk, kCancel = LevelExit::kCancel;
    const std::string k16 = S("16", 3), k4 = S("4", 2);
    const LeaveCase kCases[] = {
        // absent: box clear
        {std::nullopt, false, kOk, std::nullopt},
        {std::nullopt, true, kOk, k16},
        {std::nullopt, true, kCancel, std::nullopt},
        // 16, 24, 32: box ticked
        {k16, true, kOk, std::nullopt},
        {k16, false, kOk, k4},
        {k16, false, kCancel, std::nullopt},
        {S("24", 3), true, kOk, std::nullopt},
        {S("24", 3), false, kOk, k4},
        {S("32", 3), false, kOk, k4},
        // 8, empty, not a number, a leading space
        {S("8", 2), false, kOk, std::nullopt},
        {S("8", 2), true, kOk, k16},
        {S("8", 2), true, kCancel, std::nullopt},
        {S("", 1), true, kOk, k16},
        {S("abc", 4), false, kOk, std::nullopt},
        {S("abc", 4), true, kOk, k16},
        {S(" 16", 4), true, kOk, std::nullopt},
        {S(" 16", 4), false, kOk, k4},
        {S(" 16", 4), false, kCancel, std::nullopt},
        // too long to read: as absent
        {std::string(300, '1'), false, kOk, std::nullopt},
        {std::string(300, '1'), true, kOk, k16},
    };
    for (const LeaveCase& c : kCases) {
        // The label names the stored bytes, the box and the exit, so a failing row can be found
        // among cases that differ only in one of them.
        SCOPED_TRACE((c.stored ? "'" + *c.stored + "'" : std::string("absent")) + (c.ticked ? " ticked" : " clear") +
                     (c.exit == kOk ? " OK" : " Cancel"));
        MemoryRegistry registry;
        registry.value = c.stored;
        TextBuffer text;
        // The status is ignored because the starting level comes only from the buffer. A read that
        // fails leaves it empty, so 300 '1's act as an absent value: level 4 with the box clear.
        readIconBpp(registry, text);
        const LevelOutcome outcome = leaveLevelDialog(registry, iconLevelOf(text), c.ticked, c.exit);
        if (c.written) {
            ASSERT_EQ(registry.writes.size(), 1u);
            EXPECT_EQ(registry.writes[0], *c.written);
            EXPECT_EQ(outcome.result, LevelResult::kChanged);
        } else {
            EXPECT_TRUE(registry.writes.empty());
            EXPECT_EQ(outcome.result, LevelResult::kUnchanged);
        }
        EXPECT_EQ(outcome.error, 0);
    }
}

// Starting from level 4 with the box ticked forces a write of "16\0". That write fails, is
// recorded once, and leaves the value absent.
TEST(LeavingTheDialog, AFailedWriteIsReportedWithItsCode) {
    MemoryRegistry registry;
    registry.writeError = kAccessDenied;
    const LevelOutcome outcome = leaveLevelDialog(registry, 4, true, LevelExit::kOk);
    EXPECT_EQ(outcome.result, LevelResult::kWriteFailed);
    EXPECT_EQ(outcome.error, kAccessDenied);
    ASSERT_EQ(registry.writes.size(), 1u);
    EXPECT_FALSE(registry.value.has_value());

    // The message is a fixed line, a blank line, then the given text. An empty text becomes "Error
    // " followed by the code.
    EXPECT_EQ(writeFailedMessage(kAccessDenied, "Access is denied."),
              "The icon color setting could not be changed.\n\nAccess is denied.");
    EXPECT_EQ(writeFailedMessage(1234, ""), "The icon color setting could not be changed.\n\nError 1234.");
}

// The cases sit on both sides of the boundary: depth 8 still gets the palette notice and depth 9
// gets the level dialog.
TEST(DialogChoice, PaletteNoticeUpToEightBitsPerPixel) {
    const std::pair<int, int> kCases[] = {
        {1, QL_IDD_PALETTE_NOTICE}, {4, QL_IDD_PALETTE_NOTICE}, {8, QL_IDD_PALETTE_NOTICE},
        {9, QL_IDD_LEVEL},          {16, QL_IDD_LEVEL},         {24, QL_IDD_LEVEL},
        {32, QL_IDD_LEVEL},
    };
    for (const auto& [depth, dialog] : kCases) {
        EXPECT_EQ(dialogForDepth(depth), dialog) << depth;
    }
}

// In these words the major version is the low byte. Only the words with the top bit set and a
// major below 4 are expected to stop. For example, 0x80000A03 has major 3 and stops, while
// 0xC0000A04 has major 4 and passes.
TEST(VersionCheck, OnlyTheOlderNonNtSystemsStop) {
    const std::pair<uint32_t, bool> kCases[] = {
        {0x80000A03u, false},  // top bit set, major 3
        {0x80000002u, false},  // top bit set, major 2
        {0xC0000004u, true},   // top bit set, major 4
        {0xC0000A04u, true},   // top bit set, major 4, minor 10
        {0x04210333u, true},   // top bit clear, major 3
        {0x23F00206u, true},   // top bit clear, major 6
        {0x4A64000Au, true},   // top bit clear, major 10
    };
    for (const auto& [word, supported] : kCases) {
        EXPECT_EQ(versionSupported(word), supported) << std::hex << word;
    }
}

// The width is kept, and the height grows by the first two metrics: 72 + 19 + 3 = 94. The vertical
// centring uses the grown height, so (768 - 94) / 2 = 337. x rounds down even when negative, so
// -15 becomes -16, not -8.
TEST(MainWindowPlacement, CentredWithXRoundedDownToAMultipleOfEight) {
    struct Case {
        int dialogWidth, dialogHeight;
        ScreenMetrics metrics;
        WindowPlacement expected;
    };
    const Case kCases[] = {
        // (1024 - 309) / 2 + 4 = 361 -> 360; (768 - 94) / 2 = 337
        {309, 72, {19, 3, 1024, 768}, {360, 337, 309, 94}},
        // (800 - 306) / 2 + 4 = 251 -> 248; (600 - 191) / 2 = 204 (truncated)
        {306, 162, {26, 3, 800, 600}, {248, 204, 306, 191}},
        // (640 - 328) / 2 + 4 = 160 stays; (480 - 256) / 2 = 112
        {328, 232, {21, 3, 640, 480}, {160, 112, 328, 256}},
        // Wider and taller than the screen: (300 - 339) / 2 = -19 (toward
        // zero), + 4 = -15 -> -16; (51 - 94) / 2 = -21
        {339, 72, {19, 3, 300, 51}, {-16, -21, 339, 94}},
    };
    // Each field is compared on its own, labelled with the dialog width, which differs in every
    // case.
    for (const Case& c : kCases) {
        const WindowPlacement place = placeMainWindow(c.dialogWidth, c.dialogHeight, c.metrics);
        EXPECT_EQ(place.x, c.expected.x) << c.dialogWidth;
        EXPECT_EQ(place.y, c.expected.y) << c.dialogWidth;
        EXPECT_EQ(place.width, c.expected.width) << c.dialogWidth;
        EXPECT_EQ(place.height, c.expected.height) << c.dialogWidth;
    }
}

}  // namespace
}  // namespace qulevel
