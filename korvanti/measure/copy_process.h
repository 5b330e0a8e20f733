// The worker processes of korvanti-cli's "N copies at once": this program
// started again, talking to its starter through one byte stream each way
// (its standard input and output).
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace korvanti {

// The starter's end of one worker process. Destroying it closes the stream
// (the worker then ends) and waits for the process to end.
class CopyProcess {
public:
    virtual ~CopyProcess() = default;
    // Writes all of `data`; false when the worker is gone.
    virtual bool Write(const std::string& data) = 0;
    // Reads what the worker has written, at most `size` bytes, waiting for at
    // least one: the count, 0 when the worker closed its end, -1 on failure.
    virtual long Read(char* buffer, size_t size) = 0;
};

// Starts `program` with the single argument `argument`, its standard input
// and output connected to the returned process, its error output this
// program's. nullptr when it could not start; `error` then says why.
std::unique_ptr<CopyProcess> StartCopyProcess(const std::string& program, const char* argument,
                                              std::string& error);

// The full path of the running program's executable ("" when unknown).
std::string ThisProgramPath();

// The processors the system has online (at least 1).
int OnlineProcessorCount();

// The processors this process may run on (at least 1): its affinity
// (sched_getaffinity; on Windows the process affinity mask, every processor
// group's when the process spans several).
int UsableProcessorCount();

// The number that identifies the running process to the system.
long ThisProcessId();

}  // namespace korvanti
