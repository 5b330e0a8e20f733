/*
 * Reads the processor's brand string and its cache sizes through cpuid. The query is passed in as
 * a function pointer, so any source of register values can answer in place of the instruction.
 * CpuCaches tries leaf 4, then 0x8000001D, then the older leaves 0x80000005 and 0x80000006, and
 * keeps the first that yields caches. SystemCpuid returns zeros for leaves the processor lacks.
 */
#include "processor_identity.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace korvanti {

namespace {

// EAX of this leaf gives the highest extended leaf, which CpuBrand and CpuCaches check first.
constexpr uint32_t kExtendedBase = 0x80000000u;

// The leaves of deterministic cache parameters: one sub-leaf per cache, up
// to the first whose type is 0 ("no more caches").
std::vector<CacheInfo> DeterministicCaches(CpuidQuery cpuid, uint32_t leaf) {
    std::vector<CacheInfo> caches;
    // The loop is capped at 16 sub-leaves. An all-zero answer has type 0 and ends it at once.
    for (uint32_t sub = 0; sub < 16; ++sub) {
        const CpuidRegisters r = cpuid(leaf, sub);
        const uint32_t type = r.eax & 0x1F;
        if (type == 0) {
            break;
        }
        // Each field holds its value minus one. With 12 ways, 1 partition, 64-byte lines and 64
        // sets, the size is 49152 bytes, which CacheText shows as "48 kB".
        const uint64_t ways = ((r.ebx >> 22) & 0x3FF) + 1;
        const uint64_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const uint64_t lineSize = (r.ebx & 0xFFF) + 1;
        const uint64_t sets = uint64_t{r.ecx} + 1;
        // Type 1 is data and type 2 is instruction; any other type is counted as unified. The
        // level is in EAX bits 5 to 7.
        const char kind = type == 1 ? 'd' : type == 2 ? 'i' : 'u';
        caches.push_back({static_cast<int>((r.eax >> 5) & 0x7), kind, ways * partitions * lineSize * sets});
    }
    return caches;
}

}  // namespace

CpuidRegisters SystemCpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidRegisters r{0, 0, 0, 0};
#if defined(__i386__) || defined(__x86_64__)
    // Leaves above the highest the processor has answer with other leaves'
    // data, so they are not asked.
    const uint32_t highest = __get_cpuid_max(leaf & kExtendedBase, nullptr);
    if (highest != 0 && leaf <= highest) {
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    }
#else
    (void)leaf;
    (void)subleaf;
#endif
    return r;
}

std::string CpuBrand(CpuidQuery cpuid) {
    // The brand needs leaves up to 0x80000004.
    if (cpuid(kExtendedBase, 0).eax < kExtendedBase + 4) {
        return "";
    }
    // The 49th byte stays NUL, so the string ends even when all 48 bytes are used. Cleaning stops
    // at the first NUL and trims the padding blanks.
    char brand[49] = {};
    for (uint32_t i = 0; i < 3; ++i) {
        const CpuidRegisters r = cpuid(kExtendedBase + 2 + i, 0);
        const uint32_t words[4] = {r.eax, r.ebx, r.ecx, r.edx};
        for (int w = 0; w < 4; ++w) {
            for (int b = 0; b < 4; ++b) {
                // Each register gives four characters, lowest byte first, in the order EAX, EBX,
                // ECX, EDX, which makes 16 per leaf.
                brand[16 * i + 4 * w + b] = static_cast<char>((words[w] >> (8 * b)) & 0xFF);
            }
        }
    }
    return CleanText(brand);
}

std::vector<CacheInfo> CpuCaches(CpuidQuery cpuid) {
    if (cpuid(0, 0).eax >= 4) {
        std::vector<CacheInfo> caches = DeterministicCaches(cpuid, 4);
        if (!caches.empty()) {
            return caches;
        }
    }
    const uint32_t highestExtended = cpuid(kExtendedBase, 0).eax;
    if (highestExtended >= 0x8000001Du) {
        std::vector<CacheInfo> caches = DeterministicCaches(cpuid, 0x8000001Du);
        if (!caches.empty()) {
            return caches;
        }
    }
    std::vector<CacheInfo> caches;
    if (highestExtended >= kExtendedBase + 5) {
        const CpuidRegisters l1 = cpuid(kExtendedBase + 5, 0);
        // These are KB counts taken from the top bytes. The L3 size in EDX bits 18 and up counts
        // 512 KB units, so 64 gives 32 MB.
        caches.push_back({1, 'd', uint64_t{l1.ecx >> 24} * 1024});
        caches.push_back({1, 'i', uint64_t{l1.edx >> 24} * 1024});
    }
    if (highestExtended >= kExtendedBase + 6) {
        const CpuidRegisters l2 = cpuid(kExtendedBase + 6, 0);
        caches.push_back({2, 'u', uint64_t{l2.ecx >> 16} * 1024});
        caches.push_back({3, 'u', uint64_t{l2.edx >> 18} * 512 * 1024});
    }
    // A size of 0 means that cache is not there.
    std::vector<CacheInfo> present;
    for (const CacheInfo& cache : caches) {
        if (cache.bytes != 0) {
            present.push_back(cache);
        }
    }
    return present;
}

}  // namespace korvanti
