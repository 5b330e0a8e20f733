// Disk throughput: writes and reads back a 5,120 kB test file on one drive,
// without the system's file cache, pass after pass, and reports the best,
// average and worst rate of each direction in kB/sec, with the processor time
// the transfers took over the passes' wall time. The test behind the items
// "Drive C" to "Drive Z".
#pragma once
#include <cstdint>
#include <string>

namespace korvanti {

// The seven results, in the order in which the run driver stores them.
struct DiskResults {
    int32_t readMax;       // kB/sec of the fastest read pass
    int32_t readAverage;   // kB/sec over all read passes together
    int32_t readMin;       // kB/sec of the slowest read pass
    int32_t writeMax;
    int32_t writeAverage;
    int32_t writeMin;
    int32_t cpuUsage;      // percent of one processor, 0 to 100
};

namespace disk {
constexpr const char* kFileNameTemplate = "%c:DiskTest.Dat";  // in the drive's current folder
constexpr int32_t kBlockBytes = 32768;
constexpr int32_t kBlocksPerPass = 160;                 // 5,242,880 bytes (5,120 kB) a pass
constexpr int32_t kRateNumerator = 5120000;             // 5,120 kB x 1000 ms/s
constexpr int32_t kSettleMs = 3000;                     // before anything
constexpr int32_t kBaselineMs = 6000;                   // the quiet probe
constexpr int32_t kProbeStopMs = 2000;                  // after stopping a probe

// The message boxes of the three failures.
struct Failure {
    const char* text;
    const char* caption;
};
constexpr Failure kOpenFailure = {"Can't open test file", "Error opening test file"};
constexpr Failure kWriteFailure = {"Can't write test file", "Error writing to test file"};
constexpr Failure kReadFailure = {"Can't read test file", "Error reading to test file"};
}  // namespace disk

// What the disk test needs of the system: its pauses, the CPU idle probe, a
// transfer buffer and one test file at a time.
class DiskTestPlatform {
public:
    virtual ~DiskTestPlatform() = default;

    virtual void Sleep(int32_t ms) = 0;

    // The CPU idle probe runs during the quiet pause and during the passes,
    // as the window has always shown them; its samples make no figure.
    virtual void StartProbe() = 0;
    virtual void StopProbe() = 0;
    // The processor time the calling thread has used so far, user and
    // system time together, in ms (getrusage(RUSAGE_THREAD),
    // GetThreadTimes). Only differences between two readings count.
    virtual double ThreadCpuMs() = 0;

    // kBlockBytes aligned as unbuffered transfers need. Throws std::bad_alloc
    // when the memory cannot be had.
    virtual void* ObtainBuffer() = 0;
    virtual void ReleaseBuffer(void* buffer) = 0;

    // Creates `name` for reading and writing, replacing any file of that
    // name, shared with nobody, and unbuffered: every transfer goes to and
    // from the device, never the file cache. False when it cannot be created.
    virtual bool CreateTestFile(const char* name) = 0;
    // Transfers `bytes` at the current position; returns the bytes moved
    // (0 on failure).
    virtual int32_t Write(const void* buffer, int32_t bytes) = 0;
    virtual int32_t Read(void* buffer, int32_t bytes) = 0;
    virtual void Rewind() = 0;
    virtual void CloseTestFile() = 0;
    virtual void DeleteTestFile(const char* name) = 0;

    // The system's reason for the latest failed file operation, for the
    // console ("" when it has none).
    virtual std::string LastError() const = 0;
};

// Why a test failed: the message of its failure, and the system's reason
// for the console ("" when it has none; the window's box does not show it).
struct DiskError {
    const disk::Failure* failure = nullptr;
    std::string reason;
};

// The CPU usage of passes that lasted `wallMs` on the clock while the thread
// doing them used `threadCpuMs` of processor time: percent of one processor,
// truncated, and held to 0..100 (the thread's times are counted in ticks of
// the system, which can put a few ms more in a short run than its wall time;
// a clock set back gives 0).
int32_t DiskCpuUsage(double threadCpuMs, int32_t wallMs);

// Runs the test for `drive` ('C'..'Z') with `passes` passes (at least one)
// on the program's platform. Returns 0 with all seven results set, or -1
// with `error` set, cpuUsage 0 and the other results untouched; whoever ran
// the test shows the error.
int RunDiskThroughput(char drive, int32_t passes, DiskResults& results, DiskError& error);

// The same on a given platform.
int RunDiskThroughputOn(DiskTestPlatform& platform, char drive, int32_t passes, DiskResults& results,
                        DiskError& error);

// Seam: replaces the platform RunDiskThroughput uses; nullptr restores the
// system's. Returns the previous one.
DiskTestPlatform* SetDiskTestPlatform(DiskTestPlatform* platform);

}  // namespace korvanti
