/*
 * Checks RunDhrystone against a fake clock: the score as whole runs per millisecond, the two clock
 * stamps taken around the timed loop, and the global state in the dhrystone namespace that set-up,
 * the runs and the release of the records leave behind. Every test reads those shared globals
 * right after its own call, since the next call overwrites them.
 */
#include "dhrystone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_clock.h"

namespace korvanti {
namespace {

using testing::FakeClock;

TEST(Dhrystone, ScoreIsWholeRunsPerMillisecond) {
    // Worked cases: 800000 runs in 400 ms give 2000; in 401 ms they give 1995.01, cut to 1995;
    // zero or negative elapsed time, or zero runs, give 0.
    struct Case { int32_t runs; int ms; uint32_t score; };
    const Case cases[] = {
        {800000, 400, 2000}, {800000, 401, 1995}, {800000, 0, 0}, {0, 400, 0}, {1000, -20, 0},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        clock.Intervals({c.ms});
        EXPECT_EQ(RunDhrystone(c.runs), c.score) << c.runs << " runs in " << c.ms << " ms";
        EXPECT_EQ(clock.readings(), 2u);  // exactly the two stamps around the loop
    }
}

TEST(Dhrystone, RecordsAreSetUpBeforeAndReleasedAfterTheStamps) {
    FakeClock clock;
    using namespace dhrystone;
    struct Seen { bool records; int32_t globIntComp; int32_t cell; };
    std::vector<Seen> seen;
    // The callback runs at each clock reading, so seen[0] holds the state after set-up and seen[1]
    // the state after the runs but before the records are released.
    clock.AtEachReading([&](size_t) {
        const bool records = ptrGlob != nullptr && nextPtrGlob != nullptr;
        seen.push_back({records, records ? ptrGlob->intComp : 0, arr2Glob[8][7]});
    });
    RunDhrystone(100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].records);
    EXPECT_EQ(seen[0].globIntComp, 40);
    // Set-up puts 10 in this cell and each run adds one, so 100 runs end at 110.
    EXPECT_EQ(seen[0].cell, 10);
    EXPECT_TRUE(seen[1].records);
    EXPECT_EQ(seen[1].globIntComp, 17);
    EXPECT_EQ(seen[1].cell, 110);
    EXPECT_EQ(ptrGlob, nullptr);
}

TEST(Dhrystone, FinalStateMatchesThePublishedProgram) {
    FakeClock clock;
    RunDhrystone(1000);
    using namespace dhrystone;
    EXPECT_EQ(intGlob, 5);
    EXPECT_TRUE(boolGlob);
    EXPECT_EQ(ch1Glob, 'A');
    EXPECT_EQ(ch2Glob, 'B');
    EXPECT_EQ(arr1Glob[8], 7);
    EXPECT_EQ(lastLocals.int1, 5);
    EXPECT_EQ(lastLocals.int2, 13);
    EXPECT_EQ(lastLocals.int3, 7);
    EXPECT_EQ(lastLocals.enumLoc, Ident2);
    EXPECT_STREQ(lastLocals.str1, "DHRYSTONE PROGRAM, 1'ST STRING");
    EXPECT_STREQ(lastLocals.str2, "DHRYSTONE PROGRAM, 2'ND STRING");
    EXPECT_EQ(lastLocals.globDiscr, Ident1);
    EXPECT_EQ(lastLocals.globEnumComp, Ident3);
    EXPECT_EQ(lastLocals.globIntComp, 17);
    EXPECT_EQ(lastLocals.nextDiscr, Ident1);
    EXPECT_EQ(lastLocals.nextEnumComp, Ident2);
    EXPECT_EQ(lastLocals.nextIntComp, 18);
    // Both records are released.
    EXPECT_EQ(ptrGlob, nullptr);
    EXPECT_EQ(nextPtrGlob, nullptr);
}

TEST(Dhrystone, ArrayCellCountsRunsAfterEveryCallsSetUp) {
    FakeClock clock;
    RunDhrystone(1234);  // an earlier call leaves its own count behind
    // Set-up resets the cell to 10 on every call, so 1234 runs give 1244, and the next call's
    // 800000 runs give 800010 rather than adding to 1244.
    EXPECT_EQ(dhrystone::arr2Glob[8][7], 1244);
    RunDhrystone(800000);
    EXPECT_EQ(dhrystone::arr2Glob[8][7], 800010);
}

TEST(Dhrystone, ZeroRunsLeaveTheStateOfSetUp) {
    FakeClock clock;
    clock.Intervals({50});
    EXPECT_EQ(RunDhrystone(0), 0u);
    EXPECT_EQ(dhrystone::arr2Glob[8][7], 10);
    EXPECT_EQ(dhrystone::intGlob, 0);
    EXPECT_EQ(dhrystone::ch1Glob, ' ');
}

}  // namespace
}  // namespace korvanti
