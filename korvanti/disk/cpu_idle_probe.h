// The CPU idle probe: a background thread at the lowest priority that times
// a fixed block of integer divisions again and again. Its mean sample time
// grows with the processor time that other work takes. The disk test runs it
// during its quiet pause and its passes; the CPU usage it reports comes from
// the transfers' own thread times instead (disk_throughput.h).
#pragma once
#include <atomic>
#include <cstdint>

namespace korvanti {

// The only two values the probe shares with the thread that drives it.
// probeRunning: set by StartCpuIdleProbe, cleared by StopCpuIdleProbe; read
// by the probe once after every sample. probeAverageMs: the running mean of
// the current probe's samples, 0.0 when it starts; written by the probe only.
extern std::atomic<bool> probeRunning;
extern std::atomic<double> probeAverageMs;

// Sets probeRunning and starts a probe thread at the lowest priority of the
// normal class (THREAD_PRIORITY_LOWEST on Windows, SCHED_IDLE on Linux: that
// thread only). Does not wait for it to begin. A probe thread started before
// has ended before the new one starts, so at most one runs at a time.
void StartCpuIdleProbe();

// Clears probeRunning and returns at once; the probe ends after the sample
// that is under way.
void StopCpuIdleProbe();

// Waits until the latest probe thread has ended. It must have been stopped.
void WaitForCpuIdleProbe();

// The probe thread's body, run by StartCpuIdleProbe's thread (and directly
// by tests): samples until it finds probeRunning cleared after a sample.
void CpuIdleProbe();

namespace idle_probe {
constexpr int32_t kDivisionsPerSample = 1000000;
}

}  // namespace korvanti
