// Running a piece of a test in a child process (POSIX only): where it may
// block (the test then still ends), where it gives up root's rights, changes
// its mounts or ends the process.
#pragma once
#if !defined(_WIN32)
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace korvanti::testing {

// The exit status of the child that ran `body` (its return value, or the
// status it exited with), or 128 + the signal that ended it. The child is
// killed with SIGALRM after `timeoutSeconds`. -1 when no child could start.
inline int RunInChild(const std::function<int()>& body, unsigned timeoutSeconds = 10) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        signal(SIGALRM, SIG_DFL);
        alarm(timeoutSeconds);
        _exit(body());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Gives up root's rights for the rest of the process: the user and group
// "nobody" (65534). True when the process now runs as another user than root.
inline bool DropRootRights() {
    if (geteuid() != 0) {
        return true;
    }
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0;
}

}  // namespace korvanti::testing
#endif
