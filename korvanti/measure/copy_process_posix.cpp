// Worker processes on Linux: posix_spawn of the program with a socket pair
// as its standard input and output. A socket rather than pipes, so that a
// write to a worker that has died fails with EPIPE (MSG_NOSIGNAL) instead of
// ending korvanti-cli with SIGPIPE.
#include <errno.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "copy_process.h"

// posix_spawn hands the worker this program's own environment through it.
extern char** environ;

namespace korvanti {

namespace {

class PosixCopyProcess : public CopyProcess {
public:
    // Takes over the starter's end of the socket pair and the worker's pid; the destructor
    // releases both.
    PosixCopyProcess(int socket, pid_t pid) : socket_(socket), pid_(pid) {}
    // The socket is closed before the wait so the worker sees the end of its input and finishes.
    // Waiting first would block on a worker still reading. waitpid is retried on EINTR so the
    // process is always reaped.
    ~PosixCopyProcess() override {
        close(socket_);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // send may take only part of the data, so the loop goes on from `done`. A return of 0 also
    // counts as failure, which keeps the loop from spinning.
    bool Write(const std::string& data) override {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = send(socket_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // recv already gives the interface's meanings: 0 when the worker closed its end, -1 on
    // failure. Only EINTR is retried.
    long Read(char* buffer, size_t size) override {
        for (;;) {
            const ssize_t n = recv(socket_, buffer, size, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return static_cast<long>(n);
        }
    }

private:
    int socket_;
    pid_t pid_;
};

}  // namespace

std::unique_ptr<CopyProcess> StartCopyProcess(const std::string& program, const char* argument,
                                              std::string& error) {
    int ends[2];
    // SOCK_CLOEXEC on both ends keeps any worker started later from inheriting this pair.
    // Otherwise it would hold another worker's stream open.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies the worker keeps.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    // The same socket end serves as both standard input and output, since a stream socket carries
    // bytes both ways.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    // argv needs non-const char pointers, so the path and argument are copied into writable,
    // null-terminated buffers.
    std::vector<char> path(program.begin(), program.end());
    path.push_back('\0');
    std::vector<char> option(argument, argument + std::strlen(argument) + 1);
    char* const argv[] = {path.data(), option.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.data(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The starter drops the worker's end whether or not the spawn worked. If it kept that end,
    // Read would never return 0 after the worker ended.
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        // posix_spawn returns its error number instead of setting errno.
        error = program + ": " + std::strerror(failed);
        return nullptr;
    }
    return std::make_unique<PosixCopyProcess>(ends[0], pid);
}

std::string ThisProgramPath() {
    std::vector<char> path(4096);
    // readlink writes no terminating null, so the string is built from its count; a failure gives
    // "".
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

int OnlineProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell, so the count is kept at 1 or more.
    return count >= 1 ? static_cast<int>(count) : 1;
}

int UsableProcessorCount() {
    // A set large enough for any machine this runs on.
    const int most = 8192;
    // A dynamically sized set also counts processors beyond what the fixed cpu_set_t holds.
    cpu_set_t* set = CPU_ALLOC(most);
    if (set == nullptr) {
        return OnlineProcessorCount();
    }
    const size_t size = CPU_ALLOC_SIZE(most);
    int count = 0;
    if (sched_getaffinity(0, size, set) == 0) {
        count = CPU_COUNT_S(size, set);
    }
    CPU_FREE(set);
    // An affinity that could not be read, or that came back empty, falls back to the online count.
    return count >= 1 ? count : OnlineProcessorCount();
}

long ThisProcessId() { return static_cast<long>(getpid()); }

}  // namespace korvanti
