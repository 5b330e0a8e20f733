// Input: any bytes, read as each of the things --detect takes from the
// system. The descriptor is a heap block of exactly the input's size, so
// that any read past it is caught; every text that reaches the description
// must be a terminated field of at most 63 characters without control
// characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine_detect.h"
#include "processor_identity.h"

namespace {

const uint8_t* input = nullptr;
size_t inputSize = 0;

// The input as the registers of every cpuid leaf: 16 bytes a query, taken
// round-robin by leaf and sub-leaf.
korvanti::CpuidRegisters FuzzCpuid(uint32_t leaf, uint32_t subleaf) {
    korvanti::CpuidRegisters r{0, 0, 0, 0};
    if (inputSize == 0) {
        return r;
    }
    uint32_t words[4];
    for (int w = 0; w < 4; ++w) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) {
            v |= uint32_t{input[(leaf * 31 + subleaf * 17 + 4 * w + b) % inputSize]} << (8 * b);
        }
        words[w] = v;
    }
    return {words[0], words[1], words[2], words[3]};
}

class FuzzFacts : public korvanti::SystemFacts {
public:
    explicit FuzzFacts(const std::string& text) : text_(text) {}
    std::string CpuName() override { return text_; }
    std::vector<korvanti::CacheInfo> Caches() override { return korvanti::CpuCaches(FuzzCpuid); }
    uint64_t RamBytes() override { return text_.size() * 0x123456789ull; }
    std::string OsName() override { return korvanti::OsReleaseName(text_); }
    std::string DriveModel(char, const char*) override { return text_; }

private:
    std::string text_;
};

void CheckField(const char (&field)[korvanti::kTextSize]) {
    const void* end = std::memchr(field, '\0', sizeof field);
    if (end == nullptr) {
        std::abort();
    }
    for (const char* c = field; c != end; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7F) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input = data;
    inputSize = size;
    unsigned char* descriptor = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (size > 0) {
        std::memcpy(descriptor, data, size);
    }
    const std::string model = korvanti::StorageDescriptorModel(descriptor, size);
    std::free(descriptor);
    // Vendor and product may overlap, so the model is at most both.
    if (model.size() > 2 * size + 1 || korvanti::CleanText(model) != model) {
        std::abort();
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string clean = korvanti::CleanText(text);
    if (korvanti::CleanText(clean) != clean || clean.find("  ") != std::string::npos) {
        std::abort();
    }
    korvanti::CpuBrand(FuzzCpuid);

    korvanti::MachineDescription machine{};
    FuzzFacts facts(text);
    bool drives[26] = {};
    drives[size % 26] = true;
    korvanti::DetectDescription(machine, facts, drives, nullptr);
    for (const auto& field : machine.texts) {
        CheckField(field);
    }
    for (const auto& entry : machine.drives) {
        CheckField(entry.letter);
        CheckField(entry.harddisk);
    }
    return 0;
}
