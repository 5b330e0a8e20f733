// Worker processes on Windows: CreateProcess of the program with two
// anonymous pipes as its standard input and output. Only the worker's own
// pipe ends are inheritable, and only while it starts, so that no worker
// holds another one's pipe open.
#include <windows.h>

#include <vector>

#include "copy_process.h"

namespace korvanti {

namespace {

class Win32CopyProcess : public CopyProcess {
public:
    // Owns all three handles: the starter's write end, its read end and the process handle.
    Win32CopyProcess(HANDLE toWorker, HANDLE fromWorker, HANDLE process)
        : toWorker_(toWorker), fromWorker_(fromWorker), process_(process) {}
    // Both pipe ends are closed before the wait, so the worker sees the end of its input and can
    // finish. The process handle is closed only after the wait returns.
    ~Win32CopyProcess() override {
        CloseHandle(toWorker_);
        CloseHandle(fromWorker_);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    // WriteFile may write less than asked, so the loop continues from `done`. A zero count is
    // treated as failure so the loop cannot spin.
    bool Write(const std::string& data) override {
        size_t done = 0;
        while (done < data.size()) {
            DWORD written = 0;
            if (!WriteFile(toWorker_, data.data() + done, static_cast<DWORD>(data.size() - done), &written,
                           nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }
    // Blocks until the worker writes something; one call returns what is there, at most `size`
    // bytes.
    long Read(char* buffer, size_t size) override {
        DWORD read = 0;
        if (!ReadFile(fromWorker_, buffer, static_cast<DWORD>(size), &read, nullptr)) {
            // The worker closed its end: the end of the stream.
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        return static_cast<long>(read);
    }

private:
    HANDLE toWorker_;
    HANDLE fromWorker_;
    HANDLE process_;
};

// GetLastError must be read before any other call can change it. This is why StartCopyProcess
// builds the message before it closes any handle.
std::string Failure(const char* call) { return std::string(call) + " failed, error " + std::to_string(GetLastError()); }

}  // namespace

std::unique_ptr<CopyProcess> StartCopyProcess(const std::string& program, const char* argument,
                                              std::string& error) {
    HANDLE workerInput = nullptr;
    HANDLE toWorker = nullptr;
    HANDLE fromWorker = nullptr;
    HANDLE workerOutput = nullptr;
    // With no security attributes both pipe handles start out non-inheritable. Only the worker's
    // two ends are made inheritable below; the starter's ends stay private.
    if (!CreatePipe(&workerInput, &toWorker, nullptr, 0)) {
        error = Failure("CreatePipe");
        return nullptr;
    }
    if (!CreatePipe(&fromWorker, &workerOutput, nullptr, 0)) {
        error = Failure("CreatePipe");
        CloseHandle(workerInput);
        CloseHandle(toWorker);
        return nullptr;
    }
    SetHandleInformation(workerInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(workerOutput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = workerInput;
    startup.hStdOutput = workerOutput;
    // The worker's error output is this program's, so its messages reach the same console.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The path is quoted because it may contain spaces; the argument is appended as it is.
    const std::string line = "\"" + program + "\" " + argument;
    // CreateProcessA may write into its command line, so it gets a writable, null-terminated copy.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    PROCESS_INFORMATION process{};
    // bInheritHandles is TRUE so the inheritable standard handles reach the worker.
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    if (!started) {
        // The message is built here, while GetLastError still holds CreateProcess's error and
        // before the CloseHandle calls.
        error = program + ": " + Failure("CreateProcess");
    }
    // The starter closes its copies of the worker's ends whether or not the start succeeded.
    // Workers started later then cannot inherit them. Also, once the worker exits, reads on
    // fromWorker see ERROR_BROKEN_PIPE.
    CloseHandle(workerInput);
    CloseHandle(workerOutput);
    if (!started) {
        CloseHandle(toWorker);
        CloseHandle(fromWorker);
        return nullptr;
    }
    // Only the process handle is kept; the thread handle is never used.
    CloseHandle(process.hThread);
    return std::make_unique<Win32CopyProcess>(toWorker, fromWorker, process.hProcess);
}

std::string ThisProgramPath() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        // When the buffer is too small the call returns the buffer size with the path cut short,
        // so the buffer is doubled. Example: a 300-character path returns 260 against MAX_PATH,
        // then 300 against 520.
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return std::string();
        }
        if (n < path.size()) {
            return std::string(path.data(), n);
        }
        path.resize(path.size() * 2);
    }
}

int OnlineProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    // The count is kept at 1 or more, as on POSIX.
    return info.dwNumberOfProcessors >= 1 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

int UsableProcessorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        // Each step clears the lowest set bit, so the steps count the set bits. Example: mask
        // 0b1011 takes three steps.
        for (; process != 0; process &= process - 1) {
            ++count;
        }
        return count;
    }
    // A process whose threads span several processor groups gets masks of
    // 0: it may use every processor of each of its groups.
    USHORT groups[64];
    // groupCount goes in as the array's capacity and comes back as the number of groups written.
    USHORT groupCount = 64;
    int count = 0;
    if (GetProcessGroupAffinity(GetCurrentProcess(), &groupCount, groups)) {
        for (USHORT i = 0; i < groupCount; ++i) {
            count += static_cast<int>(GetActiveProcessorCount(groups[i]));
        }
    }
    // If no group could be read, the online count is used.
    return count >= 1 ? count : OnlineProcessorCount();
}

long ThisProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace korvanti
