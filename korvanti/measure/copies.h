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
    uint32_t score = 0;         // the test's own score of this copy
    int64_t timedMs = 0;        // the stretches the test itself timed, in ms
    double beginSeconds = 0.0;  // the steady clock at its first stretch's start
    double endSeconds = 0.0;    // the steady clock at its last stretch's end
    std::string state;          // what the worker's state hook told, else ""
};

// The score of copies run at once: the work of all copies over the time from
// the first copy's first timed stretch to the last copy's last one, less the
// time inside that span that every copy spent outside its timed stretches
// (the smallest such time of any copy), in the test's own unit. A copy's
// work is its score times the time it timed itself, since each score is its
// work over that time; so one copy alone scores its own score, and the
// scaling of N copies measures what they share and nothing else. 0 when no
// time passed.
uint64_t CopiesScore(const std::vector<CopyReport>& reports);

// Runs the copies in worker processes, started on the first measurement and
// kept until Stop, so that a worker's start-up never falls in a measurement.
class CopiesRunner : public CopiesMeasure {
public:
    // `program`: the worker's executable (korvanti-cli itself).
    explicit CopiesRunner(std::string program);
    ~CopiesRunner() override;

    // Has `copies` workers each measure `row` with `loops`: every one is told
    // the test first, and all are released together once all are ready.
    bool MeasureCopies(const TestRow& row, int32_t loops, int copies, uint64_t& score) override;
    // Ends the workers.
    void Stop();

    // Why the latest measurement failed; "" after one that succeeded.
    const std::string& error() const { return error_; }
    std::string Error() const override { return error_; }
    // Each copy's report of the latest measurement, in worker order.
    const std::vector<CopyReport>& reports() const { return reports_; }

private:
    struct Worker;
    bool StartWorkers(int copies);
    bool Fail(const std::string& why);

    std::string program_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<CopyReport> reports_;
    std::string error_;
};

// Tells a worker, after each measurement, something of the state its test
// left (the kernels' state tests compare copies through it).
using CopyStateHook = std::string (*)(char code);

// A worker's life: reads "run CODE LOOPS", answers "ready", waits for "go",
// measures the test of `table` with that code and answers "done SCORE
// TIMED-MS BEGIN-SECONDS END-SECONDS [STATE]" (the steady clock at the start
// of its first timed stretch and at the end of its last); "error TEXT" when
// it cannot. Returns 0 at
// the end of its input.
int RunCopyWorker(std::istream& in, std::ostream& out, const RunTable& table, CopyStateHook state = nullptr,
                  SecondsClock clock = SteadySeconds);

}  // namespace korvanti
