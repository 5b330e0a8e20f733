// The Disk throughput test on a fake drive, probe, thread times and clock: the order of its
// steps, its rates and CPU usage, and its failures.
#include "disk_throughput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_disk_platform.h"

namespace korvanti {
namespace {

using ::testing::ElementsAre;
using testing::FakeDiskPlatform;

// Results that no test produces, to see which ones a failure leaves alone.
constexpr DiskResults kUntouched = {-11, -12, -13, -14, -15, -16, -17};

// The seven results in their order: read max/average/min, write
// max/average/min, CPU usage.
std::vector<int32_t> Seven(const DiskResults& r) {
    return {r.readMax, r.readAverage, r.readMin, r.writeMax, r.writeAverage, r.writeMin, r.cpuUsage};
}

TEST(DiskThroughput, APassTimesOnlyItsTransfersBetweenTheProbesAndPauses) {
    FakeDiskPlatform drive;  // writes a pass in 1000 ms, reads it in 500 ms
    DiskResults results = kUntouched;
    DiskError error;
    ASSERT_EQ(RunDiskThroughput('D', 1, results, error), 0);
    EXPECT_THAT(drive.log,
                ElementsAre("buffer", "sleep 3000", "probe start", "sleep 6000", "probe stop", "sleep 2000",
                            "probe start", "stamp", "thread times", "create D:DiskTest.Dat", "stamp",
                            "write 32768 x160", "stamp", "rewind", "stamp", "read 32768 x160", "stamp", "close",
                            "delete D:DiskTest.Dat", "thread times", "stamp", "probe stop", "sleep 2000",
                            "buffer release"));
    EXPECT_FALSE(drive.fileExists);
    EXPECT_EQ(drive.buffersHeld, 0);
    EXPECT_EQ(drive.probesRunning, 0);
    EXPECT_EQ(testing::ErrorText(error), "");
}

struct Example {
    const char* name;
    int32_t passes;
    std::vector<int32_t> writeMs;
    std::vector<int32_t> readMs;
    double cpuShare;
    DiskResults expected;
};

TEST(DiskThroughput, RatesAndCpuUsageOfTheWorkedExamples) {
    const Example examples[] = {
        {"1000 ms writes, 500 ms reads", 10, {1000}, {500}, 0.25, {10240, 10240, 10240, 5120, 5120, 5120, 25}},
        {"one write pass of 2000 ms among ten", 10, {1000, 1000, 1000, 2000, 1000}, {500}, 0.25,
         {10240, 10240, 10240, 5120, 4654, 2560, 25}},
        {"three passes", 3, {1000, 2000, 1000}, {500, 400, 600}, 0.75, {12800, 10240, 8533, 5120, 3840, 2560, 75}},
        {"transfers that took no processor time", 1, {1000}, {500}, 0.0, {10240, 10240, 10240, 5120, 5120, 5120, 0}},
        {"transfers that kept the thread busy", 20, {250}, {125}, 1.0,
         {40960, 40960, 40960, 20480, 20480, 20480, 100}},
        // The thread's times come in the system's ticks: a little more than
        // the wall time is still one processor, never more.
        {"more processor time than wall time", 1, {1000}, {500}, 1.5, {10240, 10240, 10240, 5120, 5120, 5120, 100}},
        // Passes faster than the clock's resolution, or timed across a clock
        // set back, count as 1 ms: a lower bound, never a division by zero.
        {"0 ms passes", 2, {0}, {0, 5}, 0.25, {5120000, 1706666, 1024000, 5120000, 5120000, 5120000, 25}},
        {"a clock set back", 2, {1000, -400}, {500}, 0.25, {10240, 10240, 10240, 5120000, 10229, 5120, 25}},
        {"a clock set back by more than the passes", 1, {-5000}, {500}, 0.25,
         {10240, 10240, 10240, 5120000, 5120000, 5120000, 0}},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        FakeDiskPlatform drive;
        drive.writeMs = example.writeMs;
        drive.readMs = example.readMs;
        drive.cpuShare = example.cpuShare;
        DiskResults results = kUntouched;
        DiskError error;
        ASSERT_EQ(RunDiskThroughput('C', example.passes, results, error), 0);
        EXPECT_EQ(Seven(results), Seven(example.expected));
        EXPECT_EQ(drive.log.size(), 14u + 10u * static_cast<size_t>(example.passes));  // every pass ran
    }
}

// The figure from the two readings: percent of one processor, truncated,
// never below 0 or above 100, and 0 where no time could be measured.
TEST(DiskThroughput, CpuUsageIsTheThreadsTimeOverTheWallTimeHeldToOneProcessor) {
    const struct {
        double cpuMs;
        int32_t wallMs;
        int32_t percent;
    } cases[] = {
        {0.0, 1000, 0},      {250.0, 1000, 25},   {999.9, 1000, 99}, {1000.0, 1000, 100},
        {1016.0, 1000, 100}, {50000.0, 10, 100},  {-3.0, 1000, 0},   {500.0, 0, 0},
        {500.0, -1500, 0},   {0.5, 2147483647, 0}, {std::nan(""), 1000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiskCpuUsage(c.cpuMs, c.wallMs), c.percent) << c.cpuMs << " ms of " << c.wallMs;
    }
}

struct FailureCase {
    const char* name;
    int openFailsAtPass;
    int lastWriteShortAtPass;
    int lastReadShortAtPass;
    int32_t shortBytes;
    const char* message;  // caption|text|reason
    std::vector<std::string> afterLastCreate;
};

TEST(DiskThroughput, AFailedPassReportsItsErrorStoresNothingAndLeavesNoFile) {
    const std::vector<std::string> afterOpen = {"probe stop", "buffer release"};
    const std::vector<std::string> afterWrite = {"stamp", "write 32768 x160", "close", "delete E:DiskTest.Dat",
                                                 "probe stop", "buffer release"};
    const std::vector<std::string> afterRead = {"stamp", "write 32768 x160", "stamp", "rewind", "stamp",
                                                "read 32768 x160", "close", "delete E:DiskTest.Dat",
                                                "probe stop", "buffer release"};
    const char* const openMessage = "Error opening test file|Can't open test file|the device's reason";
    const char* const writeMessage = "Error writing to test file|Can't write test file|the device's reason";
    const char* const readMessage = "Error reading to test file|Can't read test file|the device's reason";
    const FailureCase cases[] = {
        {"open fails at the third pass", 3, 0, 0, 0, openMessage, afterOpen},
        {"open fails at once", 1, 0, 0, 0, openMessage, afterOpen},
        {"last write moves nothing", 0, 2, 0, 0, writeMessage, afterWrite},
        {"last write moves one byte", 0, 1, 0, 1, writeMessage, afterWrite},
        {"last write one byte short", 0, 1, 0, 32767, writeMessage, afterWrite},
        {"last read moves nothing", 0, 0, 4, 0, readMessage, afterRead},
        {"last read one byte short", 0, 0, 1, 32767, readMessage, afterRead},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDiskPlatform drive;
        drive.openFailsAtPass = c.openFailsAtPass;
        drive.lastWriteShortAtPass = c.lastWriteShortAtPass;
        drive.lastReadShortAtPass = c.lastReadShortAtPass;
        drive.shortBytes = c.shortBytes;
        DiskResults results = kUntouched;
        DiskError error;
        EXPECT_EQ(RunDiskThroughput('E', 10, results, error), -1);
        EXPECT_EQ(testing::ErrorText(error), c.message);
        // Only the CPU usage is written (0); the passes before count for nothing.
        EXPECT_THAT(Seven(results), ElementsAre(-11, -12, -13, -14, -15, -16, 0));
        // The failing pass closes and deletes its file; the probe is stopped
        // without the pause, the buffer released, and no pass follows.
        EXPECT_FALSE(drive.fileOpen);
        EXPECT_FALSE(drive.fileExists);
        EXPECT_EQ(drive.probesRunning, 0);
        EXPECT_EQ(drive.buffersHeld, 0);
        size_t lastCreate = 0;
        for (size_t i = 0; i < drive.log.size(); ++i) {
            if (drive.log[i] == "create E:DiskTest.Dat") {
                lastCreate = i;
            }
        }
        ASSERT_GT(lastCreate, 0u);
        EXPECT_EQ(std::vector<std::string>(drive.log.begin() + static_cast<long>(lastCreate) + 1, drive.log.end()),
                  c.afterLastCreate);
    }
}

// A platform call that throws still leaves no probe running (it would never
// end, and whoever waits for it would wait for ever) and no buffer held.
TEST(DiskThroughput, AnExceptionFromThePlatformStopsTheProbe) {
    struct ThrowingDrive : FakeDiskPlatform {
        void Rewind() override { throw std::runtime_error("the device went away"); }
    } drive;
    DiskResults results = kUntouched;
    DiskError error;
    EXPECT_THROW(RunDiskThroughput('C', 3, results, error), std::runtime_error);
    EXPECT_EQ(drive.probesRunning, 0);
    EXPECT_EQ(drive.buffersHeld, 0);
}

// The test file holds nothing of what the buffer's memory held before (here
// a machine description, then a page of the report): its first block is the
// test's own pattern, the same whatever was there.
TEST(DiskThroughput, TheTestFileGetsNothingOfWhatTheBufferHeldBefore) {
    std::vector<std::string> written;
    for (const std::string leftover : {"Machine: Qx-9 at 3.2 GHz, 16 GB, owner's notes\n",
                                       "<html><head><title>Relative performance</title>"}) {
        SCOPED_TRACE(leftover);
        FakeDiskPlatform::LeaveInBuffer(leftover);
        FakeDiskPlatform drive;
        DiskResults results = kUntouched;
        DiskError error;
        ASSERT_EQ(RunDiskThroughput('C', 1, results, error), 0);
        ASSERT_EQ(drive.firstWrite.size(), static_cast<size_t>(disk::kBlockBytes));
        EXPECT_EQ(drive.firstWrite.find(leftover.substr(0, 8)), std::string::npos);
        written.push_back(drive.firstWrite);
    }
    EXPECT_EQ(written[0], written[1]);
}

TEST(DiskThroughput, FewerThanOnePassRunsOne) {
    FakeDiskPlatform drive;
    DiskResults results = kUntouched;
    DiskError error;
    ASSERT_EQ(RunDiskThroughput('C', 0, results, error), 0);
    EXPECT_EQ(results.writeAverage, 5120);
    EXPECT_EQ(results.readAverage, 10240);
}

}  // namespace
}  // namespace korvanti
