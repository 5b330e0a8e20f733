// The machine check: when processors that ran the same code at different
// speeds, or a host's steal time, are told; the probe's rounds over a fake
// machine whose processors differ; and the system's worker thread.
#include "machine_check.h"

#include <gtest/gtest.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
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

// Ten rounds within half a percent of `rate`, all different, as measured
// rounds are; the median is `rate` itself.
std::vector<double> Around(double rate, size_t rounds = machine_check::kProbeRounds) {
    const double offsets[] = {3, -2, 5, -5, 1, -1, 4, -3, 2, -4};
    std::vector<double> values;
    for (size_t i = 0; i < rounds; ++i) {
        values.push_back(rate + offsets[i] * rate / 1000.0);
    }
    return values;
}

ProcessorSpeed Steady(int processor, double rate, size_t rounds = machine_check::kProbeRounds) {
    return SpeedOfRounds(processor, Around(rate, rounds));
}

TEST(MachineCheck, TheNoteAppearsOnlyForProcessorsBelow85PercentInMostRoundsOrStealAbove2Percent) {
    const std::string uneven = "The processors ran the same code at different speeds just before this run:\n";
    const std::string repeatNot = "Something else runs on this machine or its host: scores from it will not repeat.\n";
    const struct {
        const char* name;
        std::vector<ProcessorSpeed> speeds;
        double steal;
        std::string note;
    } cases[] = {
        {"an idle machine: equal speeds, no steal",
         {Steady(0, 1000), Steady(1, 990), Steady(2, 1005), Steady(3, 1000)},
         0.0,
         ""},
        {"the slowest at 86 percent in every round", {Steady(0, 1000), Steady(1, 860)}, 1.0, ""},
        {"the slowest just at 85 percent", {Steady(0, 1000), Steady(1, 850)}, -1.0, ""},
        {"processor 1 at 84 percent in every round",
         {Steady(0, 1000), Steady(1, 840)},
         -1.0,
         uneven + "  processor 0     100 % of the fastest\n  processor 1      84 % of the fastest\n" + repeatNot},
        {"the processors' own numbers, not their places",
         {Steady(2, 500), Steady(5, 1000), Steady(7, 990)},
         0.5,
         uneven +
             "  processor 2      50 % of the fastest\n  processor 5     100 % of the fastest\n"
             "  processor 7      99 % of the fastest\n" +
             repeatNot},
        // Its median is 68 % of the fastest's, but in four rounds it was
        // faster than the fastest ever was: the rounds do not agree.
        {"processor 1 below 85 percent by its median, as fast as the fastest in four rounds",
         {Steady(0, 1000), SpeedOfRounds(1, {1020, 400, 1025, 500, 1030, 600, 1015, 700, 650, 550})},
         -1.0,
         ""},
        {"three rounds a side: no difference could hold", {Steady(0, 1000, 3), Steady(1, 500, 3)}, -1.0, ""},
        {"one processor: nothing to compare", {Steady(0, 1000)}, -1.0, ""},
        {"no speeds at all", {}, -1.0, ""},
        {"no piece finished anywhere", {SpeedOfRounds(0, {0, 0, 0, 0, 0}), SpeedOfRounds(1, {0, 0, 0, 0, 0})}, -1.0, ""},
        {"steal of exactly 2 percent", {Steady(0, 1000), Steady(1, 1000)}, 2.0, ""},
        {"steal above 2 percent",
         {Steady(0, 1000), Steady(1, 1000)},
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

// The probe's rounds: ten visits of each processor within 0.3 s, as long
// as a visit stays 5 ms or longer; then fewer rounds, but never fewer than
// five, the time then growing.
TEST(MachineCheck, TheProbeSharesItsTimeAmongRoundsAndProcessors) {
    const struct {
        int processors;
        int rounds;
        double visitSeconds;
    } cases[] = {
        {2, 10, 0.015}, {4, 10, 0.0075}, {6, 10, 0.005}, {8, 7, 0.3 / 56}, {12, 5, 0.005}, {64, 5, 0.005}, {0, 0, 0.0},
    };
    for (const auto& c : cases) {
        const ProbePlan plan = PlanOfProbe(c.processors);
        EXPECT_EQ(plan.rounds, c.rounds) << c.processors;
        EXPECT_NEAR(plan.visitSeconds, c.visitSeconds, 1e-12) << c.processors;
    }
}

// A machine whose processors give the probe's worker the speeds a test
// chooses, by processor and by the time since the probe began; the clock
// moves by the time the probe sleeps. Each visit's speed varies a little,
// as measured speeds do.
class FakeMachine : public MachinePlatform {
public:
    std::vector<int> processors;
    std::function<double(int processor, double at)> speed;  // pieces per second
    std::vector<int> refused;                               // the worker cannot be moved there
    bool workerStarts = true;
    std::vector<std::string> log;

    std::vector<int> UsableProcessors() override { return processors; }
    bool StartWorker(ProbeWork) override {
        log.push_back("start");
        return workerStarts;
    }
    bool MoveWorkerTo(int processor) override {
        if (std::find(refused.begin(), refused.end(), processor) != refused.end()) {
            log.push_back("refused " + std::to_string(processor));
            return false;
        }
        log.push_back("move " + std::to_string(processor));
        current_ = processor;
        return true;
    }
    uint64_t WorkerPieces() override { return static_cast<uint64_t>(pieces_); }
    void StopWorker() override { log.push_back("stop"); }
    void Sleep(double seconds) override {
        pieces_ += seconds * speed(current_, now_ - 100.0) * (1.0 + 0.001 * (visits_++ % 5));
        now_ += seconds;
    }
    bool ReadStealTicks(uint64_t&, uint64_t&) override { return false; }
    double Seconds() override { return now_; }
    double SecondsSinceStart() const { return now_ - 100.0; }

private:
    int current_ = -1;
    double pieces_ = 0.0;
    int visits_ = 0;
    double now_ = 100.0;
};

void NoWork() {}

std::vector<std::string> ProbeLog(const std::vector<int>& processors, int rounds, const std::string& last) {
    std::vector<std::string> log = {"start"};
    for (int round = 0; round < rounds; ++round) {
        for (int processor : processors) {
            log.push_back("move " + std::to_string(processor));
        }
    }
    log.push_back(last);
    log.push_back("stop");
    return log;
}

TEST(MachineCheck, AProcessorBusyWithSomethingElseInEveryRoundIsTheOneNamed) {
    FakeMachine machine;
    machine.processors = {0, 1, 3};
    // Processor 1 shares its time with a busy process: it gives half.
    machine.speed = [](int processor, double) { return processor == 1 ? 50500.0 : processor == 3 ? 101000.0 : 100000.0; };
    const MachineCheck check = ProbeProcessors(machine, NoWork);
    // Ten rounds, each visiting every processor; the worker ends on the fastest.
    EXPECT_EQ(machine.log, ProbeLog({0, 1, 3}, 10, "move 3"));
    ASSERT_EQ(check.speeds.size(), 3u);
    for (const ProcessorSpeed& speed : check.speeds) {
        EXPECT_EQ(speed.rounds.size(), 10u) << speed.processor;
    }
    EXPECT_EQ(SpeedPercents(check.speeds), (std::vector<int>{99, 50, 100}));
    EXPECT_TRUE(ProcessorsUneven(check.speeds));
    EXPECT_NE(Joined(MachineNoteLines(check)).find("processor 1      50 %"), std::string::npos);
    // The probe sleeps its time, however busy a processor is.
    EXPECT_NEAR(machine.SecondsSinceStart(), machine_check::kProbeSeconds, 1e-9);
}

// Every processor slower in the second half of the probe, as when other
// work starts on the machine: visited one after another, processor 1 would
// get all of the slow half and be named; in rounds both get their share.
TEST(MachineCheck, ASlowSpellOfTheWholeMachineNamesNoProcessor) {
    FakeMachine machine;
    machine.processors = {0, 1};
    machine.speed = [](int, double at) { return at < 0.14 ? 100000.0 : 40000.0; };
    const MachineCheck check = ProbeProcessors(machine, NoWork);
    ASSERT_EQ(check.speeds.size(), 2u);
    EXPECT_TRUE(MachineNoteLines(check).empty()) << Joined(MachineNoteLines(check));
}

TEST(MachineCheck, TheProbeComparesOnlyTheProcessorsItCouldMeasure) {
    const auto even = [](int, double) { return 100000.0; };
    // One processor: nothing to compare, no worker.
    FakeMachine single;
    single.processors = {0};
    single.speed = even;
    EXPECT_TRUE(ProbeProcessors(single, NoWork).speeds.empty());
    EXPECT_TRUE(single.log.empty());

    // No worker thread: looked, but nothing measured.
    FakeMachine threadless;
    threadless.processors = {0, 1};
    threadless.speed = even;
    threadless.workerStarts = false;
    const MachineCheck unmeasured = ProbeProcessors(threadless, NoWork);
    EXPECT_TRUE(unmeasured.probed);
    EXPECT_TRUE(unmeasured.speeds.empty());
    EXPECT_EQ(threadless.log, (std::vector<std::string>{"start"}));

    // A processor the worker may not go to gets no speed; the others are
    // compared (processor 2 half as fast).
    FakeMachine refusing;
    refusing.processors = {0, 1, 2};
    refusing.refused = {1};
    refusing.speed = [](int processor, double) { return processor == 2 ? 50000.0 : 100000.0; };
    const MachineCheck check = ProbeProcessors(refusing, NoWork);
    ASSERT_EQ(check.speeds.size(), 2u);
    EXPECT_EQ(check.speeds[0].processor, 0);
    EXPECT_EQ(check.speeds[1].processor, 2);
    EXPECT_EQ(SpeedPercents(check.speeds), (std::vector<int>{100, 50}));
    EXPECT_TRUE(ProcessorsUneven(check.speeds));
    EXPECT_EQ(std::count(refusing.log.begin(), refusing.log.end(), "refused 1"), 10);
}

// The system's worker: a thread of its own, moved where the probe says,
// counting its pieces, and gone once stopped.
std::atomic<uint64_t> systemPieces{0};
std::atomic<int> systemProcessor{-1};

void SystemPiece() {
#if defined(__linux__)
    systemProcessor.store(sched_getcpu());
#endif
    systemPieces.fetch_add(1);
}

TEST(MachineCheck, TheSystemsWorkerRunsWhereItIsMovedUntilStopped) {
    MachinePlatform& system = SystemMachinePlatform();
    const std::vector<int> processors = system.UsableProcessors();
    ASSERT_FALSE(processors.empty());
    ASSERT_TRUE(system.StartWorker(SystemPiece));
    EXPECT_FALSE(system.MoveWorkerTo(-1));
    ASSERT_TRUE(system.MoveWorkerTo(processors.back()));
    // Its count grows, once the processor gives it time (the machine may be busy).
    const uint64_t before = system.WorkerPieces();
    for (int wait = 0; wait < 1000 && system.WorkerPieces() < before + 1000; ++wait) {
        system.Sleep(0.01);
    }
    EXPECT_GE(system.WorkerPieces(), before + 1000);
#if defined(__linux__)
    EXPECT_EQ(systemProcessor.load(), processors.back());
#endif
    system.StopWorker();
    const uint64_t stopped = systemPieces.load();
    system.Sleep(0.02);
    EXPECT_EQ(systemPieces.load(), stopped);
}

}  // namespace
}  // namespace korvanti
