// Storage of the probe points (built only into the tests' probe build).
#include "kernel_probe.h"

namespace korvanti::probes {

WhetstoneCounts whetstone;
WhetstoneModuleResult whetstoneResults[12];
QueensCounts queens;
CrunchTrace crunch;
std::vector<FpuPassTrace> fpuPasses;
std::vector<IdleProbeSample> idleProbeSamples;

// Only column 8 completes a placement, so calls for the earlier columns are ignored. All nine
// entries are copied, including the unused index 0.
void QueenPlaced(int32_t column, const int32_t* queenRow) {
    if (column == 8) {
        ++queens.completePlacements;
        for (int k = 0; k < 9; ++k) {
            queens.lastPlacement[k] = queenRow[k];
        }
    }
}

void WhetstoneModuleEnd(int module, int32_t j, int32_t k, double v1, double v2, double v3, double v4) {
    whetstoneResults[module] = {j, k, {v1, v2, v3, v4}};
}

// Zeroes every counter and trace and empties both vectors, so a test sees only what its own probed
// run recorded; call it before each run.
void Reset() {
    whetstone = WhetstoneCounts{};
    for (WhetstoneModuleResult& result : whetstoneResults) {
        result = WhetstoneModuleResult{};
    }
    queens = QueensCounts{};
    crunch = CrunchTrace{};
    fpuPasses.clear();
    idleProbeSamples.clear();
}

}  // namespace korvanti::probes
