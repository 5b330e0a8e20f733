// The probe's samples and running mean; starting its thread is up to each
// platform (cpu_idle_probe_posix.cpp, cpu_idle_probe_win32.cpp).
#include "cpu_idle_probe.h"

#include "kernel_probe.h"
#include "milli_clock.h"
#include "optimization_barrier.h"

namespace korvanti {

std::atomic<bool> probeRunning{false};
std::atomic<double> probeAverageMs{0.0};

namespace {

// One sample's work: kDivisionsPerSample steps of a chain of signed 32-bit
// divisions, one division per step. With the start values 10 and -5, x
// alternates between 1 and 6 and is never 0. x and y pass through opaque
// points before and after the loop, so the chain can be neither folded from
// known values nor dropped as unused; nothing is called inside it.
void DivisionChain(int32_t& x, int32_t& y) {
    OpaqueValue(x);
    OpaqueValue(y);
    KORVANTI_PROBE(probes::idleProbeSamples.push_back({0, x, y}));
    for (int32_t i = 0; i < idle_probe::kDivisionsPerSample; ++i) {
        x = y / x + 1;
        y = -y;
        KORVANTI_PROBE(++probes::idleProbeSamples.back().divisions);
    }
    OpaqueValue(x);
    OpaqueValue(y);
}

}  // namespace

void CpuIdleProbe() {
    probeAverageMs.store(0.0);
    int32_t n = 1;
    int32_t x = 10;
    int32_t y = -5;
    if (!probeRunning.load()) {
        return;
    }
    for (;;) {
        const MilliClock s1 = ReadMilliClock();
        DivisionChain(x, y);
        const MilliClock s2 = ReadMilliClock();
        const int32_t e = ElapsedMs(s1, s2);
        // Read before the mean is stored: the sample under way when the flag
        // is cleared still counts, nothing after it does.
        const bool running = probeRunning.load();
        probeAverageMs.store((e + (n - 1) * probeAverageMs.load()) / n);
        n = n + 1;
        if (!running) {
            return;
        }
    }
}

void StopCpuIdleProbe() { probeRunning.store(false); }

}  // namespace korvanti
