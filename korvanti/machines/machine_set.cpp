/*
 * Reads, labels and compares machines' results. Each Machine keeps its results in a fixed array of
 * cells, and that list ends at the first cell with an empty code. ScoreCellsOf and DrivesOf walk
 * this array: a test code takes one cell, and another capital letter starts a drive group.
 * LabelMachines sets the labels that FindBaseline matches and the baseLabel that MachineHistories
 * groups by. IndexOf builds an index from score ratios, while IndexInterval resamples the raw
 * measurements when both machines keep them; VerdictsOf and FindRegressions compare measurements
 * test by test through CompareTests.
 */
#include "machine_set.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "decimal_text.h"
#include "fixed_text.h"
#include "performance_report.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

// Strips only the space character from both ends, not tabs; text of spaces alone, or empty text,
// gives "".
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The file's name without its folders and its last extension.
std::string FileStem(const std::string& path) {
    // Both slash kinds count as folder separators. A dot at position 0 is kept, so ".profile"
    // stays whole, while "runs/a.b.kvr" gives "a.b".
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

// Zeroed cells make the list empty, since every scan of cells stops at the first cell whose code
// starts with '\0'.
Machine::Machine() {
    std::memset(cells, 0, sizeof cells);
    std::memset(&description, 0, sizeof description);
}

// Only the first character of a cell's code is compared, and the first matching cell wins. A cell
// that matches but whose text is not a score gives false without looking further.
bool Machine::Score(char code, uint32_t& score) const {
    for (const ResultCell& cell : cells) {
        if (cell.code[0] == '\0') {
            break;
        }
        if (cell.code[0] == code) {
            return ParseScore(FieldText(cell.value).c_str(), score);
        }
    }
    return false;
}

// Gives the first run with that code, or nullptr. The pointer points into runs and is good only
// while that vector is unchanged.
const MachineTestRun* Machine::RunOf(char code) const {
    for (const MachineTestRun& run : runs) {
        if (run.code == code) {
            return &run;
        }
    }
    return nullptr;
}

std::vector<ScoreCell> ScoreCellsOf(const ResultCell (&cells)[kCellCount]) {
    std::vector<ScoreCell> scoreCells;
    // length counts the cells before the first empty code, at most kCellCount.
    int length = 0;
    while (length < kCellCount && cells[length].code[0] != '\0') {
        ++length;
    }
    for (int index = 0; index < length; ++index) {
        const char code = cells[index].code[0];
        // The catalogue is checked first, so a capital letter that is also a test code is one
        // score cell, not a drive group.
        if (FindTestByCode(code) != nullptr) {
            scoreCells.push_back({index, TestName(code), false});
        } else if (code >= 'A' && code <= 'Z' && index + kDriveGroupCells <= length) {
            for (int row = 0; row < kDriveGroupCells; ++row) {
                scoreCells.push_back({index + row, std::string(1, code) + ": " + Trimmed(DriveLineLabel(row)),
                                      row == kDriveGroupCells - 1});
            }
            // Skips the group's remaining rows, so the loop's ++index lands on the cell after the
            // group.
            index += kDriveGroupCells - 1;
        }
    }
    return scoreCells;
}

// Both parsers' results are widened into int64_t, so one type covers both the unsigned range and
// the signed CPU usage. score is assigned what the parser left even when parsing fails.
bool CellScore(const ResultCell& cell, bool isSigned, int64_t& score) {
    const std::string text = FieldText(cell.value);
    if (isSigned) {
        int32_t value = 0;
        const bool read = ParseSignedScore(text.c_str(), value);
        score = value;
        return read;
    }
    uint32_t value = 0;
    const bool read = ParseScore(text.c_str(), value);
    score = value;
    return read;
}

// Stops at the first cell that fails, in list order. The range named depends on whether that cell
// is a signed one.
std::string ScoresRefusal(const ResultCell (&cells)[kCellCount]) {
    for (const ScoreCell& scoreCell : ScoreCellsOf(cells)) {
        int64_t score = 0;
        if (!CellScore(cells[scoreCell.index], scoreCell.isSigned, score)) {
            return "its " + scoreCell.name + " \"" + FieldText(cells[scoreCell.index].value) +
                   "\" is not a whole number from " + (scoreCell.isSigned ? "-2147483648 to 2147483647" : "0 to 4294967295");
        }
    }
    return "";
}

std::vector<MachineDrive> DrivesOf(const Machine& machine) {
    std::vector<MachineDrive> drives;
    int length = 0;
    while (length < kCellCount && machine.cells[length].code[0] != '\0') {
        ++length;
    }
    // Catalogue codes are not tested here: every capital letter with a full group after it is read
    // as a drive, and other cells are passed one at a time.
    for (int first = 0; first + kDriveGroupCells <= length; ++first) {
        const char letter = machine.cells[first].code[0];
        if (letter < 'A' || letter > 'Z') {
            continue;
        }
        MachineDrive drive{letter, {}};
        for (int row = 0; row < kDriveGroupCells; ++row) {
            const std::string value = FieldText(machine.cells[first + row].value);
            // The last row goes through ReadDecimal and the rest through ReadScore. No failure is
            // reported here, so each value is whatever those functions return for the text.
            drive.values[row] = row == kDriveGroupCells - 1 ? static_cast<int64_t>(ReadDecimal(value.c_str()))
                                                            : static_cast<int64_t>(ReadScore(value.c_str()));
        }
        drives.push_back(drive);
        // Together with the loop's ++first, this moves past the whole group.
        first += kDriveGroupCells - 1;
    }
    return drives;
}

void LabelMachines(std::vector<Machine>& machines) {
    std::map<std::string, int> seen;
    for (Machine& machine : machines) {
        const std::string brand = Trimmed(FieldText(machine.description.texts[kBrand]));
        const std::string model = Trimmed(FieldText(machine.description.texts[kModel]));
        // Brand and model are trimmed of spaces and joined by one space only when both are
        // present.
        std::string label = brand + (!brand.empty() && !model.empty() ? " " : "") + model;
        if (label.empty() && !machine.file.empty()) {
            label = FileStem(machine.file);
        }
        // A machine without brand, model or file keeps the baseLabel its caller set, else it gets
        // "Machine". baseLabel is then overwritten with the chosen label.
        if (label.empty()) {
            label = machine.baseLabel.empty() ? "Machine" : machine.baseLabel;
        }
        machine.baseLabel = label;
        // count is how many machines so far share this base. The first keeps the label bare, and
        // later ones get " (2)", " (3)"... in set order.
        const int count = ++seen[label];
        machine.label = count == 1 ? label : label + " (" + std::to_string(count) + ")";
    }
    // A label made with a suffix may equal another machine's own label
    // ("a (2)" beside two "a"): such a machine gets a further suffix.
    std::map<std::string, int> uses;
    for (const Machine& machine : machines) {
        ++uses[machine.label];
    }
    for (Machine& machine : machines) {
        // With bases "a", "a" and "a (2)", the first pass gives "a", "a (2)" and "a (2)". Only the
        // second of these is suffixed, so it alone moves, while the third keeps its own label.
        if (uses[machine.label] > 1 && machine.label != machine.baseLabel) {
            std::string label;
            // Tries n = 2, 3, ... until the name is used by no machine, which gives "a (2) (2)" in
            // that example.
            for (int n = 2; uses.count(label = machine.label + " (" + std::to_string(n) + ")") != 0; ++n) {
            }
            // uses is kept current so that later machines in this loop see the new label as taken.
            --uses[machine.label];
            machine.label = label;
            ++uses[label];
        }
    }
}

int FindBaseline(const std::vector<Machine>& machines, const std::string& choice) {
    // Gives -1 for an empty set, whatever the choice.
    if (machines.empty()) {
        return -1;
    }
    if (choice.empty()) {
        return 0;
    }
    // Labels are tried before numbers, so a machine labelled "2" wins over the second machine.
    for (size_t i = 0; i < machines.size(); ++i) {
        if (machines[i].label == choice) {
            return static_cast<int>(i);
        }
    }
    // Only digits, nine at most, reach strtol, so the number cannot overflow a long. Signs and
    // spaces name no machine.
    if (choice.find_first_not_of("0123456789") != std::string::npos || choice.size() > 9) {
        return -1;
    }
    const long number = std::strtol(choice.c_str(), nullptr, 10);
    // Numbers count from 1: "3" with five machines gives 2, while "0" or "6" gives -1.
    return number >= 1 && static_cast<size_t>(number) <= machines.size() ? static_cast<int>(number - 1) : -1;
}

MachineIndex IndexOf(const Machine& machine, const Machine& baseline) {
    MachineIndex index;
    double logSum = 0.0;
    // A test counts only when both machines have a readable score above 0, which keeps the log
    // defined.
    for (size_t i = 0; i < kTestCount; ++i) {
        uint32_t score = 0;
        uint32_t base = 0;
        if (machine.Score(kTestCatalogue[i].code, score) && baseline.Score(kTestCatalogue[i].code, base) &&
            score > 0 && base > 0) {
            logSum += std::log(static_cast<double>(score) / static_cast<double>(base));
            ++index.tests;
        }
    }
    if (index.tests > 0) {
        index.known = true;
        // The exponent of the mean log ratio is the geometric mean. For example, ratios 2 and 0.5
        // have logs that sum to 0, so the index is 100.0 over 2 tests.
        index.value = 100.0 * std::exp(logSum / index.tests);
    }
    return index;
}

std::vector<size_t> OrderByIndex(const std::vector<MachineIndex>& indexes) {
    std::vector<size_t> order(indexes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Known indexes sort before unknown ones, and among known ones the higher value comes first.
    // Unknown pairs and equal values compare as not less, so stable_sort keeps such ties in set
    // order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (indexes[a].known != indexes[b].known) {
            return indexes[a].known;
        }
        return indexes[a].known && indexes[a].value > indexes[b].value;
    });
    return order;
}

