// The processor's own account of itself, through the cpuid instruction: its
// brand string and its caches. Used by every build on x86 processors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine_detect.h"

namespace korvanti {

// One cpuid query: leaf and sub-leaf in, EAX, EBX, ECX, EDX out.
struct CpuidRegisters {
    uint32_t eax, ebx, ecx, edx;
};
using CpuidQuery = CpuidRegisters (*)(uint32_t leaf, uint32_t subleaf);

// The instruction itself; all zero where the processor has none.
CpuidRegisters SystemCpuid(uint32_t leaf, uint32_t subleaf);

// The 48-character brand string of leaves 0x80000002 to 0x80000004, "" when
// the processor has none.
std::string CpuBrand(CpuidQuery cpuid = SystemCpuid);

// The caches of one core: the deterministic cache leaf (4, or 0x8000001D on
// processors that keep it among the extended leaves), else the older
// extended leaves 0x80000005 and 0x80000006.
std::vector<CacheInfo> CpuCaches(CpuidQuery cpuid = SystemCpuid);

}  // namespace korvanti
