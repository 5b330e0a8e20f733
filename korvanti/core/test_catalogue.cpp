/*
 * Holds the table of the seven tests and looks up a row by its cell code or by its menu id. Each
 * row ties one TestSelection flag to its menu id, cell code, report texts, command-line option,
 * kernel and loop count, so every caller reads a test from one place. Both lookups scan the rows
 * in order and return a pointer into the table, or nullptr when nothing matches.
 */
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

// Keep this order. CompareTests moves a cursor through thisComputer's cells in catalogue order, so
// reordering rows changes which stored scores get matched to which test.
const TestRow kTestCatalogue[] = {
    {&TestSelection::dhrystone, MenuItem{KV_CMD_DHRYSTONES}, CellCode{'d'},
     ReportLabel{"Dhrystone 2.1 Performance"}, ReportUnit{"MIPS"},
     ShortName{"Dhrystone"}, CliOptionName{"--dhrystone"}, HelpName{"Dhrystone"},
     RunDhrystone, LoopCount{800000}, WorkPerLoop{dhrystone::kWorkPerLoop}},
    {&TestSelection::whetstone, MenuItem{KV_CMD_WHETSTONES}, CellCode{'w'},
     ReportLabel{"Whetstone Performance"}, ReportUnit{"MFLOPS"},
     ShortName{"Whetstone"}, CliOptionName{"--whetstone"}, HelpName{"Whetstone"},
     RunWhetstone, LoopCount{2000}, WorkPerLoop{whetstone::kWorkPerLoop}},
    {&TestSelection::eightQueens, MenuItem{KV_CMD_EIGHT_QUEENS}, CellCode{'q'},
     ReportLabel{"Eight queens problem"}, ReportUnit{"pps"},
     ShortName{"Queens"}, CliOptionName{"--queens"}, HelpName{"Eight queens"},
     RunEightQueens, LoopCount{3000}, WorkPerLoop{queens::kWorkPerLoop}},
    {&TestSelection::matrixOperations, MenuItem{KV_CMD_MATRIX_OPERATIONS}, CellCode{'c'},
     ReportLabel{"Matrix operations"}, ReportUnit{"k ops"},
     ShortName{"Matrix"}, CliOptionName{"--matrix"}, HelpName{"Matrix operations"},
     RunMatrixOperations, LoopCount{1}, WorkPerLoop{matrix::kWorkPerLoop}},
    {&TestSelection::numberCrunching, MenuItem{KV_CMD_NUMBER_CRUNCHING}, CellCode{'n'},
     ReportLabel{"Number crunch performance"}, ReportUnit{"k ops"},
     ShortName{"Crunch"}, CliOptionName{"--crunch"}, HelpName{"Number crunching"},
     RunNumberCrunching, LoopCount{600000}, WorkPerLoop{crunch::kWorkPerLoop}},
    {&TestSelection::floatingPointUnit, MenuItem{KV_CMD_FLOATING_POINT_UNIT}, CellCode{'f'},
     ReportLabel{"Floating point performance"}, ReportUnit{"k ops"},
     ShortName{"FPU"}, CliOptionName{"--fpu"}, HelpName{"Floating point unit"},
     RunFloatingPointUnit, LoopCount{100000}, WorkPerLoop{fpu::kWorkPerLoop}},
    {&TestSelection::memoryThroughput, MenuItem{KV_CMD_MEMORY_THROUGHPUT}, CellCode{'m'},
     ReportLabel{"Memory throughput"}, ReportUnit{"kB/sec"},
     ShortName{"Memory"}, CliOptionName{"--memory"}, HelpName{"Memory throughput"},
     RunMemoryThroughput, LoopCount{5}, WorkPerLoop{memory::kWorkPerLoop}},
};
// The count comes from the array's size, so adding a row updates it with no other edit.
const size_t kTestCount = sizeof kTestCatalogue / sizeof kTestCatalogue[0];

// Returns the first match, so with two rows sharing a code the later one is never found. A count
// of 0 gives nullptr.
const TestRow* FindTestByCode(const TestRow* rows, size_t count, char code) {
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].code == code) {
            return &rows[i];
        }
    }
    return nullptr;
}

// BuildPerformanceReport dereferences this result without a check. That holds only because its
// codes come from this same catalogue.
const TestRow* FindTestByCode(char code) { return FindTestByCode(kTestCatalogue, kTestCount, code); }

// The first row whose menuId equals `id`. Drive, Exit and the other non-test ids give nullptr.
const TestRow* FindTestByMenuId(int id) {
    for (size_t i = 0; i < kTestCount; ++i) {
        if (kTestCatalogue[i].menuId == id) {
            return &kTestCatalogue[i];
        }
    }
    return nullptr;
}

}  // namespace korvanti