std::string IndexText(const MachineIndex& index, int decimals) {
    if (!index.known) {
        return "n/a";
    }
    char text[64];
    // Values of 0 and negative values take the fixed format. With decimals 1, 0.0567 prints as
    // "0.057" through %.2g, and 74.43 prints as "74.4".
    if (index.value > 0.0 && index.value < 1.0) {
        // Far below the baseline: significant digits rather than "0.0".
        std::snprintf(text, sizeof text, "%.*g", decimals + 1, index.value);
    } else {
        std::snprintf(text, sizeof text, "%.*f", decimals, index.value);
    }
    return text;
}

namespace {

bool HasMeasurements(const Machine& machine) {
    // Any run with at least one measurement is enough.
    return std::any_of(machine.runs.begin(), machine.runs.end(),
                       [](const MachineTestRun& run) { return !run.scores.empty(); });
}

bool EndsWithKvr(const std::string& file) {
    // Compares the last four characters case-insensitively, so "x.KVR" counts.
    if (file.size() < 4) {
        return false;
    }
    std::string extension = file.substr(file.size() - 4);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".kvr";
}

const std::vector<double>* MeasurementsOf(const Machine& machine, char code) {
    const MachineTestRun* run = machine.RunOf(code);
    // Gives nullptr both for no run and for a run without measurements, so callers need test only
    // the pointer.
    return run != nullptr && !run->scores.empty() ? &run->scores : nullptr;
}

// Each test both have measurements of, in the catalogue's order: `other`
// against `reference`. A test whose reference median is 0 has no ratio and
// is left out, as the index leaves out a score of 0.
std::vector<TestVerdict> CompareTests(const Machine& reference, const Machine& other) {
    std::vector<TestVerdict> verdicts;
    for (size_t i = 0; i < kTestCount; ++i) {
        const char code = kTestCatalogue[i].code;
        const std::vector<double>* base = MeasurementsOf(reference, code);
        const std::vector<double>* measured = MeasurementsOf(other, code);
        // The reference's measurements are passed first to statistics::Compare.
        if (base != nullptr && measured != nullptr && statistics::Median(*base) > 0.0) {
            verdicts.push_back({code, statistics::Compare(*base, *measured)});
        }
    }
    return verdicts;
}

// The median of n draws, with replacement, from `values`.
double ResampledMedian(const std::vector<double>& values, statistics::Random& random, std::vector<double>& draw) {
    // draw is a scratch buffer that the caller reuses between calls. values must not be empty;
    // callers ensure this by testing MeasurementsOf for nullptr first.
    draw.resize(values.size());
    for (double& value : draw) {
        value = values[random.Below(values.size())];
    }
    return statistics::Median(draw);
}

}  // namespace

