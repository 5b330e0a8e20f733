// The icon colour-depth setting without a window: how the value text of
// "Shell Icon BPP" becomes the level and the check box, what OK writes, which
// dialog the display gets, and where the main window goes. The registry is
// reached through `SettingRegistry`, which the Win32 layer implements with
// the per-user registry and tests implement in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qulevel {

// Names the program and the setting are known by.
constexpr const char kProgramTitle[] = "Icon Color Level";  // window title, captions, key class
constexpr const char kWindowClass[] = "QuColorLevel";      // one instance per desktop
constexpr const char kMetricsKey[] = "Control Panel\\desktop\\WindowMetrics";  // under the current user
constexpr const char kIconBppValue[] = "Shell Icon BPP";
constexpr const char kNeedsNewerSystem[] = "This program requires Windows 95.";
constexpr const char kWriteFailedText[] = "The icon color setting could not be changed.";

// The two values OK writes, and the level from which the box is ticked.
constexpr const char kAllColorsValue[] = "16";
constexpr const char kSixteenColorsValue[] = "4";
constexpr int32_t kAllColorsLevel = 16;
// The level when the value is missing or empty.
constexpr int32_t kDefaultLevel = 4;

// The text buffer that receives the value (and later the restart message).
constexpr size_t kTextBufferSize = 256;
using TextBuffer = char[kTextBufferSize];

// The platform's code for "more data is available": what readIconBpp returns
// for a value that does not fit the text buffer.
constexpr long kValueTooLong = 234;

// The per-user registry, as far as the setting needs it. Both calls return 0
// on success, otherwise the platform's error code.
class SettingRegistry {
public:
    virtual ~SettingRegistry() = default;
    // Opens kMetricsKey for reading and reads kIconBppValue, whatever its type,
    // into `buffer`. `size` holds the buffer's capacity on entry and the bytes
    // stored on success. A value larger than the capacity is an error.
    virtual long queryIconBpp(char* buffer, uint32_t& size) = 0;
    // Opens kMetricsKey for writing, creating it (non-volatile, class text
    // kProgramTitle) when it is missing, and sets kIconBppValue to the `size`
    // bytes of `text` as a string.
    virtual long setIconBpp(const char* text, uint32_t size) = 0;
};

// Reads the value text into `buffer`, always NUL-terminated. On failure, and
// for a value of more than 255 characters, `buffer` holds an empty text and
// the error is returned (kValueTooLong for the long value).
long readIconBpp(SettingRegistry& registry, TextBuffer& buffer);

// Writes `text` as a string, its terminating NUL included.
long writeIconBpp(SettingRegistry& registry, const char* text);

// Leading white space, an optional sign, then digits up to the first
// non-digit; no digits give 0. Accumulates in 32 bits and wraps.
int32_t readDecimal(const char* text);

// The level a value text stands for: kDefaultLevel for an empty text,
// otherwise its decimal number.
int32_t iconLevelOf(const char* text);

// The check box shows all colours exactly from kAllColorsLevel up.
bool showsAllColors(int32_t iconLevel);

// The value OK writes for the level read and the box's state, or nullptr
// when the box still says what the setting says.
const char* valueForOk(int32_t iconLevel, bool boxTicked);

// How LevelDialog is left: OK (also Enter) or Cancel (also Escape).
enum class LevelExit { kOk, kCancel };

// What leaving the dialog did, and what the user is told.
enum class LevelResult {
    kUnchanged,   // nothing written, nothing shown
    kChanged,     // written: the restart message
    kWriteFailed  // the write failed: the failure message with its reason
};
struct LevelOutcome {
    LevelResult result = LevelResult::kUnchanged;
    long error = 0;  // the registry's code when the write failed
};

// Leaving LevelDialog: OK writes the value for the box's state when it
// differs from the level read; Cancel never writes.
LevelOutcome leaveLevelDialog(SettingRegistry& registry, int32_t iconLevel, bool boxTicked, LevelExit exit);

// The failure message: kWriteFailedText, a blank line, and the system's reason
// for `error` (or the code itself when the system has no text for it).
std::string writeFailedMessage(long error, const std::string& reason);

// The dialog for the display: LevelDialog above 8 bits per pixel,
// PaletteNotice at 8 or fewer.
int dialogForDepth(int displayDepth);

// The platform version word: programs stop on a system that sets the top bit
// (not the NT line) with a major version below 4.
bool versionSupported(uint32_t versionWord);

// Where the main window goes once its dialog opens: sized to the dialog plus
// one caption and one dialog frame in height, centred, with x rounded down
// to a multiple of 8.
struct WindowPlacement {
    int x;
    int y;
    int width;
    int height;
};
struct ScreenMetrics {
    int captionHeight;
    int dialogFrameHeight;
    int screenWidth;
    int screenHeight;
};
WindowPlacement placeMainWindow(int dialogWidth, int dialogHeight, const ScreenMetrics& metrics);

}  // namespace qulevel
