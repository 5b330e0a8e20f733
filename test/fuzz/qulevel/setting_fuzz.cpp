// Input: the raw bytes of "Shell Icon BPP", whatever its type and length.
// The registry answers as the platform does: a value larger than the buffer
// is an error, after which the buffer may hold part of it. The text buffer
// is a heap block of exactly its size, so that any write past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "icon_level.h"

namespace {

class FuzzRegistry : public qulevel::SettingRegistry {
public:
    FuzzRegistry(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    long queryIconBpp(char* buffer, uint32_t& size) override {
        if (size_ > size) {
            std::memcpy(buffer, data_, size);
            return qulevel::kValueTooLong;
        }
        std::memcpy(buffer, data_, size_);
        size = static_cast<uint32_t>(size_);
        return 0;
    }
    long setIconBpp(const char* text, uint32_t size) override {
        written.assign(text, size);
        return 0;
    }
    std::string written;

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRegistry registry(data, size);
    char* block = new char[qulevel::kTextBufferSize];
    auto& text = *reinterpret_cast<qulevel::TextBuffer*>(block);
    const long status = qulevel::readIconBpp(registry, text);
    const size_t length = strnlen(text, qulevel::kTextBufferSize);
    if (length == qulevel::kTextBufferSize) std::abort();  // no NUL inside the buffer
    // What was read is the value up to its first NUL, or nothing.
    if (status == 0 ? std::memcmp(text, data, length) != 0 : length != 0) std::abort();

    const int32_t level = qulevel::iconLevelOf(text);
    for (const bool ticked : {false, true}) {
        registry.written.clear();
        qulevel::leaveLevelDialog(registry, level, ticked, qulevel::LevelExit::kOk);
        const bool changes = ticked != qulevel::showsAllColors(level);
        const std::string expected = !changes ? "" : ticked ? std::string("16", 3) : std::string("4", 2);
        if (registry.written != expected) std::abort();
    }
    delete[] block;
    return 0;
}
