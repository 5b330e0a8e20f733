// korvanti-cli --copies N: a test measured with N copies running at once,
// each copy in a process of its own (this program started again with
// kCopyWorkerOption). The kernels keep their state in globals; in processes
// of their own every copy has its own state, in memory no other copy writes.
#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "copy_process.h"
#include "repeated_measure.h"
#include "run_driver.h"

namespace korvanti {

// The hidden argument that makes korvanti-cli a worker for its starter.
extern const char* const kCopyWorkerOption;

// What one copy reported of one measurement.
struct CopyReport {
    uint32_t score = 0;       // the test's own score of this copy
    int64_t timedMs = 0;      // the stretches the test itself timed, in ms
    double endSeconds = 0.0;  // the steady clock when the copy had ended
    std::string state;        // what the worker's state hook told, else ""
};

// The score of copies that all started at `startSeconds` (steady clock): the
// work of all copies over the time from that start to the last copy's end,
// in the test's own unit. A copy's work is its score times the time it timed
// itself, since each score is its work over that time; 0 when no time passed.
uint64_t CopiesScore(const std::vector<CopyReport>& reports, double startSeconds);

// Runs the copies in worker processes, started on the first measurement and
// kept until Stop, so that a worker's start-up never falls in a measurement.
class CopiesRunner : public CopiesMeasure {
public:
    // `program`: the worker's executable (korvanti-cli itself).
    explicit CopiesRunner(std::string program, SecondsClock clock = SteadySeconds);
    ~CopiesRunner() override;

    // Has `copies` workers each measure `row` with `loops`: every one is told
    // the test first, and all are released together once all are ready.
    bool MeasureCopies(const TestRow& row, int32_t loops, int copies, uint64_t& score) override;
    // Ends the workers.
    void Stop();

    // Why the latest measurement failed.
    const std::string& error() const { return error_; }
    // Each copy's report of the latest measurement, in worker order.
    const std::vector<CopyReport>& reports() const { return reports_; }

private:
    struct Worker;
    bool StartWorkers(int copies);
    bool Fail(const std::string& why);

    std::string program_;
    SecondsClock clock_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<CopyReport> reports_;
    std::string error_;
};

// Tells a worker, after each measurement, something of the state its test
// left (the kernels' state tests compare copies through it).
using CopyStateHook = std::string (*)(char code);

// A worker's life: reads "run CODE LOOPS", answers "ready", waits for "go",
// measures the test of `table` with that code and answers "done SCORE
// TIMED-MS END-SECONDS [STATE]"; "error TEXT" when it cannot. Returns 0 at
// the end of its input.
int RunCopyWorker(std::istream& in, std::ostream& out, const RunTable& table, CopyStateHook state = nullptr,
                  SecondsClock clock = SteadySeconds);

}  // namespace korvanti
