// Writes JSON text: objects, arrays, strings, numbers, true, false and null,
// each value of a container on a line of its own and indented by two blanks
// per level, or all on one line for containers begun as inline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvanti {

// `length` bytes as a JSON string with its quotes, appended to `out`. Each
// byte stands for the character of the same number (0 to 255), as in the
// single-byte texts of result files: '"' and '\' are escaped, control
// characters, DEL and every byte above 127 are written as \u00XX, so the
// output is plain ASCII and a reader gets every byte back exactly.
void AppendJsonString(std::string& out, const char* bytes, size_t length);

class JsonWriter {
public:
    enum Layout { kLines, kInline };

    void BeginObject(Layout layout = kLines) { Begin('{', layout); }
    void EndObject() { End('}'); }
    void BeginArray(Layout layout = kLines) { Begin('[', layout); }
    void EndArray() { End(']'); }

    // The name of the next member of the object being written.
    void Key(const char* name);

    void String(const char* text);
    void String(const char* bytes, size_t length);
    void String(const std::string& text) { String(text.data(), text.size()); }
    void Number(int64_t value);
    void Number(uint64_t value);
    void Number(int32_t value) { Number(static_cast<int64_t>(value)); }
    void Number(uint32_t value) { Number(static_cast<uint64_t>(value)); }
    // Up to `decimals` digits after the point; a value that is not finite
    // (which JSON cannot hold) is written as null.
    void Number(double value, int decimals);
    // In 15 significant digits, as short as they allow ("0.05", "1e-05").
    void Number(double value);
    void Bool(bool value);
    void Null();

    // The text written so far, complete once every container has ended; it
    // ends with a line break.
    std::string Text() const { return text_ + "\n"; }

private:
    struct Open {
        Layout layout;
        bool empty;
    };
    void Begin(char bracket, Layout layout);
    void End(char bracket);
    // Starts a value: the separator and, for a key's value, nothing more.
    void Separate();
    void NewLine();
    // A number formatted as `digits`, or null when `value` is not finite.
    void Decimal(double value, char* digits);

    std::string text_;
    std::vector<Open> open_;
    bool afterKey_ = false;
};

}  // namespace korvanti
