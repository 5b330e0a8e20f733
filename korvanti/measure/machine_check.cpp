#include "machine_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvanti {

namespace {

MachinePlatform* installedPlatform = nullptr;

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

std::vector<int> SpeedPercents(const std::vector<ProcessorSpeed>& speeds) {
    const double fastest = Fastest(speeds);
    std::vector<int> percents;
    for (const ProcessorSpeed& speed : speeds) {
        percents.push_back(fastest > 0.0 ? static_cast<int>(std::lround(100.0 * speed.rate / fastest)) : 0);
    }
    return percents;
}

bool ProcessorsUneven(const std::vector<ProcessorSpeed>& speeds) {
    const double fastest = Fastest(speeds);
    if (speeds.size() < 2 || !(fastest > 0.0)) {
        return false;
    }
    for (const ProcessorSpeed& speed : speeds) {
        if (speed.rate < machine_check::kUnevenBelow * fastest) {
            return true;
        }
    }
    return false;
}

bool StealWorthTelling(double stealPercent) {
    // The value as the JSON writes it ("%.*f"), read back.
    char kept[400];
    std::snprintf(kept, sizeof kept, "%.*f", machine_check::kStealDecimals, stealPercent);
    return std::strtod(kept, nullptr) > machine_check::kStealAbovePercent;
}

MachineNoteFacts NoteFactsOf(const MachineCheck& check) {
    MachineNoteFacts facts;
    facts.uneven = ProcessorsUneven(check.speeds);
    const std::vector<int> percents = SpeedPercents(check.speeds);
    for (size_t i = 0; i < check.speeds.size(); ++i) {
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
    if (processors.size() < 2) {
        return check;
    }
    const double share = machine_check::kProbeSeconds / static_cast<double>(processors.size());
    for (int processor : processors) {
        if (!platform.PinTo(processor)) {
            continue;
        }
        // One piece first, so that the thread has moved and is warm there.
        work();
        const double start = platform.Seconds();
        double now = start;
        long pieces = 0;
        do {
            work();
            ++pieces;
            now = platform.Seconds();
        } while (now - start < share);
        check.speeds.push_back({processor, static_cast<double>(pieces) / (now - start)});
    }
    platform.Unpin();
    return check;
}

double StealPercent(uint64_t stealBefore, uint64_t totalBefore, uint64_t stealAfter, uint64_t totalAfter) {
    if (totalAfter <= totalBefore || stealAfter < stealBefore) {
        return -1.0;
    }
    return 100.0 * static_cast<double>(stealAfter - stealBefore) / static_cast<double>(totalAfter - totalBefore);
}

}  // namespace korvanti
