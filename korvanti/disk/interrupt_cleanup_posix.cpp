// Interrupt handling on POSIX systems: SIGINT, SIGTERM and SIGHUP handlers that
// unlink the noted file and _exit with 128 + the signal. The handler runs on
// whatever thread the signal meets and uses only async-signal-safe calls.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "interrupt_cleanup.h"

namespace korvanti {

namespace {

// Ctrl+C, a request to end, and the terminal closed (or its session ended).
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

char notedPath[4096];
volatile std::sig_atomic_t hasNotedPath = 0;

extern "C" void EndAfterRemoving(int signal) {
    if (hasNotedPath) {
        unlink(notedPath);
    }
    _exit(128 + signal);
}

}  // namespace

void RemoveTestFileOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = &EndAfterRemoving;
    sigemptyset(&action.sa_mask);
    // No handler is interrupted by another.
    for (const int signal : kEndingSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kEndingSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void RemoveOnInterrupt(const char* path, intptr_t) {
    // The path is complete before the handler may read it.
    hasNotedPath = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const size_t length = std::strlen(path);
    if (length >= sizeof notedPath) {
        return;
    }
    std::memcpy(notedPath, path, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    hasNotedPath = 1;
}

void KeepOnInterrupt() { hasNotedPath = 0; }

}  // namespace korvanti
