// Descriptions and result files the tests of this folder share.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "description_store.h"
#include "result_file.h"
#include "result_lists.h"

namespace korvanti::testing {

// A description from its twelve texts and drive entries (letter, harddisk,
// controller, driver); `letter` is stored as given, at the entry of its
// first character.
struct Drive4 {
    std::string letter, harddisk, controller, driver;
};
inline MachineDescription Describe(const std::vector<std::string>& texts, const std::vector<Drive4>& drives = {}) {
    MachineDescription machine{};
    for (size_t i = 0; i < texts.size(); ++i) {
        StoreText(machine.texts[i], texts[i].c_str());
    }
    for (const Drive4& d : drives) {
        DriveEntry& entry = machine.drives[DriveIndex(d.letter[0])];
        StoreText(entry.letter, d.letter.c_str());
        StoreText(entry.harddisk, d.harddisk.c_str());
        StoreText(entry.controller, d.controller.c_str());
        StoreText(entry.driver, d.driver.c_str());
    }
    return machine;
}

// The machine of the file format's worked example.
inline MachineDescription WorkedExampleMachine() {
    return Describe({"Generic", "Tower 133", "", "586", "133 MHz", "66 MHz", "256 kB", "write-back", "32 MB", "EDO",
                     "60 ns", ""},
                    {{"C", "1.2 GB", "PCI EIDE", "32-bit"}});
}

// Its file: 'd' 1234 and 'm' 600, then that machine.
const std::string kWorkedExampleFile =
    "d      1234Bm       600G\r\n"
    "x           \r\n"
    "Generic\r\nTower 133\r\n\r\n586\r\n133 MHz\r\n66 MHz\r\n256 kB\r\nwrite-back\r\n32 MB\r\nEDO\r\n60 ns\r\n\r\n"
    "C\r\n1.2 GB\r\nPCI EIDE\r\n32-bit";

// A file's bytes as a source, optionally failing after `failAfter` bytes.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes, size_t failAfter = std::string::npos)
        : bytes_(std::move(bytes)), failAfter_(failAfter) {}
    int Next() override {
        if (next_ >= failAfter_) {
            return kError;
        }
        return next_ < bytes_.size() ? static_cast<unsigned char>(bytes_[next_++]) : kEnd;
    }

private:
    std::string bytes_;
    size_t failAfter_;
    size_t next_ = 0;
};

// The texts of a description, for comparing.
inline std::vector<std::string> Texts(const MachineDescription& machine) {
    std::vector<std::string> texts;
    for (const auto& text : machine.texts) {
        texts.emplace_back(text);
    }
    return texts;
}

// The drive entries in use, each as "letter|harddisk|controller|driver".
inline std::vector<std::string> Drives(const MachineDescription& machine) {
    std::vector<std::string> drives;
    for (int d = 0; d < kDescribedDriveCount; ++d) {
        if (DriveInUse(machine, d)) {
            const DriveEntry& e = machine.drives[d];
            drives.push_back(std::string(e.letter) + "|" + e.harddisk + "|" + e.controller + "|" + e.driver);
        }
    }
    return drives;
}

// The cells up to the first NUL code, each as code and value text.
inline std::vector<std::string> CellTexts(const ResultCell (&cells)[kCellCount]) {
    std::vector<std::string> list;
    for (const ResultCell& cell : cells) {
        if (cell.code[0] == '\0') {
            break;
        }
        list.push_back(std::string(1, cell.code[0]) + std::string(cell.value, strnlen(cell.value, 11)));
    }
    return list;
}

}  // namespace korvanti::testing
