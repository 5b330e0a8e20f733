// The machine check: when processors that ran the same code at different
// speeds, or a host's steal time, are told, and the probe over a fake
// machine whose processors differ.
#include "machine_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanti {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(MachineCheck, TheNoteAppearsOnlyForProcessorsBelow85PercentOrStealAbove2Percent) {
    const std::string uneven = "The processors ran the same code at different speeds just before this run:\n";
    const std::string repeatNot = "Something else runs on this machine or its host: scores from it will not repeat.\n";
    const struct {
        const char* name;
        std::vector<ProcessorSpeed> speeds;
        double steal;
        std::string note;
    } cases[] = {
        {"an idle machine: equal speeds, no steal", {{0, 1000}, {1, 990}, {2, 1005}, {3, 1000}}, 0.0, ""},
        {"the slowest at 86 percent", {{0, 1000}, {1, 860}}, 1.0, ""},
        {"the slowest just at 85 percent", {{0, 1000}, {1, 850}}, -1.0, ""},
        {"processor 1 at 84 percent",
         {{0, 1000}, {1, 840}},
         -1.0,
         uneven + "  processor 0     100 % of the fastest\n  processor 1      84 % of the fastest\n" + repeatNot},
        {"the processors' own numbers, not their places",
         {{2, 500}, {5, 1000}, {7, 990}},
         0.5,
         uneven +
             "  processor 2      50 % of the fastest\n  processor 5     100 % of the fastest\n"
             "  processor 7      99 % of the fastest\n" +
             repeatNot},
        {"one processor: nothing to compare", {{0, 1000}}, -1.0, ""},
        {"no speeds at all", {}, -1.0, ""},
        {"no piece finished anywhere", {{0, 0}, {1, 0}}, -1.0, ""},
        {"steal of exactly 2 percent", {{0, 1000}, {1, 1000}}, 2.0, ""},
        {"steal above 2 percent",
         {{0, 1000}, {1, 1000}},
         7.25,
         "The host took 7.2 % of the processors' time during this run (steal time): scores from this machine will "
         "not repeat.\n"},
    };
    for (const auto& c : cases) {
        MachineCheck check;
        check.probed = true;
        check.speeds = c.speeds;
        check.stealPercent = c.steal;
        EXPECT_EQ(Joined(MachineNoteLines(check)), c.note) << c.name;
    }
}

TEST(MachineCheck, StealIsTheStolenShareOfTheTicksBetweenTwoReadings) {
    EXPECT_DOUBLE_EQ(StealPercent(100, 10000, 150, 11000), 5.0);
    EXPECT_DOUBLE_EQ(StealPercent(100, 10000, 100, 11000), 0.0);
    EXPECT_LT(StealPercent(100, 10000, 150, 10000), 0.0);  // no time passed
    EXPECT_LT(StealPercent(100, 10000, 90, 11000), 0.0);   // counters went back
}

// Processors whose pieces of work take given times: the probe pins itself to
// each in turn, and the clock moves by that processor's time per piece.
class FakeMachine : public MachinePlatform {
public:
    std::vector<int> processors;
    std::vector<double> secondsPerPiece;  // by place in `processors`
    std::vector<std::string> log;

    std::vector<int> UsableProcessors() override { return processors; }
    bool PinTo(int processor) override {
        log.push_back("pin " + std::to_string(processor));
        for (size_t i = 0; i < processors.size(); ++i) {
            if (processors[i] == processor) {
                current_ = i;
            }
        }
        return true;
    }
    void Unpin() override { log.push_back("unpin"); }
    bool ReadStealTicks(uint64_t&, uint64_t&) override { return false; }
    double Seconds() override { return now_; }
    void Piece() { now_ += secondsPerPiece[current_]; }

    static FakeMachine* running;

private:
    size_t current_ = 0;
    double now_ = 100.0;
};
FakeMachine* FakeMachine::running = nullptr;

void FakePiece() { FakeMachine::running->Piece(); }

TEST(MachineCheck, AProcessorBusyWithSomethingElseIsTheOneNamed) {
    FakeMachine machine;
    FakeMachine::running = &machine;
    machine.processors = {0, 1, 3};
    // Processor 1 shares its time with a busy process: each piece takes twice as long.
    machine.secondsPerPiece = {0.001, 0.002, 0.001};
    const MachineCheck check = ProbeProcessors(machine, FakePiece);
    EXPECT_EQ(machine.log, (std::vector<std::string>{"pin 0", "pin 1", "pin 3", "unpin"}));
    ASSERT_EQ(check.speeds.size(), 3u);
    EXPECT_EQ(SpeedPercents(check.speeds), (std::vector<int>{100, 50, 100}));
    EXPECT_TRUE(ProcessorsUneven(check.speeds));
    EXPECT_NE(Joined(MachineNoteLines(check)).find("processor 1      50 %"), std::string::npos);
    // The whole probe stays within its time (each processor's share, plus
    // one piece at its end and the one that warms it up).
    EXPECT_LE(machine.Seconds() - 100.0, machine_check::kProbeSeconds + 3 * 2 * 0.002 + 1e-9);

    // An idle machine: the same speed everywhere, no note.
    FakeMachine idle;
    FakeMachine::running = &idle;
    idle.processors = {0, 1};
    idle.secondsPerPiece = {0.001, 0.001};
    EXPECT_TRUE(MachineNoteLines(ProbeProcessors(idle, FakePiece)).empty());

    // One processor: nothing to compare, nothing pinned.
    FakeMachine single;
    FakeMachine::running = &single;
    single.processors = {0};
    single.secondsPerPiece = {0.001};
    EXPECT_TRUE(ProbeProcessors(single, FakePiece).speeds.empty());
    EXPECT_TRUE(single.log.empty());
}

}  // namespace
}  // namespace korvanti
