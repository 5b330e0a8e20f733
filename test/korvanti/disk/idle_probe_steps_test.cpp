// The CPU idle probe's samples step by step, in its probe build: how many
// divisions a sample makes and the values its chain starts from.
#include <gtest/gtest.h>

#include "cpu_idle_probe.h"
#include "fake_clock.h"
#include "kernel_probe.h"

namespace korvanti {
namespace {

TEST(IdleProbeSteps, EverySampleIsAMillionDivisionsThatCarryXAndYOn) {
    testing::FakeClock clock;
    clock.Step(20);
    // Cleared at the third stamp: the second sample is under way and is the last.
    clock.AtEachReading([](size_t reading) {
        if (reading == 2) {
            probeRunning.store(false);
        }
    });
    probes::Reset();
    probeRunning.store(true);
    CpuIdleProbe();
    ASSERT_EQ(probes::idleProbeSamples.size(), 2u);
    EXPECT_EQ(probes::idleProbeSamples[0].divisions, 1000000);
    EXPECT_EQ(probes::idleProbeSamples[1].divisions, 1000000);
    // 10 and -5 to begin with; after an even number of steps x is 6 and y -5
    // again, and the second sample goes on from there.
    EXPECT_EQ(probes::idleProbeSamples[0].xAtStart, 10);
    EXPECT_EQ(probes::idleProbeSamples[0].yAtStart, -5);
    EXPECT_EQ(probes::idleProbeSamples[1].xAtStart, 6);
    EXPECT_EQ(probes::idleProbeSamples[1].yAtStart, -5);
    EXPECT_EQ(probeAverageMs.load(), 20.0);
}

}  // namespace
}  // namespace korvanti
