// The machine check on Windows: the process affinity mask (the processors
// of its first group), the probe's worker a thread moved with
// SetThreadAffinityMask. Windows tells no steal time.
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

#include "machine_check.h"
#include "repeated_measure.h"

namespace korvanti {

namespace {

// Holds at most one worker thread at a time, running a WorkerLoop that this object owns; usable_
// keeps the process mask read at StartWorker so that StopWorker can give the worker it back.
class Win32MachinePlatform : public MachinePlatform {
public:
    // A worker still running when the program ends is stopped first.
    ~Win32MachinePlatform() override { StopWorker(); }
    std::vector<int> UsableProcessors() override {
        std::vector<int> processors;
        DWORD_PTR process = 0;
        DWORD_PTR system = 0;
        if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
            // Each set bit of the process mask is one processor number, so a mask of 0b1011 gives
            // 0, 1 and 3; a DWORD_PTR holds only the processors of one group, and a failed call
            // leaves the list empty.
            for (int bit = 0; bit < static_cast<int>(8 * sizeof process); ++bit) {
                if ((process >> bit) & 1u) {
                    processors.push_back(bit);
                }
            }
        }
        return processors;
    }
    bool StartWorker(ProbeWork work) override {
        // Any earlier worker is stopped first, so one loop and one thread handle exist at most.
        StopWorker();
        DWORD_PTR system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &usable_, &system)) {
            return false;
        }
        // The loop is created before the thread because the thread gets its raw pointer; it must
        // stay alive until StopWorker has waited for the thread.
        loop_ = std::make_unique<WorkerLoop>(work);
        worker_ = CreateThread(nullptr, 0, &RunLoop, loop_.get(), 0, nullptr);
        if (worker_ == nullptr) {
            loop_.reset();
            return false;
        }
        return true;
    }
    bool MoveWorkerTo(int processor) override {
        // A processor outside 0 to the bit width of DWORD_PTR would make the shift below
        // undefined, so it is refused.
        if (worker_ == nullptr || processor < 0 || processor >= static_cast<int>(8 * sizeof(DWORD_PTR))) {
            return false;
        }
        // SetThreadAffinityMask returns the previous mask, or 0 when it fails.
        return SetThreadAffinityMask(worker_, static_cast<DWORD_PTR>(1) << processor) != 0;
    }
    uint64_t WorkerPieces() override { return loop_ ? loop_->Pieces() : 0; }
    void StopWorker() override {
        if (worker_ == nullptr) {
            return;
        }
        // The worker is put back on every processor of the process before it is told to stop.
        SetThreadAffinityMask(worker_, usable_);
        loop_->Stop();
        // Waits for the thread to return before loop_ is freed, since the thread still runs inside
        // it until then.
        WaitForSingleObject(worker_, INFINITE);
        CloseHandle(worker_);
        worker_ = nullptr;
        loop_.reset();
    }
    void Sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    bool ReadStealTicks(uint64_t&, uint64_t&) override { return false; }
    double Seconds() override { return SteadySeconds(); }

private:
    // Adapts the Win32 thread entry signature to WorkerLoop::Run; the thread's exit code is always
    // 0.
    static DWORD WINAPI RunLoop(LPVOID loop) {
        static_cast<WorkerLoop*>(loop)->Run();
        return 0;
    }

    DWORD_PTR usable_ = 0;
    std::unique_ptr<WorkerLoop> loop_;
    HANDLE worker_ = nullptr;
};

}  // namespace

MachinePlatform& SystemMachinePlatform() {
    // A function-local static: built on the first call, one for the program, and its destructor
    // stops a worker still running at exit.
    static Win32MachinePlatform platform;
    return platform;
}

}  // namespace korvanti
