// Pinning on Windows: SetThreadAffinityMask, which also returns the mask it
// replaces.
#include <windows.h>

#include <atomic>

#include "processor_pin.h"

namespace korvanti {

namespace {

std::atomic<int> pinnedProcessor{-1};
// The mask SetThreadAffinityMask replaced, which the destructor restores; 0 means the pin failed.
DWORD_PTR previousMask = 0;

// Only processors below the bit width of DWORD_PTR have a bit here.
DWORD_PTR MaskOf(int cpu) { return static_cast<DWORD_PTR>(1) << cpu; }

}  // namespace

ProcessorPin::ProcessorPin() : processor_(-1) {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        return;
    }
    // Takes the lowest processor in the process's mask rather than the thread's own.
    for (int cpu = 0; cpu < static_cast<int>(8 * sizeof processMask); ++cpu) {
        if (processMask & MaskOf(cpu)) {
            previousMask = SetThreadAffinityMask(GetCurrentThread(), MaskOf(cpu));
            // A nonzero return both confirms the pin and is the thread's former mask.
            if (previousMask != 0) {
                processor_ = cpu;
                pinnedProcessor.store(cpu);
            }
            return;
        }
    }
}

ProcessorPin::~ProcessorPin() {
    if (processor_ >= 0) {
        pinnedProcessor.store(-1);
        SetThreadAffinityMask(GetCurrentThread(), previousMask);
    }
}

void PinProbeThread() {
    const int cpu = pinnedProcessor.load();
    if (cpu >= 0) {
        // Follows the pinned processor, if any, so a probe thread runs on the same one as the
        // pinned thread.
        SetThreadAffinityMask(GetCurrentThread(), MaskOf(cpu));
    }
}

int ThreadProcessorCount() {
    // A thread's mask is read by setting one: the process's, then the
    // thread's own back at once.
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        return 0;
    }
    const DWORD_PTR mask = SetThreadAffinityMask(GetCurrentThread(), processMask);
    if (mask == 0) {
        return 0;
    }
    SetThreadAffinityMask(GetCurrentThread(), mask);
    int count = 0;
    // Each pass clears the lowest set bit, so mask 0b1011 takes three passes and gives 3.
    for (DWORD_PTR m = mask; m != 0; m &= m - 1) {
        ++count;
    }
    return count;
}

}  // namespace korvanti
