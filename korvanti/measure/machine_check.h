// korvanti-cli's look at the machine itself around a measured run: how fast
// each processor the process may use runs the same short piece of a test
// just before the run, and, on Linux, how much of the processors' time the
// host gave to others during it (steal time). A machine whose processors
// differ, or whose host takes time away, gives scores that will not repeat,
// whatever korvanti's own spread says.
#pragma once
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
// The probe's whole time, shared among the processors.
constexpr double kProbeSeconds = 0.3;
}  // namespace machine_check

struct ProcessorSpeed {
    int processor = 0;  // the system's number of the processor
    double rate = 0.0;  // pieces of work per second there
};

struct MachineCheck {
    bool probed = false;                // a probe ran before the last run
    std::vector<ProcessorSpeed> speeds;  // per processor, in the system's order
    double stealPercent = -1.0;         // over the run; below 0 when not known
};

// Each processor's speed in percent of the fastest's, rounded, in order.
std::vector<int> SpeedPercents(const std::vector<ProcessorSpeed>& speeds);
// Whether the slowest processor ran below kUnevenBelow of the fastest.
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

// What the probe and the steal time need of the system.
class MachinePlatform {
public:
    virtual ~MachinePlatform() = default;
    // The processors this process may run on, by the system's numbers.
    virtual std::vector<int> UsableProcessors() = 0;
    // Runs the calling thread on `processor` only; false when refused.
    virtual bool PinTo(int processor) = 0;
    // Gives the calling thread back the processors it had before PinTo.
    virtual void Unpin() = 0;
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

// One piece of work; the probe counts how many it finishes on a processor.
using ProbeWork = void (*)();

// Runs `work` on each usable processor in turn, for an equal share of
// kProbeSeconds each, and records how many pieces per second it finished
// there. With fewer than two processors nothing is compared and no speed is
// recorded.
MachineCheck ProbeProcessors(MachinePlatform& platform, ProbeWork work);

// The steal time between two readings, in percent of the processor time;
// below 0 when either reading is missing or no time passed.
double StealPercent(uint64_t stealBefore, uint64_t totalBefore, uint64_t stealAfter, uint64_t totalAfter);

}  // namespace korvanti
