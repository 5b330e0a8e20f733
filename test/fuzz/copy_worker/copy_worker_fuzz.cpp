// Input: any bytes, as a copy worker's standard input. The worker's tests
// here only record the loop count they were asked for: it must never be
// negative nor above the test's largest one, and every answer must be one of
// the worker's own lines.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "copies.h"

namespace {

uint32_t Record(int32_t loops) {
    if (loops < 0 || loops > 1000) {
        std::abort();
    }
    return static_cast<uint32_t>(loops);
}

korvanti::TestRow Row(char code, int32_t loops, int32_t workPerLoop) {
    using namespace korvanti;
    return {nullptr, MenuItem{0}, CellCode{code}, ReportLabel{""}, ReportUnit{""}, ShortName{""}, CliOptionName{""}, HelpName{""},
            Record, LoopCount{loops}, WorkPerLoop{workPerLoop}};
}
// 'd' may run at most 1000 loops, 'm' 257.
const korvanti::TestRow kRows[] = {Row('d', 10, (INT32_MAX - 1) / 1000), Row('m', 5, (INT32_MAX - 1) / 257)};
const korvanti::RunTable kTable = {kRows, 2, nullptr, 0};

double Seconds() { return 1.0; }

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    korvanti::RunCopyWorker(in, out, kTable, nullptr, Seconds);
    std::istringstream answers(out.str());
    std::string line;
    while (std::getline(answers, line)) {
        if (line != "ready" && !StartsWith(line, "done ") && !StartsWith(line, "error ")) {
            std::abort();
        }
    }
    return 0;
}
