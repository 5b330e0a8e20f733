// The passes of the Disk throughput test, their timing and the seven results.
#include "disk_throughput.h"

#include <cstdio>

#include "disk_platform.h"
#include "milli_clock.h"

namespace korvanti {

namespace {

DiskTestPlatform* installedPlatform = nullptr;

// The pass times of one direction, in ms.
struct PassTimes {
    int64_t sum = 0;
    int32_t min = 2147483647;
    int32_t max = -2147483647;

    // A pass of 0 ms (faster than the clock's resolution) or less (the clock
    // set back during it) counts as 1 ms: its rate is then a lower bound,
    // never a division by zero or a negative figure.
    void Add(int32_t ms) {
        const int32_t t = ms < 1 ? 1 : ms;
        sum += t;
        if (t < min) {
            min = t;
        }
        if (t > max) {
            max = t;
        }
    }
    // kB/sec of the fastest, all, and the slowest passes: signed 32-bit
    // divisions that truncate. The sum is kept in 64 bits, so that passes of
    // days after a clock jump cannot wrap it.
    int32_t Best() const { return disk::kRateNumerator / min; }
    int32_t Average(int32_t passes) const {
        return static_cast<int32_t>(static_cast<int64_t>(passes) * disk::kRateNumerator / sum);
    }
    int32_t Worst() const { return disk::kRateNumerator / max; }
};

// Fills a transfer buffer with the test's own bytes: a fixed sequence (a
// linear congruential one from a fixed seed) that does not repeat within the
// block, so that a file system that compresses or deduplicates sees no
// easier data than a user's file would give it.
void FillWithPattern(void* buffer) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t state = 0x4B76DA7Au;
    for (int32_t i = 0; i < disk::kBlockBytes; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<unsigned char>(state >> 24);
    }
}

// The transfer buffer, released on every way out of the test. Its memory may
// have held anything of the program's before (a machine description, a page
// of the report), and its bytes are what the test file holds, which others
// may read: it is filled with the pattern before its first write.
class TransferBuffer {
public:
    explicit TransferBuffer(DiskTestPlatform& platform) : platform_(platform), data_(platform.ObtainBuffer()) {
        FillWithPattern(data_);
    }
    ~TransferBuffer() { platform_.ReleaseBuffer(data_); }
    TransferBuffer(const TransferBuffer&) = delete;
    TransferBuffer& operator=(const TransferBuffer&) = delete;
    void* data() const { return data_; }

private:
    DiskTestPlatform& platform_;
    void* data_;
};

// A probe that runs while the object lives: it is stopped on every way out,
// an exception from the platform included, since a probe left running never
// ends. Stop() stops it earlier, exactly once.
class RunningProbe {
public:
    explicit RunningProbe(DiskTestPlatform& platform) : platform_(platform) { platform_.StartProbe(); }
    ~RunningProbe() { Stop(); }
    RunningProbe(const RunningProbe&) = delete;
    RunningProbe& operator=(const RunningProbe&) = delete;
    void Stop() {
        if (running_) {
            running_ = false;
            platform_.StopProbe();
        }
    }

private:
    DiskTestPlatform& platform_;
    bool running_ = true;
};

// One direction of a pass: 160 transfers between two stamps. Only the byte
// count of the last transfer is examined, before the closing stamp. A count
// short of a whole block fails the pass as no bytes at all would.
template <typename Transfer>
bool TimedPhase(Transfer transfer, PassTimes& times) {
    const MilliClock start = ReadMilliClock();
    int32_t moved = 0;
    for (int32_t block = 0; block < disk::kBlocksPerPass; ++block) {
        moved = transfer();
    }
    if (moved != disk::kBlockBytes) {
        return false;
    }
    const MilliClock end = ReadMilliClock();
    times.Add(ElapsedMs(start, end));
    return true;
}

// One pass: create, write, rewind, read, close, delete. Returns the failure,
// or nullptr when the pass is complete. A failed write or read closes and
// deletes the test file, so that no test file is left behind.
const disk::Failure* RunPass(DiskTestPlatform& platform, const char* name, void* buffer, PassTimes& write,
                             PassTimes& read) {
    if (!platform.CreateTestFile(name)) {
        return &disk::kOpenFailure;
    }
    const disk::Failure* failure = nullptr;
    if (!TimedPhase([&] { return platform.Write(buffer, disk::kBlockBytes); }, write)) {
        failure = &disk::kWriteFailure;
    } else {
        platform.Rewind();
        if (!TimedPhase([&] { return platform.Read(buffer, disk::kBlockBytes); }, read)) {
            failure = &disk::kReadFailure;
        }
    }
    platform.CloseTestFile();
    platform.DeleteTestFile(name);
    return failure;
}

}  // namespace

int32_t DiskCpuUsage(double threadCpuMs, int32_t wallMs) {
    if (wallMs <= 0 || !(threadCpuMs > 0.0)) {
        return 0;
    }
    const double percent = 100.0 * threadCpuMs / wallMs;
    return percent >= 100.0 ? 100 : trunc32(percent);
}

int RunDiskThroughputOn(DiskTestPlatform& platform, char drive, int32_t passes, DiskResults& results,
                        DiskError& error) {
    if (passes < 1) {
        passes = 1;
    }
    TransferBuffer buffer(platform);
    PassTimes write;
    PassTimes read;

    platform.Sleep(disk::kSettleMs);
    // The quiet pause with the probe, as the window shows it.
    {
        RunningProbe quiet(platform);
        platform.Sleep(disk::kBaselineMs);
        quiet.Stop();
        platform.Sleep(disk::kProbeStopMs);
    }

    char name[256];
    std::snprintf(name, sizeof name, disk::kFileNameTemplate, drive);

    results.cpuUsage = 0;
    RunningProbe busy(platform);
    // The CPU usage is this thread's own processor time over the wall time
    // of the passes: what the transfers cost, whatever else the machine runs
    // and on however many processors.
    const MilliClock wallStart = ReadMilliClock();
    const double cpuStart = platform.ThreadCpuMs();
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (const disk::Failure* failure = RunPass(platform, name, buffer.data(), write, read)) {
            error.failure = failure;
            error.reason = platform.LastError();
            busy.Stop();
            return -1;
        }
    }
    const double cpuMs = platform.ThreadCpuMs() - cpuStart;
    const int32_t wallMs = ElapsedMs(wallStart, ReadMilliClock());
    busy.Stop();
    platform.Sleep(disk::kProbeStopMs);

    results.cpuUsage = DiskCpuUsage(cpuMs, wallMs);
    results.readMax = read.Best();
    results.readAverage = read.Average(passes);
    results.readMin = read.Worst();
    results.writeMax = write.Best();
    results.writeAverage = write.Average(passes);
    results.writeMin = write.Worst();
    return 0;
}

int RunDiskThroughput(char drive, int32_t passes, DiskResults& results, DiskError& error) {
    DiskTestPlatform& platform = installedPlatform ? *installedPlatform : TheSystemDiskPlatform();
    return RunDiskThroughputOn(platform, drive, passes, results, error);
}

DiskTestPlatform* SetDiskTestPlatform(DiskTestPlatform* platform) {
    DiskTestPlatform* previous = installedPlatform;
    installedPlatform = platform;
    return previous;
}

}  // namespace korvanti
