// The run table: which operation each ticked test calls, in the fixed order
// in which results are stored and reported.
#include <cstdint>

#include "dhrystone.h"
#include "disk_throughput.h"
#include "eight_queens.h"
#include "floating_point_unit.h"
#include "matrix_operations.h"
#include "memory_throughput.h"
#include "number_crunching.h"
#include "run_driver.h"
#include "whetstone.h"

namespace korvanti {

namespace {
// The last column is the largest loop count whose score arithmetic stays
// within 32 bits: the amount of work each test credits is a signed 32-bit
// product of its loop count (Whetstone: 899 steps of module 8 per loop; Eight
// queens: 1000 per pass; Number crunching: 94; Floating point unit: 44;
// Matrix: 27,878,400 steps per pass; Memory: 8,331,264 bytes per pass).
// Dhrystone counts its runs in a double; its loop runs while the run index is
// at most the count, so the count stays one below the largest 32-bit value.
const TestRow kRows[] = {
    {&TestSelection::dhrystone, 'd', RunDhrystone, 800000, INT32_MAX - 1},
    {&TestSelection::whetstone, 'w', RunWhetstone, 2000, INT32_MAX / 899},
    {&TestSelection::eightQueens, 'q', RunEightQueens, 3000, INT32_MAX / 1000},
    {&TestSelection::matrixOperations, 'c', RunMatrixOperations, 1, INT32_MAX / matrix::kStepsPerPass},
    {&TestSelection::numberCrunching, 'n', RunNumberCrunching, 600000, INT32_MAX / 94},
    {&TestSelection::floatingPointUnit, 'f', RunFloatingPointUnit, 100000, INT32_MAX / 44},
    {&TestSelection::memoryThroughput, 'm', RunMemoryThroughput, 5, INT32_MAX / 8331264},
};
const RunTable kProgramRunTable = {kRows, sizeof kRows / sizeof kRows[0], RunDiskThroughput, 10};
}  // namespace

const RunTable& ProgramRunTable() { return kProgramRunTable; }

}  // namespace korvanti
