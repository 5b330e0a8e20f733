// The machine check on Windows: the process affinity mask (the processors
// of its first group), the calling thread pinned with SetThreadAffinityMask.
// Windows tells no steal time.
#include <windows.h>

#include "machine_check.h"
#include "repeated_measure.h"

namespace korvanti {

namespace {

class Win32MachinePlatform : public MachinePlatform {
public:
    std::vector<int> UsableProcessors() override {
        std::vector<int> processors;
        DWORD_PTR process = 0;
        DWORD_PTR system = 0;
        if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
            for (int bit = 0; bit < static_cast<int>(8 * sizeof process); ++bit) {
                if ((process >> bit) & 1u) {
                    processors.push_back(bit);
                }
            }
        }
        return processors;
    }
    bool PinTo(int processor) override {
        const DWORD_PTR before = SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(1) << processor);
        if (before == 0) {
            return false;
        }
        if (previous_ == 0) {
            previous_ = before;
        }
        return true;
    }
    void Unpin() override {
        if (previous_ != 0) {
            SetThreadAffinityMask(GetCurrentThread(), previous_);
            previous_ = 0;
        }
    }
    bool ReadStealTicks(uint64_t&, uint64_t&) override { return false; }
    double Seconds() override { return SteadySeconds(); }

private:
    DWORD_PTR previous_ = 0;
};

}  // namespace

MachinePlatform& SystemMachinePlatform() {
    static Win32MachinePlatform platform;
    return platform;
}

}  // namespace korvanti
