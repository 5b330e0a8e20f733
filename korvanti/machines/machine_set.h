// A set of machines compared side by side: each one's scores and
// description, from this computer, the compared computer or a result file
// (.kvr or korvanti-cli's JSON), its label, and its index against a baseline
// machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "description_store.h"
#include "result_table.h"
#include "statistics.h"

namespace korvanti {

// What a JSON result file tells of one test of its run beyond the score.
struct MachineTestRun {
    char code = '\0';
    int count = 0;  // measurements
    uint32_t min = 0;
    uint32_t max = 0;
    // The median's interval from the measurements (statistics'
    // MedianIntervalRanks): below six of them the lowest and the highest.
    uint32_t low = 0;
    uint32_t high = 0;
    int copies = 0;              // copies measured at once; 0 or 1: none
    uint64_t copiesScore = 0;    // their score, when copies > 1
    std::vector<double> scores;  // the measurements, as the JSON lists them
};

struct Machine {
    std::string file;       // as given; "" for this computer without one
    std::string baseLabel;  // brand and model, else the file's name without extension
    std::string label;      // baseLabel, with " (2)", " (3)"... for repeats
    ResultCell cells[kCellCount];
    MachineDescription description;
    std::string runTime;    // UTC, ISO 8601 ("2026-12-13T04:11:02Z"); "" when not known
    int processors = 0;     // 0 when not known
    std::string program;    // the program and version that wrote the file, when known
    std::string version;
    std::vector<MachineTestRun> runs;
    // The note its run printed of the machine itself (MachineNoteLines):
    // processors that ran unevenly, steal time above 2 %; none when the run
    // gave no cause or is not known. A machine with a note is noisy.
    std::vector<std::string> note;

    Machine();
    // The score of a processor or memory test, false when the machine has
    // none or its text is not a score (ParseScore).
    bool Score(char code, uint32_t& score) const;
    const MachineTestRun* RunOf(char code) const;
};

// A cell of a list that holds a score: a processor or memory test's, or one
// of a drive group's seven results (the last, the CPU usage, signed). Cells
// of other codes are kept as they are and not read as scores.
struct ScoreCell {
    int index;         // in the list
    std::string name;  // "Dhrystone 2.1 Performance", "C: Read max"
    bool isSigned;
};
std::vector<ScoreCell> ScoreCellsOf(const ResultCell (&cells)[kCellCount]);

// The score a cell's text holds (ParseScore, or ParseSignedScore for a
// signed one); false when the text is not one.
bool CellScore(const ResultCell& cell, bool isSigned, int64_t& score);

// Why a list's scores cannot be taken, naming the first cell whose text is
// not a score ("its Dhrystone 2.1 Performance \"9999999999\" is not a whole
// number from 0 to 4294967295"); "" when every score cell holds one.
std::string ScoresRefusal(const ResultCell (&cells)[kCellCount]);

// A drive group of a machine: its letter and its seven results in the
// report's order (the last, the CPU usage, signed).
struct MachineDrive {
    char letter;
    int64_t values[kDriveGroupCells];
};
std::vector<MachineDrive> DrivesOf(const Machine& machine);

// A file that was not added, and why.
struct SkippedFile {
    std::string file;
    std::string reason;
};

// Sets each machine's baseLabel and label: "Brand Model" when either is set,
// else the file's name without its folder and extension, else `fallback`
// for machines without a file (set before by the caller in baseLabel).
void LabelMachines(std::vector<Machine>& machines);

// The machine `choice` names: a label, else a number from 1; -1 when it names
// none. An empty choice is the first machine.
int FindBaseline(const std::vector<Machine>& machines, const std::string& choice);

// A machine's index against the baseline: the geometric mean of its ratios
// to the baseline's scores over the processor and memory tests both have
// (with scores above 0), times 100.
struct MachineIndex {
    bool known = false;  // false when no test is common
    double value = 0.0;
    int tests = 0;       // the tests it rests on
};
MachineIndex IndexOf(const Machine& machine, const Machine& baseline);

// The machines' positions in order of index, highest first; machines without
// an index last, each group in set order.
std::vector<size_t> OrderByIndex(const std::vector<MachineIndex>& indexes);

// The index as shown: `decimals` decimals ("74.4"), below 1 that many
// significant digits and one more ("0.0104"); "n/a" when not known.
std::string IndexText(const MachineIndex& index, int decimals = 1);

// A test's difference from the baseline's (or from the run before), by the
// measurements of both.
struct TestVerdict {
    char code = '\0';
    statistics::Difference difference;
};

// Why a machine has no measurements to compare, its file's kind named
// ("a .kvr file keeps none"); "" when it has them.
std::string MissingMeasurements(const Machine& machine);

// A machine against the baseline by their measurements: a verdict for each
// test both measured, and an interval of the index from resampling every
// test's measurements at once. Where no comparison can be made, `reason`
// says why ("n/a: no measurements (a .kvr file keeps none)"), once for the
// machine, and nothing else is set.
struct MachineVerdicts {
    std::string reason;
    std::vector<TestVerdict> tests;
    // The index's interval: known when every test the index rests on has
    // measurements above 0 on both sides.
    bool indexKnown = false;
    statistics::Interval index;
};
MachineVerdicts VerdictsOf(const Machine& machine, const Machine& baseline);
// Its reason alone: "" when both have measurements.
std::string VerdictsRefusal(const Machine& machine, const Machine& baseline);

// The index of `machine` over `baseline` as IndexOf computes it, each
// test's score being the median of a resample of its measurements: its
// bootstrap interval. False when a test the index rests on lacks
// measurements, or has one of 0, on either side.
bool IndexInterval(const Machine& machine, const Machine& baseline, statistics::Interval& interval);

// Runs of one machine: the positions of the machines of one label (baseLabel)
// with a run time, two or more, oldest first (equal times in set order); the
// histories in order of label.
std::vector<std::vector<size_t>> MachineHistories(const std::vector<Machine>& machines);

// A machine's latest run against the run before it (the latest of an earlier
// time): the tests on which it is slower by the verdict on their
// measurements. `before` is -1 where the machine is no history's latest or
// has no earlier run.
struct Regression {
    int before = -1;
    std::vector<TestVerdict> slower;
};
// By position in `machines`.
std::vector<Regression> FindRegressions(const std::vector<Machine>& machines);

}  // namespace korvanti
