// Fuzzes the reader of korvanti-cli's JSON: the input is a document. Any
// crash or overrun is a fault, and so is a document taken whose texts or
// values lack their NUL, or whose machine, written as JSON again and read
// back, comes back otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine_json.h"
#include "repeated_measure.h"
#include "results_json.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvanti::Machine machine;
    std::string error;
    if (!korvanti::ReadMachineJson(std::string(reinterpret_cast<const char*>(data), size), machine, error)) {
        Check(!error.empty(), "a document refused without a reason");
        return 0;
    }
    for (const korvanti::ResultCell& cell : machine.cells) {
        Check(Terminated(cell.value, sizeof cell.value), "a value without its NUL");
    }
    for (const auto& text : machine.description.texts) {
        Check(Terminated(text, sizeof text), "a text without its NUL");
    }
    for (const korvanti::DriveEntry& entry : machine.description.drives) {
        for (const auto* text : {&entry.letter, &entry.harddisk, &entry.controller, &entry.driver}) {
            Check(Terminated(*text, sizeof *text), "a drive text without its NUL");
        }
    }

    static korvanti::ResultTable table;
    static korvanti::DescriptionStore store;
    std::memset(&table, 0, sizeof table);
    std::memset(&store, 0, sizeof store);
    std::memcpy(table.thisComputer, machine.cells, sizeof machine.cells);
    std::memcpy(&store.thisMachine, &machine.description, sizeof machine.description);
    korvanti::ResultsJsonExtras extras;
    extras.runTime = machine.runTime;
    extras.processors = machine.processors;
    const korvanti::RepeatedMeasure measure;
    korvanti::Machine again;
    Check(korvanti::ReadMachineJson(korvanti::ResultsJson(table, store, measure, extras), again, error),
          "a machine written again is refused");
    int count = 0;
    while (count < korvanti::kCellCount && machine.cells[count].code[0] != '\0') {
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        Check(again.cells[i].code[0] == machine.cells[i].code[0] &&
                  std::strcmp(again.cells[i].value, machine.cells[i].value) == 0,
              "a cell reads back otherwise");
    }
    Check(count == korvanti::kCellCount || again.cells[count].code[0] == '\0', "more cells read back");
    for (int i = 0; i < korvanti::kGeneralTextCount; ++i) {
        Check(std::strcmp(again.description.texts[i], machine.description.texts[i]) == 0,
              "a text reads back otherwise");
    }
    Check(again.runTime == machine.runTime && again.processors == machine.processors,
          "the time or processors read back otherwise");
    return 0;
}
