// Fuzzes the result-file reader: the input is a file. It is read into this
// computer's side of a table and store whose every byte starts out known.
// Any crash or overrun is a fault, and so is:
// - a change to the other computer's side;
// - a text or value of this side without its NUL inside its field;
// - a file saved from what was read that does not read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "description_store.h"
#include "result_file.h"
#include "result_table.h"

namespace {

using korvanti::ByteSource;
using korvanti::MachineDescription;
using korvanti::ResultCell;

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int Next() override { return next_ < size_ ? data_[next_++] : kEnd; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// Some texts of a side before the file is read, drive D among them.
void Prefill(MachineDescription& machine, char mark) {
    std::memset(&machine, mark, sizeof machine);
    for (auto& text : machine.texts) {
        text[10] = '\0';
    }
    for (int d = 0; d < korvanti::kDescribedDriveCount; ++d) {
        korvanti::DriveEntry& entry = machine.drives[d];
        for (auto* text : {&entry.letter, &entry.harddisk, &entry.controller, &entry.driver}) {
            (*text)[5] = '\0';
        }
    }
    korvanti::DescribeDrive(machine, 1, &korvanti::DriveEntry::harddisk, "before");
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

int ListLength(const ResultCell (&cells)[korvanti::kCellCount]) {
    int n = 0;
    while (n < korvanti::kCellCount && cells[n].code[0] != '\0') {
        ++n;
    }
    return n;
}

bool SameDescription(const MachineDescription& a, const MachineDescription& b) {
    for (int i = 0; i < korvanti::kGeneralTextCount; ++i) {
        if (std::strcmp(a.texts[i], b.texts[i]) != 0) {
            return false;
        }
    }
    for (int d = 0; d < korvanti::kDescribedDriveCount; ++d) {
        if (korvanti::DriveInUse(a, d) != korvanti::DriveInUse(b, d)) {
            return false;
        }
        if (!korvanti::DriveInUse(a, d)) {
            continue;
        }
        const korvanti::DriveEntry& x = a.drives[d];
        const korvanti::DriveEntry& y = b.drives[d];
        if (std::strcmp(x.letter, y.letter) != 0 || std::strcmp(x.harddisk, y.harddisk) != 0 ||
            std::strcmp(x.controller, y.controller) != 0 || std::strcmp(x.driver, y.driver) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static korvanti::ResultTable table;
    static korvanti::DescriptionStore store;
    static korvanti::ResultTable otherTableBefore;
    static korvanti::DescriptionStore otherStoreBefore;
    std::memset(&table, 'v', sizeof table);
    Prefill(store.thisMachine, 't');
    Prefill(store.otherMachine, 'o');
    std::memcpy(&otherTableBefore, &table, sizeof table);
    std::memcpy(&otherStoreBefore, &store, sizeof store);

    korvanti::ClearCells(table.thisComputer);
    MemorySource source(data, size);
    korvanti::ReadResults(source, table.thisComputer, store.thisMachine);

    Check(std::memcmp(table.otherComputer, otherTableBefore.otherComputer, sizeof table.otherComputer) == 0,
          "the other computer's scores changed");
    Check(std::memcmp(&store.otherMachine, &otherStoreBefore.otherMachine, sizeof store.otherMachine) == 0,
          "the other computer's description changed");
    const int count = ListLength(table.thisComputer);
    for (int i = 0; i < count; ++i) {
        Check(table.thisComputer[i].value[10] == '\0', "a value text without its NUL");
    }
    const MachineDescription& read = store.thisMachine;
    for (const auto& text : read.texts) {
        Check(Terminated(text, sizeof text), "a text without its NUL");
    }
    for (const korvanti::DriveEntry& entry : read.drives) {
        for (const auto* text : {&entry.letter, &entry.harddisk, &entry.controller, &entry.driver}) {
            Check(Terminated(*text, sizeof *text), "a drive text without its NUL");
        }
    }

    // What was read, saved and read again, is what was read.
    static korvanti::ResultCell again[korvanti::kCellCount];
    static MachineDescription againMachine;
    std::memset(again, 0, sizeof again);
    std::memset(&againMachine, 0, sizeof againMachine);
    const std::string saved = korvanti::ResultFileBytes(table.thisComputer, read);
    MemorySource savedSource(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    Check(korvanti::ReadResults(savedSource, again, againMachine) == korvanti::ReadOutcome::kRead,
          "a saved file is refused");
    Check(ListLength(again) == count, "a saved file reads back another number of scores");
    for (int i = 0; i < count; ++i) {
        Check(again[i].code[0] == table.thisComputer[i].code[0] &&
                  std::memcmp(again[i].value, table.thisComputer[i].value, 11) == 0,
              "a saved score reads back otherwise");
    }
    // A full list of 100 scores ends reading before the description.
    if (count < korvanti::kCellCount) {
        Check(SameDescription(againMachine, read), "a saved description reads back otherwise");
    }
    return 0;
}
