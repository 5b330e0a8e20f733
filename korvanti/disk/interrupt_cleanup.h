// An interrupted run leaves no test file behind: the disk test names the file
// it has made here while the file exists, and korvanti-cli, once it has asked
// for it, removes that file when it is interrupted and then ends with the
// usual status for the signal, 128 + its number. Ctrl+C (SIGINT) gives 130, a
// request to end (SIGTERM) 143 and a closed terminal (SIGHUP) 129, and every
// other signal that would end the program (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF) the same way; a signal that
// was ignored when the program started stays ignored. On Windows Ctrl+C and
// Ctrl+Break give 130 and closing the console (or logging off, shutting down)
// 143.
#pragma once
#include <cstdint>

namespace korvanti {

namespace interrupt_status {
constexpr int kInterrupted = 130;  // 128 + SIGINT
constexpr int kTerminated = 143;   // 128 + SIGTERM
}  // namespace interrupt_status

// Installs the handlers (korvanti-cli, at its start), except for signals
// ignored at that point. Without them nothing is removed and the signals keep
// their default effect.
void RemoveTestFileOnInterrupt();

// The file to remove, and its open descriptor or handle (Windows closes it
// first, since an open test file is shared with nobody). Replaces the one
// named before; the path is copied (at most 4095 bytes are kept, longer
// paths name nothing).
void RemoveOnInterrupt(const char* path, intptr_t file);
// The file is gone (or was never this run's): nothing to remove.
void KeepOnInterrupt();

}  // namespace korvanti
