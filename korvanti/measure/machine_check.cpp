/*
 * Measures how evenly the usable processors run and how much time the host steals, and words the
 * note that reports both. ProbeProcessors drives a MachinePlatform: PlanOfProbe sets the rounds
 * and visit length, the worker is moved from processor to processor, and the counted pieces per
 * second become ProcessorSpeed values via SpeedOfRounds. ProcessorsUneven and SpeedPercents judge
 * those speeds; NoteFactsOf packs them with the steal percent. MachineNoteLines formats only
 * facts, so a live check and facts read back from JSON give the same lines. TheMachinePlatform
 * returns a single global override when one is set, else the system's platform.
 */
#include "machine_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "statistics.h"

namespace korvanti {

namespace {

// Not owned. nullptr means the system's platform is used.
MachinePlatform* installedPlatform = nullptr;

// Orders speeds by their median rate, for both minmax_element and max_element.
bool Slower(const ProcessorSpeed& a, const ProcessorSpeed& b) { return a.rate < b.rate; }

// Gives 0 for an empty list or all-zero rates; SpeedPercents then gives every processor 0.
double Fastest(const std::vector<ProcessorSpeed>& speeds) {
    double fastest = 0.0;
    for (const ProcessorSpeed& speed : speeds) {
        fastest = std::max(fastest, speed.rate);
    }
    return fastest;
}

}  // namespace

MachinePlatform& TheMachinePlatform() {
    return installedPlatform != nullptr ? *installedPlatform : SystemMachinePlatform();
}

MachinePlatform* SetMachinePlatform(MachinePlatform* platform) {
    MachinePlatform* previous = installedPlatform;
    installedPlatform = platform;
    return previous;
}

// Examples: 2 processors give 0.15 s each, 30 fitting visits, so 10 rounds of 15 ms. 100
// processors give 0.003 s each and 0 fitting visits, so 5 rounds of 5 ms, and the probe grows to
// 2.5 s. Fewer than 1 processor gives 0 rounds.
ProbePlan PlanOfProbe(int processors) {
    ProbePlan plan;
    if (processors < 1) {
        return plan;
    }
    const double perProcessor = machine_check::kProbeSeconds / processors;
    // (The rounding guard keeps 0.3 s over 6 processors at 10 rounds of 5 ms.)
    const int fitting = static_cast<int>(perProcessor / machine_check::kShortestVisitSeconds + 1e-9);
    plan.rounds = std::max(machine_check::kFewestRounds, std::min(machine_check::kProbeRounds, fitting));
    plan.visitSeconds = std::max(machine_check::kShortestVisitSeconds, perProcessor / plan.rounds);
    return plan;
}

// The rounds are taken by value and moved into the result. An empty list gives a rate of 0.
ProcessorSpeed SpeedOfRounds(int processor, std::vector<double> rounds) {
    ProcessorSpeed speed;
    speed.processor = processor;
    speed.rate = rounds.empty() ? 0.0 : statistics::Median(rounds);
    speed.rounds = std::move(rounds);
    return speed;
}

// Relaxed ordering is enough: the stop flag only has to be seen eventually, and the piece count is
// read only as a count. Stop takes effect after the current piece ends.
void WorkerLoop::Run() {
    while (!stop_.load(std::memory_order_relaxed)) {
        work_();
        pieces_.fetch_add(1, std::memory_order_relaxed);
    }
}

// Example: rates 200 and 170 give 100 and 85, in the same order as `speeds`.
std::vector<int> SpeedPercents(const std::vector<ProcessorSpeed>& speeds) {
    const double fastest = Fastest(speeds);
    std::vector<int> percents;
    for (const ProcessorSpeed& speed : speeds) {
        percents.push_back(fastest > 0.0 ? static_cast<int>(std::lround(100.0 * speed.rate / fastest)) : 0);
    }
    return percents;
}

bool ProcessorsUneven(const std::vector<ProcessorSpeed>& speeds) {
    if (speeds.size() < 2) {
        return false;
    }
    const auto [slowest, fastest] = std::minmax_element(speeds.begin(), speeds.end(), Slower);
    // The negated comparisons also return false for NaN rates. Example: fastest 200 and slowest
    // 160 pass, since 160 < 170; then the rank test decides.
    if (!(fastest->rate > 0.0) || !(slowest->rate < machine_check::kUnevenBelow * fastest->rate)) {
        return false;
    }
    return statistics::MannWhitney(slowest->rounds, fastest->rounds).p < statistics::kSignificance;
}

bool StealWorthTelling(double stealPercent) {
    // The value as the JSON writes it ("%.*f"), read back.
    char kept[400];
    // The buffer holds any double printed with %f. Example: 2.004 is kept as "2.00", which is not
    // above 2 and so is not told. An unknown -1 is never told.
    std::snprintf(kept, sizeof kept, "%.*f", machine_check::kStealDecimals, stealPercent);
    return std::strtod(kept, nullptr) > machine_check::kStealAbovePercent;
}

MachineNoteFacts NoteFactsOf(const MachineCheck& check) {
    MachineNoteFacts facts;
    facts.uneven = ProcessorsUneven(check.speeds);
    const std::vector<int> percents = SpeedPercents(check.speeds);
    for (size_t i = 0; i < check.speeds.size(); ++i) {
        // percents[i] belongs to speeds[i], since SpeedPercents keeps the order.
        facts.percents.emplace_back(check.speeds[i].processor, percents[i]);
    }
    facts.stealPercent = check.stealPercent;
    return facts;
}

std::vector<std::string> MachineNoteLines(const MachineNoteFacts& facts) {
    std::vector<std::string> lines;
    char line[160];
    if (facts.uneven) {
        // The list the line announces, when there is one (a JSON may say
        // "uneven" without the speeds).
        lines.push_back(std::string("The processors ran the same code at different speeds just before this run") +
                        (facts.percents.empty() ? "." : ":"));
        for (const auto& speed : facts.percents) {
            std::snprintf(line, sizeof line, "  processor %-4d %4d %% of the fastest", speed.first, speed.second);
            lines.push_back(line);
        }
        lines.push_back("Something else runs on this machine or its host: scores from it will not repeat.");
    }
    if (StealWorthTelling(facts.stealPercent)) {
        std::snprintf(line, sizeof line,
                      "The host took %.1f %% of the processors' time during this run (steal time): scores from "
                      "this machine will not repeat.",
                      facts.stealPercent);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> MachineNoteLines(const MachineCheck& check) { return MachineNoteLines(NoteFactsOf(check)); }

MachineCheck ProbeProcessors(MachinePlatform& platform, ProbeWork work) {
    MachineCheck check;
    check.probed = true;
    const std::vector<int> processors = platform.UsableProcessors();
    // The result still says probed, but it holds no speeds.
    if (processors.size() < 2 || !platform.StartWorker(work)) {
        return check;
    }
    const ProbePlan plan = PlanOfProbe(static_cast<int>(processors.size()));
    std::vector<std::vector<double>> rounds(processors.size());
    for (int round = 0; round < plan.rounds; ++round) {
        for (size_t i = 0; i < processors.size(); ++i) {
            // A processor the worker could not be moved to gets no round for this visit.
            if (!platform.MoveWorkerTo(processors[i])) {
                continue;
            }
            // The pieces finished while this thread sleeps: the time the
            // worker waits for the processor counts against it.
            const uint64_t piecesBefore = platform.WorkerPieces();
            const double start = platform.Seconds();
            platform.Sleep(plan.visitSeconds);
            const uint64_t piecesAfter = platform.WorkerPieces();
            const double end = platform.Seconds();
            // end > start guards the division below against zero time.
            if (end > start) {
                rounds[i].push_back(static_cast<double>(piecesAfter - piecesBefore) / (end - start));
            }
        }
    }
    // Processors without rounds are left out, so `speeds` can be shorter than `processors`.
    for (size_t i = 0; i < processors.size(); ++i) {
        if (!rounds[i].empty()) {
            check.speeds.push_back(SpeedOfRounds(processors[i], std::move(rounds[i])));
        }
    }
    // The worker ends where it was given the most time: on a processor that
    // gives it none, the wait for its end could be longer than the probe.
    if (!check.speeds.empty()) {
        platform.MoveWorkerTo(std::max_element(check.speeds.begin(), check.speeds.end(), Slower)->processor);
    }
    platform.StopWorker();
    return check;
}

double StealPercent(uint64_t stealBefore, uint64_t totalBefore, uint64_t stealAfter, uint64_t totalAfter) {
    // Counters that went backwards, or a total that did not grow, give -1. Example: steal going
    // from 10 to 30 while the total goes from 1000 to 2000 gives 2.0 %.
    if (totalAfter <= totalBefore || stealAfter < stealBefore) {
        return -1.0;
    }
    return 100.0 * static_cast<double>(stealAfter - stealBefore) / static_cast<double>(totalAfter - totalBefore);
}

}  // namespace korvanti
