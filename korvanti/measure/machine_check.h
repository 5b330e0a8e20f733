// korvanti-cli's look at the machine itself around a measured run: how fast
// each processor the process may use runs the same short piece of a test
// just before the run, and, on Linux, how much of the processors' time the
// host gave to others during it (steal time). A machine whose processors
// differ, or whose host takes time away, gives scores that will not repeat,
// whatever korvanti's own spread says.
//
// The processors are measured in rounds, each of which visits every one of
// them in turn, and a processor is told as slower only when the rounds agree
// (a rank test of its rounds against the fastest's): whatever else the
// machine ran meanwhile falls on all processors alike, and a processor that
// was slow in one round only is not named.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvanti {

namespace machine_check {
// A processor slower than this share of the fastest makes the note.
constexpr double kUnevenBelow = 0.85;
// Steal time above this percent of the processors' time is told.
constexpr double kStealAbovePercent = 2.0;
// The decimals a run's JSON keeps of the steal time; whether it is told is
// judged on the value so kept, so that the JSON read back tells what the run
// told.
constexpr int kStealDecimals = 2;
// The probe's whole time, shared among the rounds and the processors.
constexpr double kProbeSeconds = 0.3;
// Rounds of the probe. Ten a side let the rank test find a processor that
// is slower in most rounds even when a few of its rounds were as fast as the
// fastest's; on two processors each visit is then 15 ms, several of the
// system's time slices, so that one visit is not all or nothing.
constexpr int kProbeRounds = 10;
// The shortest visit, for which rounds are given up when many processors
// share kProbeSeconds; but never fewer rounds than kFewestRounds, the time
// then growing: below 4 a side no difference could be significant, and 5
// let one round of the slower processor be as fast as the fastest's.
constexpr double kShortestVisitSeconds = 0.005;
constexpr int kFewestRounds = 5;
}  // namespace machine_check

// How the probe shares its time: rounds, and the seconds of each visit.
struct ProbePlan {
    int rounds = 0;
    double visitSeconds = 0.0;
};
ProbePlan PlanOfProbe(int processors);

struct ProcessorSpeed {
    int processor = 0;          // the system's number of the processor
    double rate = 0.0;          // the median of the rounds
    std::vector<double> rounds;  // pieces of work per second there, in each round
};
// A processor's speed from its rounds.
ProcessorSpeed SpeedOfRounds(int processor, std::vector<double> rounds);

struct MachineCheck {
    bool probed = false;                // a probe ran before the last run
    std::vector<ProcessorSpeed> speeds;  // per processor, in the system's order
    double stealPercent = -1.0;         // over the run; below 0 when not known
};

// Each processor's speed (its median) in percent of the fastest's, rounded,
// in order.
std::vector<int> SpeedPercents(const std::vector<ProcessorSpeed>& speeds);
// Whether the slowest processor ran below kUnevenBelow of the fastest, by
// their medians, and its rounds were slower than the fastest's by the rank
// test (p below statistics::kSignificance).
bool ProcessorsUneven(const std::vector<ProcessorSpeed>& speeds);
// Whether the steal time, kept to kStealDecimals, is worth telling.
bool StealWorthTelling(double stealPercent);

// What the note tells, as a run's JSON keeps it ("run"."machine"): whether
// the processors ran unevenly, each one's speed in percent of the fastest,
// and the steal time (below 0 when not known).
struct MachineNoteFacts {
    bool uneven = false;
    std::vector<std::pair<int, int>> percents;  // the processor's number, its percent
    double stealPercent = -1.0;
};
MachineNoteFacts NoteFactsOf(const MachineCheck& check);

// The lines the report prints after the spread section; none when the
// machine gave no cause. The set shows the same lines of a machine whose
// JSON tells the same facts.
std::vector<std::string> MachineNoteLines(const MachineNoteFacts& facts);
std::vector<std::string> MachineNoteLines(const MachineCheck& check);

// One piece of work; the probe counts how many it finishes on a processor.
// It runs on the probe's worker thread alone, never on two threads at once:
// a kernel's state in globals is safe.
using ProbeWork = void (*)();

// The loop of the probe's worker thread: `work` over and over, each piece
// counted, until stopped. The platforms run it on a thread of their own.
class WorkerLoop {
public:
    explicit WorkerLoop(ProbeWork work) : work_(work) {}
    void Run();
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    uint64_t Pieces() const { return pieces_.load(std::memory_order_relaxed); }

private:
    ProbeWork work_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> pieces_{0};
};

// What the probe and the steal time need of the system.
class MachinePlatform {
public:
    virtual ~MachinePlatform() = default;
    // The processors this process may run on, by the system's numbers.
    virtual std::vector<int> UsableProcessors() = 0;
    // The probe's worker: a thread of its own that runs `work` (a
    // WorkerLoop) on the processors this process may use. False when it
    // could not be started.
    virtual bool StartWorker(ProbeWork work) = 0;
    // Moves the worker to `processor` alone, at once, even when the
    // processor it is on gives it no time; false when refused.
    virtual bool MoveWorkerTo(int processor) = 0;
    // The pieces the worker has finished so far.
    virtual uint64_t WorkerPieces() = 0;
    // Gives the worker all the processors back, stops it and waits for it
    // to end (it still has to finish its piece where it is).
    virtual void StopWorker() = 0;
    // Lets the calling thread sleep.
    virtual void Sleep(double seconds) = 0;
    // The machine's processor time so far, in the system's ticks: all of it
    // and the part stolen by the host. False where the system does not tell.
    virtual bool ReadStealTicks(uint64_t& steal, uint64_t& total) = 0;
    // Seconds on a steady clock.
    virtual double Seconds() = 0;
};

// The system's platform (machine_platform_posix.cpp, machine_platform_win32.cpp).
MachinePlatform& SystemMachinePlatform();
// The platform korvanti-cli's runs use: the system's, unless a test put
// another in place (SetMachinePlatform; nullptr restores the system's, and
// the previous one is returned).
MachinePlatform& TheMachinePlatform();
MachinePlatform* SetMachinePlatform(MachinePlatform* platform);

// Runs `work` on a worker thread, moved to each usable processor in turn,
// in PlanOfProbe's rounds; each visit records how many pieces per second the
// worker finished there while this thread slept. A busy processor therefore
// costs the probe no more time than an idle one. With fewer than two
// processors nothing is compared and no speed is recorded; a processor the
// worker could not be moved to gets none either.
MachineCheck ProbeProcessors(MachinePlatform& platform, ProbeWork work);

// The steal time between two readings, in percent of the processor time;
// below 0 when either reading is missing or no time passed.
double StealPercent(uint64_t stealBefore, uint64_t totalBefore, uint64_t stealAfter, uint64_t totalAfter);

}  // namespace korvanti
