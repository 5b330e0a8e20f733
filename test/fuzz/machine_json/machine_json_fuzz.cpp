// Fuzzes the reader of korvanti-cli's JSON: the input is a document. Any
// crash or overrun is a fault, and so is a document taken whose texts or
// values lack their NUL, or whose machine, written as JSON again and read
// back, comes back otherwise. The same document is also read as --add reads
// a file, from a source that fails part-way (at a point the input chooses):
// that must be refused with a reason, and nothing may leave the reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine_files.h"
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

// The input's bytes up to `failAt`, where reading fails.
class FailingSource : public korvanti::ByteSource {
public:
    FailingSource(const uint8_t* data, size_t failAt) : data_(data), failAt_(failAt) {}
    int Next() override { return next_ < failAt_ ? data_[next_++] : kError; }

private:
    const uint8_t* data_;
    size_t failAt_;
    size_t next_ = 0;
};

// Reads the input as --add reads a file whose read fails after some bytes.
void ReadFailingPartWay(const uint8_t* data, size_t size) {
    const size_t failAt = size == 0 ? 0 : (data[0] * 257u + data[size - 1]) % (size + 1);
    FailingSource source(data, failAt);
    korvanti::Machine machine;
    std::string reason;
    try {
        Check(!korvanti::ReadMachineJsonFrom(source, machine, reason), "a read that failed part-way is taken");
    } catch (...) {
        Check(false, "an exception left the reader");
    }
    Check(reason == "could not be read", "a read that failed part-way is refused for another reason");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadFailingPartWay(data, size);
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
