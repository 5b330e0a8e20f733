// The disk test's threads on one processor. The CPU idle probe measures what
// the transfers cost by how much they slow it: that holds only when the probe
// and the thread doing the transfers share a processor. On a machine with
// more than one, the probe would otherwise run on a free one beside them.
#pragma once

namespace korvanti {

// While it lives, the thread that made it runs on one processor only (the
// first it was allowed on), and a probe thread started meanwhile pins itself
// to the same one (PinProbeThread). The thread's previous affinity comes
// back when it ends. Where the system refuses, nothing is pinned.
class ProcessorPin {
public:
    ProcessorPin();
    ~ProcessorPin();
    ProcessorPin(const ProcessorPin&) = delete;
    ProcessorPin& operator=(const ProcessorPin&) = delete;

    // The processor the thread runs on, -1 when it could not be pinned.
    int processor() const { return processor_; }

private:
    int processor_;
};

// Called by the probe thread as it starts: pins it to the processor of the
// living ProcessorPin, if any.
void PinProbeThread();

// The processors the calling thread may run on now, as a count (1 when
// pinned); for tests.
int ThreadProcessorCount();

}  // namespace korvanti
