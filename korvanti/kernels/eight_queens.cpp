// The pass loop of the Eight queens test, timing and score.
#include "eight_queens.h"

#include "kernel_score.h"
#include "milli_clock.h"

namespace korvanti {

using namespace queens;

uint32_t RunEightQueens(int32_t passes) {
    const MilliClock begin = ReadMilliClock();
    for (int32_t pass = 0; pass < passes; ++pass) {
        // Every flag is reset before each pass, so each pass searches from an empty board and does
        // the same work.
        for (int k = 0; k < 9; ++k) {
            rowFree[k] = true;
        }
        for (int k = 0; k < 17; ++k) {
            sumDiagonalFree[k] = true;
        }
        for (int k = 0; k < 15; ++k) {
            differenceDiagonalFree[k] = true;
        }
        PlaceQueen(1);
    }
    const MilliClock end = ReadMilliClock();
    // The credited work is the work per pass times the number of passes, multiplied as 32-bit
    // values.
    return IntegerRateScore(WrapMul32(kWorkPerLoop, passes), ElapsedMs(begin, end));
}

}  // namespace korvanti
