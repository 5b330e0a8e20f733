#include "test_catalogue.h"

#include "dhrystone.h"
#include "eight_queens.h"
#include "floating_point_unit.h"
#include "matrix_operations.h"
#include "memory_throughput.h"
#include "number_crunching.h"
#include "resource_ids.h"
#include "whetstone.h"

namespace korvanti {

const TestRow kTestCatalogue[] = {
    {&TestSelection::dhrystone, KV_CMD_DHRYSTONES, 'd', "Dhrystone 2.1 Performance ", "MIPS     ", "--dhrystone",
     "Dhrystone", RunDhrystone, 800000, dhrystone::kWorkPerLoop},
    {&TestSelection::whetstone, KV_CMD_WHETSTONES, 'w', "Whetstone Performance     ", "MFLOPS   ", "--whetstone",
     "Whetstone", RunWhetstone, 2000, whetstone::kWorkPerLoop},
    {&TestSelection::eightQueens, KV_CMD_EIGHT_QUEENS, 'q', "Eight queens problem      ", "pps      ", "--queens",
     "Eight queens", RunEightQueens, 3000, queens::kWorkPerLoop},
    {&TestSelection::matrixOperations, KV_CMD_MATRIX_OPERATIONS, 'c', "Matrix operations         ", "k ops    ",
     "--matrix", "Matrix operations", RunMatrixOperations, 1, matrix::kWorkPerLoop},
    {&TestSelection::numberCrunching, KV_CMD_NUMBER_CRUNCHING, 'n', "Number crunch performance ", "k ops    ",
     "--crunch", "Number crunching", RunNumberCrunching, 600000, crunch::kWorkPerLoop},
    {&TestSelection::floatingPointUnit, KV_CMD_FLOATING_POINT_UNIT, 'f', "Floating point performance", "k ops    ",
     "--fpu", "Floating point unit", RunFloatingPointUnit, 100000, fpu::kWorkPerLoop},
    {&TestSelection::memoryThroughput, KV_CMD_MEMORY_THROUGHPUT, 'm', "Memory throughput         ", "kB/sec   ",
     "--memory", "Memory throughput", RunMemoryThroughput, 5, memory::kWorkPerLoop},
};
const size_t kTestCount = sizeof kTestCatalogue / sizeof kTestCatalogue[0];

const TestRow* FindTestByCode(char code) {
    for (size_t i = 0; i < kTestCount; ++i) {
        if (kTestCatalogue[i].code == code) {
            return &kTestCatalogue[i];
        }
    }
    return nullptr;
}

const TestRow* FindTestByMenuId(int id) {
    for (size_t i = 0; i < kTestCount; ++i) {
        if (kTestCatalogue[i].menuId == id) {
            return &kTestCatalogue[i];
        }
    }
    return nullptr;
}

}  // namespace korvanti
