// The disk test's CPU usage with the real probe thread and real time, on a
// fake drive whose transfers either keep the measuring thread busy or leave
// the processor idle. The probe and the transfers share one processor while
// a drive is measured, so that this holds on a machine of many processors too.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cpu_idle_probe.h"
#include "disk_throughput.h"
#include "processor_pin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace korvanti {
namespace {

// Wine gives the probe thread the lowest priority, but the host's scheduler
// does not apply it: there the probe gets its share of the processor beside
// busy transfers, which then show a third or so instead of near 100 percent.
bool UnderWine() {
#if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Transfers of 2 ms each, busy or asleep; pauses a tenth of their length.
class TimedDrive : public DiskTestPlatform {
public:
    explicit TimedDrive(bool busy) : busy_(busy) { previous_ = SetDiskTestPlatform(this); }
    ~TimedDrive() override { SetDiskTestPlatform(previous_); }

    void Sleep(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 10)); }
    void StartProbe() override { StartCpuIdleProbe(); }
    void StopProbe() override { StopCpuIdleProbe(); }
    double ProbeAverageMs() override { return probeAverageMs.load(); }
    void* ObtainBuffer() override { return buffer_; }
    void ReleaseBuffer(void*) override {}
    bool CreateTestFile(const char*) override { return true; }
    int32_t Write(const void*, int32_t bytes) override { return Transfer(bytes); }
    int32_t Read(void*, int32_t bytes) override { return Transfer(bytes); }
    void Rewind() override {}
    void CloseTestFile() override {}
    void DeleteTestFile(const char*) override {}
    std::string LastError() const override { return std::string(); }

    int processorsDuringTransfers = 0;

private:
    int32_t Transfer(int32_t bytes) {
        processorsDuringTransfers = ThreadProcessorCount();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        if (busy_) {
            while (std::chrono::steady_clock::now() < until) {
            }
        } else {
            std::this_thread::sleep_until(until);
        }
        return bytes;
    }

    bool busy_;
    DiskTestPlatform* previous_;
    char buffer_[disk::kBlockBytes];
};

TEST(DiskCpuUsage, TransfersThatKeepTheThreadBusyTakeTheProcessorAndSleepingOnesDoNot) {
    const int processorsBefore = ThreadProcessorCount();
    for (const bool busy : {true, false}) {
        TimedDrive drive(busy);
        DiskResults results{};
        DiskError error;
        ASSERT_EQ(RunDiskThroughput('C', 1, results, error), 0) << error.reason;
        WaitForCpuIdleProbe();
        // Pinned while it measured, the thread's own processors back after.
        EXPECT_EQ(drive.processorsDuringTransfers, 1);
        EXPECT_EQ(ThreadProcessorCount(), processorsBefore);
        // Near 100 and near 0; a busy machine moves both, and can make the
        // sleeping case negative (the baseline then was the slower).
        if (busy) {
            EXPECT_GE(results.cpuUsage, UnderWine() ? 20 : 80);
        } else {
            EXPECT_LE(results.cpuUsage, 25);
        }
        std::printf("%s transfers: CPU usage %d percent\n", busy ? "busy" : "sleeping",
                    static_cast<int>(results.cpuUsage));
    }
}

}  // namespace
}  // namespace korvanti
