// The work blocks of the Matrix operations and Memory throughput tests: their
// sizes, and their order against the clock stamps (what lies inside the
// timed intervals), that they are all released, and that a failed allocation
// ends the test with std::bad_alloc without leaking what it already holds.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "matrix_operations.h"
#include "memory_throughput.h"
#include "work_block.h"

namespace korvanti {
namespace {

using testing::FakeClock;

// Records every block, and every block and stamp in one sequence of events
// when given the clock; fails the allocation with index failAt (if set).
class TrackingAllocator {
public:
    explicit TrackingAllocator(int failAt = -1, FakeClock* clock = nullptr) {
        failAt_ = failAt;
        sizes().clear();
        zeroed().clear();
        events().clear();
        live() = 0;
        peak() = 0;
        previous_ = SetWorkBlockAllocator({&Obtain, &Release});
        if (clock != nullptr) {
            clock->AtEachReading([](size_t) { events().push_back("stamp"); });
        }
    }
    ~TrackingAllocator() { SetWorkBlockAllocator(previous_); }
    TrackingAllocator(const TrackingAllocator&) = delete;
    TrackingAllocator& operator=(const TrackingAllocator&) = delete;

    static std::vector<size_t>& sizes() { static std::vector<size_t> v; return v; }
    static std::vector<bool>& zeroed() { static std::vector<bool> v; return v; }
    static int& live() { static int n = 0; return n; }
    static int& peak() { static int n = 0; return n; }
    // "obtain BYTES", "release" and "stamp", in the order they happened.
    static std::vector<std::string>& events() { static std::vector<std::string> v; return v; }

private:
    static void* Obtain(size_t bytes, bool zero) {
        if (static_cast<int>(sizes().size()) == failAt_) {
            sizes().push_back(0);
            zeroed().push_back(zero);
            return nullptr;
        }
        sizes().push_back(bytes);
        zeroed().push_back(zero);
        events().push_back("obtain " + std::to_string(bytes));
        void* block = zero ? std::calloc(bytes, 1) : std::malloc(bytes);
        if (block != nullptr && ++live() > peak()) {
            peak() = live();
        }
        return block;
    }
    static void Release(void* block) {
        events().push_back("release");
        --live();
        std::free(block);
    }

    static inline int failAt_ = -1;
    WorkBlockAllocator previous_{};
};

TEST(MemoryThroughput, TenGrowingBlocksPerPassOneAtATimeEachFillAloneTimed) {
    FakeClock clock;
    TrackingAllocator allocator(-1, &clock);
    RunMemoryThroughput(2);
    std::vector<size_t> expected;
    std::vector<std::string> events;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t m = 2; m <= 1024; m *= 2) {
            expected.push_back(m * 16384);
            // Allocation and release lie outside the block's two stamps.
            events.insert(events.end(), {"obtain " + std::to_string(m * 16384), "stamp", "stamp", "release"});
        }
    }
    EXPECT_EQ(TrackingAllocator::sizes(), expected);
    EXPECT_EQ(TrackingAllocator::events(), events);
    EXPECT_EQ(TrackingAllocator::peak(), 1);
    EXPECT_EQ(TrackingAllocator::live(), 0);
}

TEST(MatrixOperations, ThreeZeroedBlocksPerPassObtainedInsideReleasedOutsideTheStamps) {
    FakeClock clock;
    TrackingAllocator allocator(-1, &clock);
    RunMatrixOperations(2);
    const std::vector<size_t> expected = {675840, 675840, 108900, 675840, 675840, 108900};
    EXPECT_EQ(TrackingAllocator::sizes(), expected);
    const std::vector<std::string> onePass = {"stamp",   "obtain 675840", "obtain 675840", "obtain 108900",
                                              "stamp",   "release",       "release",       "release"};
    std::vector<std::string> events = onePass;
    events.insert(events.end(), onePass.begin(), onePass.end());
    EXPECT_EQ(TrackingAllocator::events(), events);
    EXPECT_EQ(TrackingAllocator::zeroed(), std::vector<bool>(6, true));
    EXPECT_EQ(TrackingAllocator::peak(), 3);
    EXPECT_EQ(TrackingAllocator::live(), 0);
}

TEST(WorkBlocks, FailedAllocationThrowsAndReleasesWhatWasHeld) {
    struct Case { const char* test; uint32_t (*run)(int32_t); int32_t count; int failAt; };
    const Case cases[] = {
        {"matrix", RunMatrixOperations, 1, 0},  // left
        {"matrix", RunMatrixOperations, 1, 1},  // right, left held
        {"matrix", RunMatrixOperations, 2, 5},  // product of the second pass
        {"memory", RunMemoryThroughput, 5, 0},
        {"memory", RunMemoryThroughput, 5, 9},  // the 16 MB block
        {"memory", RunMemoryThroughput, 5, 23},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        TrackingAllocator allocator(c.failAt);
        EXPECT_THROW(c.run(c.count), std::bad_alloc) << c.test << " failing at " << c.failAt;
        EXPECT_EQ(TrackingAllocator::live(), 0) << c.test << " failing at " << c.failAt;
        EXPECT_EQ(TrackingAllocator::sizes().size(), static_cast<size_t>(c.failAt) + 1);
    }
}

#ifndef _WIN32
// Natively every block is made of pages the process has not touched: the C
// library's heap would give a released 16 MB block's pages to the next one.
TEST(WorkBlocks, EveryBlockIsFreshPages) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = 16u << 20;
    for (int round = 0; round < 3; ++round) {
        WorkBlock block(bytes, false);
        // The whole pages of the block.
        const uintptr_t first = (reinterpret_cast<uintptr_t>(block.as<void>()) + page - 1) / page * page;
        std::vector<unsigned char> resident(bytes / page - 1);
        ASSERT_EQ(mincore(reinterpret_cast<void*>(first), resident.size() * page, resident.data()), 0);
        size_t touched = 0;
        for (unsigned char r : resident) touched += r & 1;
        EXPECT_EQ(touched, 0u) << "round " << round;
        volatile int32_t* data = block.as<int32_t>();
        for (size_t i = 0; i < bytes / 4; i += page / 4) data[i] = 1;  // touch every page
        block.Release();
    }
    WorkBlock zeroed(bytes, true);
    EXPECT_EQ(zeroed.as<int32_t>()[bytes / 8], 0);
}
#endif

}  // namespace
}  // namespace korvanti
