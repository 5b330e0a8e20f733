// Pinning on Linux: sched_setaffinity of the calling thread (pid 0).
#include <sched.h>

#include <atomic>

#include "processor_pin.h"

namespace korvanti {

namespace {

// The processor a live ProcessorPin holds, or -1 for none; PinProbeThread reads it so another
// thread can join that processor.
std::atomic<int> pinnedProcessor{-1};
// The constructing thread's mask before pinning, kept for the destructor to put back.
cpu_set_t previousAffinity;

}  // namespace

ProcessorPin::ProcessorPin() : processor_(-1) {
    if (sched_getaffinity(0, sizeof previousAffinity, &previousAffinity) != 0) {
        return;
    }
    // Pins to the lowest processor the thread may already use: an allowed set of 2 and 5 pins to
    // 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &previousAffinity)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            if (sched_setaffinity(0, sizeof one, &one) == 0) {
                processor_ = cpu;
                pinnedProcessor.store(cpu);
            }
            // If the set fails, processor_ stays -1, so the destructor restores nothing.
            return;
        }
    }
}

ProcessorPin::~ProcessorPin() {
    if (processor_ >= 0) {
        pinnedProcessor.store(-1);
        sched_setaffinity(0, sizeof previousAffinity, &previousAffinity);
    }
}

void PinProbeThread() {
    const int cpu = pinnedProcessor.load();
    if (cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
}

int ThreadProcessorCount() {
    cpu_set_t set;
    // Counts the processors the calling thread may run on, or gives 0 when its mask cannot be
    // read.
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

}  // namespace korvanti