std::string MissingMeasurements(const Machine& machine) {
    // The reasons are tried in order: measurements present, then a .kvr file, then no file versus
    // a file without measurements.
    if (HasMeasurements(machine)) {
        return "";
    }
    if (EndsWithKvr(machine.file)) {
        return "a .kvr file keeps none";
    }
    return machine.file.empty() ? "not measured in this run" : "its file holds none";
}

bool IndexInterval(const Machine& machine, const Machine& baseline, statistics::Interval& interval) {
    struct Pair {
        const std::vector<double>* base;
        const std::vector<double>* measured;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < kTestCount; ++i) {
        const char code = kTestCatalogue[i].code;
        uint32_t score = 0;
        uint32_t base = 0;
        // Uses the same test choice as IndexOf, so the interval rests on the same tests as the
        // index.
        if (!(machine.Score(code, score) && baseline.Score(code, base) && score > 0 && base > 0)) {
            continue;  // not a test of the index
        }
        Pair pair{MeasurementsOf(baseline, code), MeasurementsOf(machine, code)};
        const auto positive = [](const std::vector<double>* values) {
            return values != nullptr && std::all_of(values->begin(), values->end(), [](double v) { return v > 0.0; });
        };
        // A chosen test that lacks measurements, or has any at 0 or below, rules out the whole
        // interval rather than being dropped; dropping it would leave the interval resting on
        // other tests than IndexOf. Requiring positive values also keeps every median and its log
        // defined.
        if (!positive(pair.base) || !positive(pair.measured)) {
            return false;
        }
        pairs.push_back(pair);
    }
    if (pairs.empty()) {
        return false;
    }
    std::vector<double> draw;
    // Each bootstrap sample resamples both sides of every test and recomputes the index the way
    // IndexOf does. pairs and draw are captured by reference and outlive the call.
    interval = statistics::BootstrapInterval([&](statistics::Random& random) {
        double logSum = 0.0;
        for (const Pair& pair : pairs) {
            // The baseline's median is stored in base before draw is refilled for the machine's
            // median.
            const double base = ResampledMedian(*pair.base, random, draw);
            logSum += std::log(ResampledMedian(*pair.measured, random, draw) / base);
        }
        return 100.0 * std::exp(logSum / static_cast<double>(pairs.size()));
    });
    return true;
}

