// The kernels run as copies: each copy in a worker process (here
// copy_state_worker, korvanti-cli's worker that also reports its state).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "copies.h"
#include "run_driver.h"

namespace korvanti {
namespace {

std::string WorkerPath() {
    std::string path = ThisProgramPath();
    path.erase(path.find_last_of("/\\") + 1);
#if defined(_WIN32)
    return path + "copy_state_worker.exe";
#else
    return path + "copy_state_worker";
#endif
}

struct CopyState {
    long process = 0;
    std::string digest;
};

CopyState StateOf(const CopyReport& report) {
    CopyState state;
    std::istringstream(report.state) >> state.process >> state.digest;
    return state;
}

// Every copy leaves its kernel's globals as one copy alone does, measurement
// after measurement (Floating point unit's generator goes on from call to
// call), and each copy is a process of its own: no copy's memory, and so no
// cache line one copy writes, is another copy's.
TEST(CopiedKernels, EveryCopyDoesTheWorkOfASingleRunInProcessesOfItsOwn) {
    const RunTable& table = ProgramRunTable();
    for (size_t i = 0; i < table.rowCount; ++i) {
        const TestRow& row = table.rows[i];
        const int32_t loops = row.loops > 4 ? row.loops / 4 : row.loops;
        CopiesRunner single(WorkerPath());
        CopiesRunner copied(WorkerPath());
        for (int measurement = 1; measurement <= 2; ++measurement) {
            uint64_t score = 0;
            ASSERT_TRUE(single.MeasureCopies(row, loops, 1, score)) << single.error();
            ASSERT_EQ(single.reports().size(), 1u);
            const CopyState alone = StateOf(single.reports()[0]);
            ASSERT_FALSE(alone.digest.empty()) << single.reports()[0].state;

            ASSERT_TRUE(copied.MeasureCopies(row, loops, 3, score)) << copied.error();
            ASSERT_EQ(copied.reports().size(), 3u);
            std::set<long> processes{ThisProcessId(), alone.process};
            for (const CopyReport& report : copied.reports()) {
                const CopyState state = StateOf(report);
                EXPECT_EQ(state.digest, alone.digest) << row.code << " measurement " << measurement;
                EXPECT_TRUE(processes.insert(state.process).second) << row.code << ": a process twice";
                EXPECT_GT(report.score, 0u) << row.code;
            }
        }
    }
}

// One copy alone scores what it measured of itself, 1.00 within 0.01, for
// every test: time the kernel does not time (its set-up between timed
// stretches, the release of the copies, the clock's millisecond truncation)
// stays out of the copies' time, so that a scaling measures what copies
// share and nothing else.
TEST(CopiedKernels, OneCopyScoresItsOwnScore) {
    const RunTable& table = ProgramRunTable();
    CopiesRunner runner(WorkerPath());
    for (size_t i = 0; i < table.rowCount; ++i) {
        const TestRow& row = table.rows[i];
        const int32_t loops = std::min(row.maxLoops(), row.loops * 4);
        uint64_t score = 0;
        ASSERT_TRUE(runner.MeasureCopies(row, loops, 1, score)) << runner.error();
        const CopyReport& report = runner.reports().at(0);
        ASSERT_GT(report.score, 0u) << row.code;
        const double ratio = static_cast<double>(score) / report.score;
        std::printf("%c: one copy %llu, its own score %u, ratio %.4f (%lld ms timed of %.1f ms)\n", row.code,
                    static_cast<unsigned long long>(score), static_cast<unsigned>(report.score), ratio,
                    static_cast<long long>(report.timedMs), (report.endSeconds - report.beginSeconds) * 1000.0);
        EXPECT_NEAR(ratio, 1.0, 0.01) << row.code;
    }
}

TEST(CopiedKernels, AWorkerThatCannotStartIsAFailureWithItsReason) {
    CopiesRunner copies(WorkerPath() + "-missing");
    uint64_t score = 7;
    EXPECT_FALSE(copies.MeasureCopies(ProgramRunTable().rows[0], 1, 2, score));
    EXPECT_NE(copies.error().find("-missing"), std::string::npos) << copies.error();
}

}  // namespace
}  // namespace korvanti
