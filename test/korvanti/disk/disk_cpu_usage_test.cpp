// The disk test's CPU usage with real thread times and real time, on a fake
// drive whose transfers either keep the measuring thread busy or leave the
// processor idle: once on an otherwise quiet machine, once with a busy thread
// on every processor. The figure is the transfers' own processor time, so
// other load can take a share of the processor from them but can never make
// the figure negative or more than one processor.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cpu_idle_probe.h"
#include "disk_platform.h"
#include "disk_throughput.h"

#if !defined(_WIN32)
#include <time.h>
#endif

namespace korvanti {
namespace {

// Transfers of 2 ms each, busy or asleep; pauses a tenth of their length.
// The thread's times are the system's.
class TimedDrive : public DiskTestPlatform {
public:
    explicit TimedDrive(bool busy) : busy_(busy) { previous_ = SetDiskTestPlatform(this); }
    ~TimedDrive() override { SetDiskTestPlatform(previous_); }

    void Sleep(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 10)); }
    void StartProbe() override { StartCpuIdleProbe(); }
    void StopProbe() override { StopCpuIdleProbe(); }
    double ThreadCpuMs() override { return TheSystemDiskPlatform().ThreadCpuMs(); }
    void* ObtainBuffer() override { return buffer_; }
    void ReleaseBuffer(void*) override {}
    bool CreateTestFile(const char*) override { return true; }
    int32_t Write(const void*, int32_t bytes) override { return Transfer(bytes); }
    int32_t Read(void*, int32_t bytes) override { return Transfer(bytes); }
    void Rewind() override {}
    void CloseTestFile() override {}
    void DeleteTestFile(const char*) override {}
    std::string LastError() const override { return std::string(); }

    // The share of one processor, in percent, that the thread got from the
    // start of its first transfer to the end of its last, by a clock of its
    // own (Linux: CLOCK_THREAD_CPUTIME_ID); -1 where there is none.
    double ReferencePercent() const {
        const double wall = std::chrono::duration<double, std::milli>(lastEnd_ - firstStart_).count();
        return firstCpuMs_ < 0.0 || !(wall > 0.0) ? -1.0 : 100.0 * (lastCpuMs_ - firstCpuMs_) / wall;
    }

private:
    static double OwnCpuMs() {
#if defined(_WIN32)
        return -1.0;
#else
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
#endif
    }

    int32_t Transfer(int32_t bytes) {
        const auto start = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            firstStart_ = start;
            firstCpuMs_ = OwnCpuMs();
        }
        const auto until = start + std::chrono::milliseconds(2);
        if (busy_) {
            while (std::chrono::steady_clock::now() < until) {
            }
        } else {
            std::this_thread::sleep_until(until);
        }
        lastCpuMs_ = OwnCpuMs();
        lastEnd_ = std::chrono::steady_clock::now();
        return bytes;
    }

    bool started_ = false;
    std::chrono::steady_clock::time_point firstStart_;
    std::chrono::steady_clock::time_point lastEnd_;
    double firstCpuMs_ = -1.0;
    double lastCpuMs_ = -1.0;

    bool busy_;
    DiskTestPlatform* previous_;
    char buffer_[disk::kBlockBytes];
};

// A thread that spins on every processor while it lives, at normal priority.
class BusyMachine {
public:
    BusyMachine() {
        const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < processors; ++i) {
            spinners_.emplace_back([this] {
                unsigned long long n = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    ++n;
                }
                sink_.fetch_add(n);
            });
        }
    }
    ~BusyMachine() {
        stop_.store(true);
        for (std::thread& spinner : spinners_) {
            spinner.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long long> sink_{0};
    std::vector<std::thread> spinners_;
};

struct Measured {
    int32_t usage = 0;
    double reference = -1.0;
};

Measured CpuUsageOfTransfers(bool busy) {
    TimedDrive drive(busy);
    DiskResults results{};
    DiskError error;
    EXPECT_EQ(RunDiskThroughput('C', 1, results, error), 0) << error.reason;
    WaitForCpuIdleProbe();
    return {results.cpuUsage, drive.ReferencePercent()};
}

// The spinners are threads of this process: a figure taken from the
// process's times rather than the thread's would show them too.
TEST(DiskCpuUsage, TransfersThatKeepTheThreadBusyTakeTheProcessorAndSleepingOnesDoNot) {
    for (const bool loaded : {false, true}) {
        for (const bool busy : {true, false}) {
            Measured m;
            if (loaded) {
                BusyMachine machine;
                m = CpuUsageOfTransfers(busy);
            } else {
                m = CpuUsageOfTransfers(busy);
            }
            std::printf("%s transfers, %s: CPU usage %d percent (the thread's own clock: %.1f)\n",
                        busy ? "busy" : "sleeping", loaded ? "a busy thread on every processor" : "alone",
                        static_cast<int>(m.usage), m.reference);
            SCOPED_TRACE(std::string(busy ? "busy" : "sleeping") + (loaded ? ", loaded" : ", alone"));
            EXPECT_GE(m.usage, 0);
            EXPECT_LE(m.usage, 100);
            if (!busy) {
                // Sleeping transfers cost next to nothing, whatever else runs.
                EXPECT_LE(m.usage, 10);
            }
            if (m.reference >= 0.0) {
                // Busy ones get what the scheduler gives their thread: near
                // 100 on a quiet machine, but 32 alone and 12 with the
                // spinners on this shared 2-core build machine at a load
                // average of 10. The figure follows that share, read from
                // another clock, within 10 points.
                EXPECT_NEAR(m.usage, m.reference, 10.0);
                if (busy && m.reference >= 95.0) {
                    EXPECT_GE(m.usage, 80);
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvanti
