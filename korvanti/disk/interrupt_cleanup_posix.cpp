// Interrupt handling on POSIX systems: handlers for every signal that would
// end the program (see kEndingSignals) that unlink the noted file and _exit
// with 128 + the signal. The handler runs on whatever thread the signal meets
// and uses only async-signal-safe calls. A signal that was ignored when the
// program started (nohup, `trap '' INT` in a script) keeps being ignored.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "interrupt_cleanup.h"

namespace korvanti {

namespace {

// The signals whose default action ends the program, faults of its own
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT...) aside: Ctrl+C, a request to
// end, the terminal closed (or its session ended), Ctrl+\ (quit), the user's
// signals, a timer, a reader gone, a limit of processor time or file size,
// and the profiling timers.
const int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2,
                              SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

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
        // A signal ignored from the start stays ignored, as the user chose.
        struct sigaction atStart {};
        if (sigaction(signal, nullptr, &atStart) == 0 && atStart.sa_handler == SIG_IGN) {
            continue;
        }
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
