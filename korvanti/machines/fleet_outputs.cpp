#include "fleet_outputs.h"

#include <cinttypes>
#include <cstdio>

#include "performance_report.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

// The label column of the report, and how far a label may fill it.
constexpr size_t kLabelColumns = 26;

struct ShortName {
    char code;
    const char* name;
};
constexpr ShortName kShortNames[] = {
    {'d', "Dhrystone"}, {'w', "Whetstone"}, {'q', "Queens"}, {'c', "Matrix"},
    {'n', "Crunch"},    {'f', "FPU"},       {'m', "Memory"},
};

std::string Trimmed(const char* text) {
    std::string out = text;
    const size_t last = out.find_last_not_of(' ');
    out.erase(last == std::string::npos ? 0 : last + 1);
    return out;
}

// At most `columns` bytes of `text`, never ending inside a UTF-8 sequence.
std::string Cut(const std::string& text, size_t columns) {
    if (text.size() <= columns) {
        return text;
    }
    size_t end = columns;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

void CsvRow(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        out += (i > 0 ? "," : "") + CsvField(fields[i]);
    }
    out += "\r\n";
}

const MachineDrive* DriveOf(const std::vector<MachineDrive>& drives, char letter) {
    for (const MachineDrive& drive : drives) {
        if (drive.letter == letter) {
            return &drive;
        }
    }
    return nullptr;
}

}  // namespace

const char* ShortTestName(char code) {
    for (const ShortName& entry : kShortNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "";
}

Fleet MakeFleet(const std::vector<Machine>& machines, const std::vector<SkippedFile>& skipped, int baseline) {
    Fleet fleet;
    fleet.machines = &machines;
    fleet.skipped = &skipped;
    fleet.baseline = baseline >= 0 && static_cast<size_t>(baseline) < machines.size() ? baseline : 0;
    for (const Machine& machine : machines) {
        fleet.indexes.push_back(IndexOf(machine, machines[fleet.baseline]));
    }
    fleet.order = OrderByIndex(fleet.indexes);
    return fleet;
}

std::string FleetDriveLetters(const Fleet& fleet) {
    bool has[26] = {};
    for (const Machine& machine : *fleet.machines) {
        for (const MachineDrive& drive : DrivesOf(machine)) {
            has[drive.letter - 'A'] = true;
        }
    }
    std::string letters;
    for (int i = 0; i < 26; ++i) {
        if (has[i]) {
            letters += static_cast<char>('A' + i);
        }
    }
    return letters;
}

std::string FleetReport(const Fleet& fleet) {
    std::string out = Padded("  Machine", 2 + kLabelColumns);
    for (size_t i = 0; i < kTestCount; ++i) {
        out += RightAligned(ShortTestName(kTestCatalogue[i].code), 11);
    }
    out += "    Index  Tests\n";
    for (size_t position : fleet.order) {
        const Machine& machine = (*fleet.machines)[position];
        out += static_cast<int>(position) == fleet.baseline ? "* " : "  ";
        out += Padded(Cut(machine.label, kLabelColumns), kLabelColumns);
        for (size_t i = 0; i < kTestCount; ++i) {
            uint32_t score = 0;
            out += RightAligned(machine.Score(kTestCatalogue[i].code, score) ? std::to_string(score) : "n/a", 11);
        }
        const MachineIndex& index = fleet.indexes[position];
        out += RightAligned(IndexText(index), 9) + RightAligned(std::to_string(index.tests), 7) + "\n";
    }
    out += " \n";
    if (!fleet.machines->empty()) {
        out += "* the baseline (index 100). Index: the geometric mean of the ratios to the baseline's scores over\n"
               "  the tests both have (Tests), times 100; higher is better.\n";
    }
    if (!fleet.skipped->empty()) {
        out += "Skipped:\n";
        for (const SkippedFile& file : *fleet.skipped) {
            out += "  " + file.file + ": " + file.reason + "\n";
        }
    }
    return out;
}

std::string FleetCsv(const Fleet& fleet) {
    const std::string letters = FleetDriveLetters(fleet);
    std::vector<std::string> header = {"label", "file"};
    for (size_t i = 0; i < kTestCount; ++i) {
        header.push_back(TestName(kTestCatalogue[i].code));
    }
    for (char letter : letters) {
        for (int row = 0; row < kDriveGroupCells; ++row) {
            header.push_back(std::string(1, letter) + ": " + Trimmed(DriveLineLabel(row)));
        }
    }
    for (const char* name : {"index", "index tests", "skipped"}) {
        header.push_back(name);
    }
    std::string out;
    CsvRow(out, header);
    for (size_t position = 0; position < fleet.machines->size(); ++position) {
        const Machine& machine = (*fleet.machines)[position];
        std::vector<std::string> row = {machine.label, machine.file};
        for (size_t i = 0; i < kTestCount; ++i) {
            uint32_t score = 0;
            row.push_back(machine.Score(kTestCatalogue[i].code, score) ? std::to_string(score) : "");
        }
        const std::vector<MachineDrive> drives = DrivesOf(machine);
        for (char letter : letters) {
            const MachineDrive* drive = DriveOf(drives, letter);
            for (int value = 0; value < kDriveGroupCells; ++value) {
                row.push_back(drive != nullptr ? std::to_string(drive->values[value]) : "");
            }
        }
        const MachineIndex& index = fleet.indexes[position];
        row.push_back(index.known ? IndexText(index, 2) : "");
        row.push_back(std::to_string(index.tests));
        row.push_back("");
        CsvRow(out, row);
    }
    for (const SkippedFile& file : *fleet.skipped) {
        std::vector<std::string> row(header.size());
        row[1] = file.file;
        row.back() = file.reason;
        CsvRow(out, row);
    }
    return out;
}

void WriteFleetJson(JsonWriter& json, const Fleet& fleet) {
    json.Key("machines");
    json.BeginArray();
    for (size_t position = 0; position < fleet.machines->size(); ++position) {
        const Machine& machine = (*fleet.machines)[position];
        const MachineIndex& index = fleet.indexes[position];
        json.BeginObject();
        json.Key("label");
        json.String(machine.label);
        json.Key("file");
        json.String(machine.file);
        json.Key("baseline");
        json.Bool(static_cast<int>(position) == fleet.baseline);
        json.Key("scores");
        json.BeginObject(JsonWriter::kInline);
        for (size_t i = 0; i < kTestCount; ++i) {
            uint32_t score = 0;
            json.Key(std::string(1, kTestCatalogue[i].code).c_str());
            if (machine.Score(kTestCatalogue[i].code, score)) {
                json.Number(score);
            } else {
                json.Null();
            }
        }
        json.EndObject();
        json.Key("drives");
        json.BeginArray();
        for (const MachineDrive& drive : DrivesOf(machine)) {
            json.BeginObject(JsonWriter::kInline);
            json.Key("letter");
            json.String(&drive.letter, 1);
            json.Key("results");
            json.BeginArray(JsonWriter::kInline);
            for (int64_t value : drive.values) {
                json.Number(value);
            }
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        json.Key("index");
        if (index.known) {
            json.Number(index.value, 2);
        } else {
            json.Null();
        }
        json.Key("indexTests");
        json.Number(static_cast<int32_t>(index.tests));
        json.Key("runTime");
        if (machine.runTime.empty()) {
            json.Null();
        } else {
            json.String(machine.runTime);
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("skippedFiles");
    json.BeginArray();
    for (const SkippedFile& file : *fleet.skipped) {
        json.BeginObject(JsonWriter::kInline);
        json.Key("file");
        json.String(file.file);
        json.Key("reason");
        json.String(file.reason);
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace korvanti
