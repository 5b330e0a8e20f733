// Interrupt handling on Windows: a console control handler, which the system
// runs on a thread of its own. It takes the lock that guards the noted file
// and never gives it back, so the run cannot name another file meanwhile;
// it closes the file (shared with nobody, it could not be deleted while
// open), deletes it, and ends the process.
#include <windows.h>

#include <cstring>

#include "interrupt_cleanup.h"

namespace korvanti {

namespace {

SRWLOCK lock = SRWLOCK_INIT;
char notedPath[4096];
HANDLE notedFile = INVALID_HANDLE_VALUE;
bool hasNotedPath = false;

int StatusFor(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? interrupt_status::kInterrupted
                                                              : interrupt_status::kTerminated;
}

BOOL WINAPI EndAfterRemoving(DWORD event) {
    AcquireSRWLockExclusive(&lock);
    if (hasNotedPath) {
        if (notedFile != INVALID_HANDLE_VALUE) {
            CloseHandle(notedFile);
        }
        // A transfer under way on the run's thread holds the file a moment
        // longer.
        for (int attempt = 0; attempt < 100 && !DeleteFileA(notedPath) &&
                              GetLastError() == ERROR_SHARING_VIOLATION;
             ++attempt) {
            Sleep(10);
        }
    }
    ExitProcess(static_cast<UINT>(StatusFor(event)));
}

}  // namespace

void RemoveTestFileOnInterrupt() { SetConsoleCtrlHandler(&EndAfterRemoving, TRUE); }

void RemoveOnInterrupt(const char* path, intptr_t file) {
    AcquireSRWLockExclusive(&lock);
    const size_t length = std::strlen(path);
    hasNotedPath = length < sizeof notedPath;
    if (hasNotedPath) {
        std::memcpy(notedPath, path, length + 1);
        notedFile = reinterpret_cast<HANDLE>(file);
    }
    ReleaseSRWLockExclusive(&lock);
}

void KeepOnInterrupt() {
    AcquireSRWLockExclusive(&lock);
    hasNotedPath = false;
    notedFile = INVALID_HANDLE_VALUE;
    ReleaseSRWLockExclusive(&lock);
}

}  // namespace korvanti
