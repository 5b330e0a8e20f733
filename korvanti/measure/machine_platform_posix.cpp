// The machine check on Linux: the affinity of the process, the probe's
// worker a thread moved with pthread_setaffinity_np, and steal time from
// /proc/stat.
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "machine_check.h"
#include "repeated_measure.h"

namespace korvanti {

namespace {

class PosixMachinePlatform : public MachinePlatform {
public:
    // A worker still running when the program ends is stopped first.
    ~PosixMachinePlatform() override { StopWorker(); }
    // The fixed cpu_set_t lists only processors numbered below CPU_SETSIZE. If the affinity cannot
    // be read the list is empty, and ProbeProcessors then compares nothing.
    std::vector<int> UsableProcessors() override {
        std::vector<int> processors;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &set)) {
                    processors.push_back(cpu);
                }
            }
        }
        return processors;
    }
    bool StartWorker(ProbeWork work) override {
        // Assigning a new std::thread over a joinable one would call std::terminate, so any
        // earlier worker is stopped first.
        StopWorker();
        CPU_ZERO(&usable_);
        // The whole affinity is saved so that StopWorker can give the worker every processor back.
        if (sched_getaffinity(0, sizeof usable_, &usable_) != 0) {
            return false;
        }
        loop_ = std::make_unique<WorkerLoop>(work);
        try {
            worker_ = std::thread(&WorkerLoop::Run, loop_.get());
        } catch (const std::system_error&) {
            loop_.reset();
            return false;
        }
        return true;
    }
    bool MoveWorkerTo(int processor) override {
        // CPU_SET may only be given numbers in [0, CPU_SETSIZE), and only a running worker can be
        // moved.
        if (!worker_.joinable() || processor < 0 || processor >= CPU_SETSIZE) {
            return false;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        return pthread_setaffinity_np(worker_.native_handle(), sizeof one, &one) == 0;
    }
    uint64_t WorkerPieces() override { return loop_ ? loop_->Pieces() : 0; }
    void StopWorker() override {
        if (!worker_.joinable()) {
            return;
        }
        // The full affinity is restored before the stop. On a processor that gives it no time, the
        // worker might not reach the stop flag soon, and join would wait.
        pthread_setaffinity_np(worker_.native_handle(), sizeof usable_, &usable_);
        loop_->Stop();
        worker_.join();
        // The loop is freed only after join, because the thread runs on it until then.
        loop_.reset();
    }
    void Sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    bool ReadStealTicks(uint64_t& steal, uint64_t& total) override {
        std::FILE* file = std::fopen("/proc/stat", "r");
        if (file == nullptr) {
            return false;
        }
        // Only the first line is read: the "cpu " line that sums all processors. The per-processor
        // lines start "cpu0", "cpu1" and so on.
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // "cpu  user nice system idle iowait irq softirq steal ...": the
        // first eight fields are all of the time; guest time is inside user.
        unsigned long long field[8] = {};
        if (!read || std::strncmp(line, "cpu ", 4) != 0 ||
            std::sscanf(line + 4, "%llu %llu %llu %llu %llu %llu %llu %llu", &field[0], &field[1], &field[2],
                        &field[3], &field[4], &field[5], &field[6], &field[7]) != 8) {
            return false;
        }
        total = 0;
        for (unsigned long long value : field) {
            total += value;
        }
        // Steal is the eighth field. Example: fields 100 0 50 800 10 0 0 40 give a total of 1000
        // and a steal of 40.
        steal = field[7];
        return true;
    }
    double Seconds() override { return SteadySeconds(); }

private:
    cpu_set_t usable_;
    std::unique_ptr<WorkerLoop> loop_;
    std::thread worker_;
};

}  // namespace

MachinePlatform& SystemMachinePlatform() {
    // A function-local static is built on first use. Its destructor runs at program exit and stops
    // any worker still running.
    static PosixMachinePlatform platform;
    return platform;
}

}  // namespace korvanti
