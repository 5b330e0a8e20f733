// The CPU idle probe: its samples and running mean on a scripted clock, and
// its real thread at the lowest priority.
#include "cpu_idle_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "milli_clock.h"

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace korvanti {
namespace {

using ::testing::ElementsAre;

// A clock whose readings are given times (ms); at one reading it clears
// probeRunning, as the disk test would from its own thread. Every reading
// notes the probe's average as it stood.
struct ScriptedClock {
    std::vector<int> times;
    size_t clearAtReading = 0;  // 1-based; 0: never
    size_t readings = 0;
    std::vector<double> averages;
};
ScriptedClock script;

MilliClock ReadScriptedClock() {
    script.averages.push_back(probeAverageMs.load());
    const int ms = script.times.at(script.readings++);
    if (script.readings == script.clearAtReading) {
        probeRunning.store(false);
    }
    MilliClock stamp;
    stamp.seconds = 1700000000 + ms / 1000;
    stamp.milliseconds = static_cast<uint16_t>(ms % 1000);
    return stamp;
}

class ScriptedProbe : public ::testing::Test {
protected:
    void SetUp() override {
        WaitForCpuIdleProbe();  // no probe thread may read this clock
        previous_ = SetMilliClockSource(&ReadScriptedClock);
    }
    void TearDown() override {
        SetMilliClockSource(previous_);
        probeRunning.store(false);
    }
    // Runs the probe's body on this thread.
    void Run(std::vector<int> times, size_t clearAtReading, bool runningAtStart = true) {
        script = ScriptedClock{std::move(times), clearAtReading, 0, {}};
        probeAverageMs.store(99.0);
        probeRunning.store(runningAtStart);
        CpuIdleProbe();
    }

private:
    MilliClockSource previous_ = nullptr;
};

TEST_F(ScriptedProbe, KeepsTheRunningMeanOfItsSamples) {
    // Samples of 30 and 40 ms; the flag is cleared during the second.
    Run({0, 30, 30, 70}, 4);
    EXPECT_EQ(script.readings, 4u);
    // Reset to 0.0 before the first stamp, 30.0 after the first sample.
    EXPECT_THAT(script.averages, ElementsAre(0.0, 0.0, 30.0, 30.0));
    EXPECT_EQ(probeAverageMs.load(), 35.0);
}

TEST_F(ScriptedProbe, TheSampleUnderWayWhenStoppedStillCounts) {
    Run({1000, 1012}, 1);  // cleared right at the first stamp
    EXPECT_EQ(script.readings, 2u);
    EXPECT_EQ(probeAverageMs.load(), 12.0);
}

TEST_F(ScriptedProbe, StartedAlreadyStoppedTakesNoSample) {
    Run({}, 0, false);
    EXPECT_EQ(script.readings, 0u);
    EXPECT_EQ(probeAverageMs.load(), 0.0);
}

// ---- the real probe thread ----

// The threads of this process other than the calling one that run at the
// lowest priority the probe asks for.
int ThreadsAtIdlePriority() {
    int count = 0;
#if defined(_WIN32)
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) {
            continue;
        }
        if (HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID)) {
            count += GetThreadPriority(thread) == THREAD_PRIORITY_LOWEST ? 1 : 0;
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
#else
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* task = tasks ? readdir(tasks) : nullptr) {
        const int id = std::atoi(task->d_name);
        if (id > 0 && id != gettid()) {
            count += sched_getscheduler(id) == SCHED_IDLE ? 1 : 0;
        }
    }
    if (tasks != nullptr) {
        closedir(tasks);
    }
#endif
    return count;
}

int CallingThreadPriority() {
#if defined(_WIN32)
    return GetThreadPriority(GetCurrentThread());
#else
    return sched_getscheduler(0);
#endif
}

TEST(CpuIdleProbeThread, SamplesAtTheLowestPriorityUntilStopped) {
    const int ownPriority = CallingThreadPriority();
    ASSERT_EQ(ThreadsAtIdlePriority(), 0);
    StartCpuIdleProbe();
    EXPECT_TRUE(probeRunning.load());
    // Linux: the thread sets its own policy as it begins.
    int idle = 0;
    for (int i = 0; i < 500 && idle == 0; ++i) {
        idle = ThreadsAtIdlePriority();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(CallingThreadPriority(), ownPriority);  // this thread keeps its own
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    StopCpuIdleProbe();
    EXPECT_FALSE(probeRunning.load());
    WaitForCpuIdleProbe();
    EXPECT_EQ(ThreadsAtIdlePriority(), 0);
    // At least the sample under way when it was stopped: a million dependent
    // divisions take milliseconds on any processor.
    EXPECT_GT(probeAverageMs.load(), 0.0);
}

TEST(CpuIdleProbeThread, ANewProbeStartsAfterThePreviousOneHasEnded) {
    StartCpuIdleProbe();
    StopCpuIdleProbe();
    StartCpuIdleProbe();  // waits for the first one's last sample
    EXPECT_TRUE(probeRunning.load());
    // Had the first one been left running, it would now find the flag set
    // again and sample beside the second.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ThreadsAtIdlePriority(), 1);
    StopCpuIdleProbe();
    WaitForCpuIdleProbe();
    EXPECT_EQ(ThreadsAtIdlePriority(), 0);
}

}  // namespace
}  // namespace korvanti
