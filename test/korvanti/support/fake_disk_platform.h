// A drive, probe, thread times and clock for the disk test that take the times a test
// gives them: every call is logged in order, the clock stands still except
// where the fake device or a pause moves it, and no real file is touched.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "disk_throughput.h"
#include "milli_clock.h"

namespace korvanti::testing {

class FakeDiskPlatform : public DiskTestPlatform {
public:
    // Installs itself as the program's disk platform and the clock.
    FakeDiskPlatform() {
        previousPlatform_ = SetDiskTestPlatform(this);
        previousClock_ = SetMilliClockSource(&FakeDiskPlatform::ReadClock);
        current() = this;
    }
    ~FakeDiskPlatform() override {
        SetDiskTestPlatform(previousPlatform_);
        SetMilliClockSource(previousClock_);
        current() = nullptr;
    }
    FakeDiskPlatform(const FakeDiskPlatform&) = delete;
    FakeDiskPlatform& operator=(const FakeDiskPlatform&) = delete;

    // What the device and probe do. Pass times are per pass; the last one
    // given stands for all later passes.
    std::vector<int32_t> writeMs{1000};
    std::vector<int32_t> readMs{500};
    // The processor time the thread has used: this share of the clock's
    // time so far (0.25: a quarter of every ms).
    double cpuShare = 0.25;
    // Failures, by pass number from 1 (0: never): the open fails, or the
    // last transfer of a phase moves the given number of bytes.
    int openFailsAtPass = 0;
    int lastWriteShortAtPass = 0;
    int lastReadShortAtPass = 0;
    int32_t shortBytes = 0;
    std::string reason = "the device's reason";

    // What happened: the calls in order ("write 32768" x160 becomes one
    // entry "write 32768 x160"), and what is held at the moment.
    std::vector<std::string> log;
    bool fileExists = false;
    bool fileOpen = false;
    int buffersHeld = 0;
    int probesRunning = 0;
    long long nowMs = 0;
    // The bytes of the first block written.
    std::string firstWrite;

    // Leaves `text`, over and over, in the memory that ObtainBuffer hands out,
    // as the program's earlier data would be there.
    static void LeaveInBuffer(const std::string& text) {
        for (size_t i = 0; i < sizeof block_; ++i) {
            block_[i] = text[i % text.size()];
        }
    }

    void Sleep(int32_t ms) override {
        Log("sleep " + std::to_string(ms));
        Advance(ms);
    }
    void StartProbe() override {
        Log("probe start");
        ++probesRunning;
    }
    void StopProbe() override {
        Log("probe stop");
        --probesRunning;
    }
    double ThreadCpuMs() override {
        Log("thread times");
        return static_cast<double>(nowMs) * cpuShare;
    }
    void* ObtainBuffer() override {
        Log("buffer");
        ++buffersHeld;
        return block_;
    }
    void ReleaseBuffer(void* buffer) override {
        Log("buffer release");
        if (buffer == block_) {
            --buffersHeld;
        }
    }
    bool CreateTestFile(const char* name) override {
        ++pass_;
        Log(std::string("create ") + name);
        Advance(kOutsideMs);
        if (pass_ == openFailsAtPass) {
            return false;
        }
        fileExists = fileOpen = true;
        blockIndex_ = 0;
        return true;
    }
    int32_t Write(const void* buffer, int32_t bytes) override {
        if (firstWrite.empty()) {
            firstWrite.assign(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
        }
        return Transfer("write", buffer, bytes, writeMs, lastWriteShortAtPass);
    }
    int32_t Read(void* buffer, int32_t bytes) override {
        return Transfer("read", buffer, bytes, readMs, lastReadShortAtPass);
    }
    void Rewind() override {
        Log("rewind");
        Advance(kOutsideMs);
        blockIndex_ = 0;
    }
    void CloseTestFile() override {
        Log("close");
        Advance(kOutsideMs);
        fileOpen = false;
    }
    void DeleteTestFile(const char* name) override {
        Log(std::string("delete ") + name);
        Advance(kOutsideMs);
        fileExists = false;
    }
    std::string LastError() const override { return reason; }

private:
    // Creating, rewinding, closing and deleting take time too, so that a
    // stamp in the wrong place shows in the rates.
    static constexpr int32_t kOutsideMs = 77;

    static FakeDiskPlatform*& current() {
        static FakeDiskPlatform* platform = nullptr;
        return platform;
    }
    static MilliClock ReadClock() {
        FakeDiskPlatform& self = *current();
        self.Log("stamp");
        const long long ms = 1700000000LL * 1000 + self.nowMs;
        MilliClock stamp;
        stamp.seconds = static_cast<int32_t>(ms / 1000);
        stamp.milliseconds = static_cast<uint16_t>(ms % 1000);
        return stamp;
    }
    void Advance(long long ms) { nowMs += ms; }

    // The whole pass time passes during the first transfer of the phase.
    int32_t Transfer(const char* what, const void* buffer, int32_t bytes, const std::vector<int32_t>& times,
                     int shortAtPass) {
        Log(std::string(what) + " " + std::to_string(bytes) + (buffer == block_ ? "" : " (not the buffer)"));
        if (blockIndex_ == 0 && !times.empty()) {
            const size_t index = static_cast<size_t>(pass_ - 1);
            Advance(times[index < times.size() ? index : times.size() - 1]);
        }
        ++blockIndex_;
        if (blockIndex_ == disk::kBlocksPerPass) {
            blockIndex_ = 0;
            if (pass_ == shortAtPass) {
                return shortBytes;
            }
        }
        return bytes;
    }

    void Log(const std::string& entry) {
        if (!log.empty()) {
            std::string& last = log.back();
            if (last == entry) {
                last += " x2";
                return;
            }
            const size_t times = last.rfind(" x");
            if (times != std::string::npos && last.compare(0, times, entry) == 0 && times == entry.size()) {
                last = entry + " x" + std::to_string(std::stoi(last.substr(times + 2)) + 1);
                return;
            }
        }
        log.push_back(entry);
    }

    static inline char block_[disk::kBlockBytes] = {};
    int pass_ = 0;
    int blockIndex_ = 0;
    DiskTestPlatform* previousPlatform_ = nullptr;
    MilliClockSource previousClock_ = nullptr;
};

// A failed test's error as "caption|text|reason"; "" when it did not fail.
inline std::string ErrorText(const DiskError& error) {
    if (error.failure == nullptr) {
        return "";
    }
    return std::string(error.failure->caption) + "|" + error.failure->text + "|" + error.reason;
}

}  // namespace korvanti::testing