std::string VerdictsRefusal(const Machine& machine, const Machine& baseline) {
    // The baseline is checked first, so its reason is the one given when neither side has
    // measurements.
    const std::string baselineMissing = MissingMeasurements(baseline);
    if (!baselineMissing.empty()) {
        return "n/a: the baseline has no measurements (" + baselineMissing + ")";
    }
    const std::string missing = MissingMeasurements(machine);
    return missing.empty() ? "" : "n/a: no measurements (" + missing + ")";
}

MachineVerdicts VerdictsOf(const Machine& machine, const Machine& baseline) {
    MachineVerdicts verdicts;
    verdicts.reason = VerdictsRefusal(machine, baseline);
    // On a refusal, tests stays empty and indexKnown stays false.
    if (verdicts.reason.empty()) {
        verdicts.tests = CompareTests(baseline, machine);
        verdicts.indexKnown = IndexInterval(machine, baseline, verdicts.index);
    }
    return verdicts;
}

std::vector<std::vector<size_t>> MachineHistories(const std::vector<Machine>& machines) {
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t position = 0; position < machines.size(); ++position) {
        // Machines without a run time cannot be ordered, so they join no history.
        if (!machines[position].runTime.empty()) {
            // Grouping by baseLabel rather than label puts "a" and "a (2)" in one history. The map
            // keeps the histories in label order.
            groups[machines[position].baseLabel].push_back(position);
        }
    }
    std::vector<std::vector<size_t>> histories;
    for (auto& group : groups) {
        std::vector<size_t>& members = group.second;
        if (members.size() < 2) {
            continue;
        }
        // runTime is compared as text, which orders ISO 8601 UTC times of one format by time.
        // stable_sort keeps equal times in set order.
        std::stable_sort(members.begin(), members.end(),
                         [&](size_t a, size_t b) { return machines[a].runTime < machines[b].runTime; });
        histories.push_back(std::move(members));
    }
    return histories;
}

std::vector<Regression> FindRegressions(const std::vector<Machine>& machines) {
    // Holds one entry per machine, with before left at -1 unless the machine is a history's latest
    // and has an earlier run.
    std::vector<Regression> regressions(machines.size());
    for (const std::vector<size_t>& history : MachineHistories(machines)) {
        const size_t latest = history.back();
        // The run before: the latest of an earlier time than the latest's.
        for (size_t i = history.size() - 1; i-- > 0;) {
            if (machines[history[i]].runTime == machines[latest].runTime) {
                continue;
            }
            Regression& regression = regressions[latest];
            regression.before = static_cast<int>(history[i]);
            // The earlier run is the reference and the latest is the other, and only Slower
            // verdicts are kept.
            for (const TestVerdict& verdict : CompareTests(machines[history[i]], machines[latest])) {
                if (verdict.difference.verdict == statistics::Verdict::Slower) {
                    regression.slower.push_back(verdict);
                }
            }
            break;
        }
    }
    return regressions;
}

}  // namespace korvanti
