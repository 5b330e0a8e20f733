// The probe thread on Linux: a pthread that puts itself under SCHED_IDLE
// before its first sample, so it gets the processor only when nothing else
// of this machine wants it. The policy applies to that thread alone.
#include <pthread.h>
#include <sched.h>

#include "cpu_idle_probe.h"

namespace korvanti {

namespace {

pthread_t probeThread;
bool probeThreadStarted = false;

void* ProbeThreadMain(void*) {
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    CpuIdleProbe();
    return nullptr;
}

}  // namespace

void WaitForCpuIdleProbe() {
    if (probeThreadStarted) {
        pthread_join(probeThread, nullptr);
        probeThreadStarted = false;
    }
}

void StartCpuIdleProbe() {
    // The previous probe was stopped a pause ago: it has ended, or ends after
    // its last sample, before the new one may touch probeAverageMs.
    StopCpuIdleProbe();
    WaitForCpuIdleProbe();
    probeRunning.store(true);
    if (pthread_create(&probeThread, nullptr, &ProbeThreadMain, nullptr) == 0) {
        probeThreadStarted = true;
    } else {
        // No probe, no samples: the reader finds no average, as if none
        // had finished.
        probeRunning.store(false);
        probeAverageMs.store(0.0);
    }
}

}  // namespace korvanti
