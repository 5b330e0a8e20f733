// The probe thread on Windows: created suspended, set to
// THREAD_PRIORITY_LOWEST, then resumed, so that not one of its samples runs
// at normal priority.
#include <windows.h>

#include "cpu_idle_probe.h"

namespace korvanti {

namespace {

HANDLE probeThread = nullptr;

DWORD WINAPI ProbeThreadMain(LPVOID) {
    CpuIdleProbe();
    return 0;
}

}  // namespace

void WaitForCpuIdleProbe() {
    if (probeThread != nullptr) {
        WaitForSingleObject(probeThread, INFINITE);
        CloseHandle(probeThread);
        probeThread = nullptr;
    }
}

void StartCpuIdleProbe() {
    // The previous probe was stopped a pause ago: it has ended, or ends after
    // its last sample, before the new one may touch probeAverageMs.
    StopCpuIdleProbe();
    WaitForCpuIdleProbe();
    probeRunning.store(true);
    probeThread = CreateThread(nullptr, 0, &ProbeThreadMain, nullptr, CREATE_SUSPENDED, nullptr);
    if (probeThread != nullptr) {
        SetThreadPriority(probeThread, THREAD_PRIORITY_LOWEST);
        ResumeThread(probeThread);
    } else {
        // No probe, no samples: the reader finds no average, as if none
        // had finished.
        probeRunning.store(false);
        probeAverageMs.store(0.0);
    }
}

}  // namespace korvanti
