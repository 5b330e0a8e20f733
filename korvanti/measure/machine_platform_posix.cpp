// The machine check on Linux: the affinity of the process, the calling
// thread pinned with sched_setaffinity, and steal time from /proc/stat.
#include <sched.h>

#include <cstdio>
#include <cstring>

#include "machine_check.h"
#include "repeated_measure.h"

namespace korvanti {

namespace {

class PosixMachinePlatform : public MachinePlatform {
public:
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
    bool PinTo(int processor) override {
        if (!saved_) {
            CPU_ZERO(&previous_);
            if (sched_getaffinity(0, sizeof previous_, &previous_) != 0) {
                return false;
            }
            saved_ = true;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }
    void Unpin() override {
        if (saved_) {
            sched_setaffinity(0, sizeof previous_, &previous_);
            saved_ = false;
        }
    }
    bool ReadStealTicks(uint64_t& steal, uint64_t& total) override {
        std::FILE* file = std::fopen("/proc/stat", "r");
        if (file == nullptr) {
            return false;
        }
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
        steal = field[7];
        return true;
    }
    double Seconds() override { return SteadySeconds(); }

private:
    cpu_set_t previous_;
    bool saved_ = false;
};

}  // namespace

MachinePlatform& SystemMachinePlatform() {
    static PosixMachinePlatform platform;
    return platform;
}

}  // namespace korvanti
