/*
 * Turns a set of loaded machine results into one comparison and writes it three ways: a 132-column
 * text report, a CSV and a JSON section. MakeFleet must run first. It fixes the baseline and
 * computes each machine's index against it and the display order by index. When at least two
 * machines have every measurement, it also computes the per-test verdicts and regressions. The
 * Fleet keeps pointers to the caller's machines and skipped files, so those vectors must outlive
 * it. Its per-machine vectors are indexed by a machine's position, and verdicts and regressions
 * are read only when compared is set.
 */
#include "fleet_outputs.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

#include "page_text.h"
#include "performance_report.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

// The report's width, its columns beside the label (the baseline's and the
// noisy mark, each test's score, the index (at least) and the tests it rests
// on), and the label column's least width. 2 + 26 + 8 * 11 + 9 + 7 = 132:
// eight tests fit beside an ordinary index; a wider index takes its columns
// from the label (down to 20 beside the widest, "429496729500.0"). A ninth
// test needs narrower columns or a wider report, and the test
// EveryTestOfTheCatalogueFits132Columns says so.
constexpr size_t kReportColumns = 132;
constexpr size_t kMarkColumns = 2;
constexpr size_t kScoreColumns = 11;
constexpr size_t kIndexColumns = 9;
// The least index column; FleetReport widens it to the longest index text plus one leading space.
constexpr size_t kIndexTestsColumns = 7;
constexpr size_t kLeastLabelColumns = 26;
// The decimals of a ratio and of a p in the CSV and the JSON.
constexpr int kRatioDecimals = 4;
// Six decimals here while PText shows three on the page, so the CSV and JSON keep what the report
// rounds off.
constexpr int kPDecimals = 6;
// The CSV's columns of each test in a compared set, after its name.
constexpr const char* kVerdictColumns[] = {" ratio", " ratio low", " ratio high", " p", " verdict"};

// Cuts trailing spaces only; a text of spaces alone becomes empty, since find_last_not_of then
// gives npos and everything is erased.
std::string Trimmed(const char* text) {
    std::string out = text;
    const size_t last = out.find_last_not_of(' ');
    out.erase(last == std::string::npos ? 0 : last + 1);
    return out;
}

// Text as the report shows it: its characters, each the bytes of one valid
// UTF-8 sequence or '?' for a byte that begins none.
std::vector<std::string> ReportCharacters(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone picks the length: below 0x80 one byte, 0xF0 and up four, 0xE0 and up
        // three, anything else (stray continuation bytes too) two; the check below decides whether
        // those bytes really form one character.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::vector<uint32_t> point;
        // A truncated or rejected sequence yields one '?' and advances a single byte, so the
        // following bytes are tried again as leads. Example: text ending in E2 82 gives '?' for E2
        // (three bytes needed, two left), then '?' for 82 (two needed, one left).
        if (length > 1 && (i + length > text.size() || !DecodeUtf8(text.substr(i, length), point))) {
            characters.push_back("?");
            ++i;
            continue;
        }
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// The characters of `characters` from the first, at most `columns` of them,
// padded with spaces to `columns`.
std::string LabelCell(const std::vector<std::string>& characters, size_t columns) {
    // Width is counted in characters from ReportCharacters, not bytes: a label with more than
    // `columns` characters is cut, a shorter one padded with spaces.
    std::string out;
    for (size_t i = 0; i < columns; ++i) {
        out += i < characters.size() ? characters[i] : " ";
    }
    return out;
}

// Both this and RightAligned measure bytes; a text at or beyond the width comes back whole, never
// cut, so a long value pushes the rest of its line right.
std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string CsvField(const std::string& text) {
    // Quotes a field only when it holds a comma, a quote, CR or LF, doubling each inner quote: a"b
    // becomes "a""b".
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

// A text cell of the CSV: its bytes in UTF-8 (TextAsUtf8, as on the page),
// and a leading ' before a text that a spreadsheet would take as a formula
// (one starting with =, +, -, @, a tab or a CR). Numbers are not passed
// through here and stay as they are.
std::string CsvText(const std::string& bytes) {
    const std::string text = TextAsUtf8(bytes);
    // A leading '-' also gets the prefix, so a text such as -3 becomes '-3; values meant as
    // numbers are added to rows without this function.
    if (!text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos) {
        return "'" + text;
    }
    return text;
}

void CsvRow(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        out += (i > 0 ? "," : "") + CsvField(fields[i]);
    }
    // Every row ends in CRLF, the last one included.
    out += "\r\n";
}

// The first drive with that letter, or nullptr when the machine has none, which leaves that
// letter's CSV cells empty.
const MachineDrive* DriveOf(const std::vector<MachineDrive>& drives, char letter) {
    for (const MachineDrive& drive : drives) {
        if (drive.letter == letter) {
            return &drive;
        }
    }
    return nullptr;
}

// The width of a test's name in the verdicts: the longest short name.
size_t TestNameColumns() {
    size_t columns = 0;
    for (size_t i = 0; i < kTestCount; ++i) {
        columns = std::max(columns, std::strlen(kTestCatalogue[i].shortName));
    }
    // Two spaces of gap after the longest short name; recomputed from the catalogue on each call.
    return columns + 2;
}

// A line of a test's verdict: its name, the ratio and its interval, p and,
// when `withVerdict`, the verdict.
std::string VerdictLine(const TestVerdict& test, bool withVerdict) {
    const statistics::Difference& difference = test.difference;
    std::string line = "    " + Padded(ShortTestName(test.code), TestNameColumns()) +
                       RightAligned(RatioText(difference.ratio.ratio), 7) + "  " +
                       Padded(RatioIntervalText(difference.ratio.low, difference.ratio.high), 16) + "  p ";
    // With a verdict the p is padded to six bytes so the verdicts of successive lines start in one
    // column; without one, as in regressions, nothing follows p and it stays unpadded.
    if (withVerdict) {
        return line + Padded(PText(difference.test.p), 6) + "  " + statistics::VerdictText(difference.verdict) + "\n";
    }
    return line + PText(difference.test.p) + "\n";
}

std::string Decimals(double value, int decimals) {
    // A NaN or infinite value becomes an empty field, so an uncomputable ratio or p leaves its CSV
    // cell blank rather than printing nan or inf.
    if (!std::isfinite(value)) {
        return "";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The CSV's fields of a compared set for the machine at `position`: the
// index's interval, each test's ratio, interval, p and verdict (empty where
// the test was not compared), why there are none, and the regression.
void VerdictCsvFields(const Fleet& fleet, size_t position, std::vector<std::string>& row) {
    const MachineVerdicts& verdicts = fleet.verdicts[position];
    // Two interval cells, five per test and three at the end: this count and order must match the
    // header FleetCsv builds for a compared fleet.
    row.push_back(verdicts.indexKnown ? Decimals(verdicts.index.low, 2) : "");
    row.push_back(verdicts.indexKnown ? Decimals(verdicts.index.high, 2) : "");
    for (size_t i = 0; i < kTestCount; ++i) {
        const auto found = std::find_if(verdicts.tests.begin(), verdicts.tests.end(),
                                        [&](const TestVerdict& test) { return test.code == kTestCatalogue[i].code; });
        if (found == verdicts.tests.end()) {
            // A test without a verdict still takes its five cells, empty, so the columns after it
            // stay under their headers.
            row.insert(row.end(), std::size(kVerdictColumns), "");
            continue;
        }
        const statistics::Difference& difference = found->difference;
        for (double value : {difference.ratio.ratio, difference.ratio.low, difference.ratio.high}) {
            row.push_back(Decimals(value, kRatioDecimals));
        }
        row.push_back(Decimals(difference.test.p, kPDecimals));
        row.push_back(CsvText(statistics::VerdictText(difference.verdict)));
    }
    row.push_back(CsvText(verdicts.reason));
    const Regression& regression = fleet.regressions[position];
    // before is a position in fleet.machines and is read only when some test was slower.
    const bool regressed = !regression.slower.empty();
    row.push_back(regressed ? CsvText((*fleet.machines)[static_cast<size_t>(regression.before)].runTime) : "");
    row.push_back(regressed ? CsvText(RegressionText(regression, "; ")) : "");
}

void WriteTestVerdicts(JsonWriter& json, const std::vector<TestVerdict>& tests) {
    json.BeginArray();
    for (const TestVerdict& test : tests) {
        const statistics::Difference& difference = test.difference;
        json.BeginObject(JsonWriter::kInline);
        json.Key("code");
        // The test code is written as a one-character string.
        json.String(&test.code, 1);
        json.Key("ratio");
        json.Number(difference.ratio.ratio, kRatioDecimals);
        json.Key("low");
        json.Number(difference.ratio.low, kRatioDecimals);
        json.Key("high");
        json.Number(difference.ratio.high, kRatioDecimals);
        json.Key("p");
        json.Number(difference.test.p, kPDecimals);
        json.Key("exactP");
        json.Bool(difference.test.exact);
        json.Key("verdict");
        json.String(statistics::VerdictText(difference.verdict));
        json.EndObject();
    }
    json.EndArray();
}

// A machine's "verdicts" (null for the baseline) and "regression" (null
// where its latest run is slower on no test than its run before).
void WriteVerdictsJson(JsonWriter& json, const Fleet& fleet, size_t position) {
    const MachineVerdicts& verdicts = fleet.verdicts[position];
    json.Key("verdicts");
    // The baseline is compared with nothing, so its verdicts are null; the default MachineVerdicts
    // MakeFleet stores for it is never written.
    if (static_cast<int>(position) == fleet.baseline) {
        json.Null();
    } else {
        json.BeginObject();
        json.Key("notApplicable");
        // An empty reason means the comparison was made, so notApplicable is null; otherwise it
        // carries the reason's text.
        if (verdicts.reason.empty()) {
            json.Null();
        } else {
            json.String(verdicts.reason);
        }
        json.Key("index");
        if (verdicts.indexKnown) {
            json.BeginObject(JsonWriter::kInline);
            json.Key("low");
            json.Number(verdicts.index.low, 2);
            json.Key("high");
            json.Number(verdicts.index.high, 2);
            json.EndObject();
        } else {
            json.Null();
        }
        json.Key("tests");
        WriteTestVerdicts(json, verdicts.tests);
        json.EndObject();
    }
    const Regression& regression = fleet.regressions[position];
    json.Key("regression");
    // No slower test means no regression: null, and nothing more is written for this machine.
    if (regression.slower.empty()) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("against");
    json.String((*fleet.machines)[static_cast<size_t>(regression.before)].runTime);
    json.Key("againstLabel");
    json.String((*fleet.machines)[static_cast<size_t>(regression.before)].label);
    json.Key("slower");
    WriteTestVerdicts(json, regression.slower);
    json.EndObject();
}

// Each machine but the baseline against it, in order of index: the index's
// interval and a line per test both measured; or, once, why there is none.
std::string VerdictsReport(const Fleet& fleet, const std::function<std::string(size_t)>& label) {
    std::string out = "Against the baseline, by the measurements: each test's ratio of medians with its 95 % "
                      "interval,\n  the Mann-Whitney p and the verdict (faster or slower: p below 0.05; ~: no "
                      "difference found;\n  n/a: too few measurements: fewer than 4 a side).\n";
    const Machine& baseline = (*fleet.machines)[static_cast<size_t>(fleet.baseline)];
    // The baseline is checked against itself: if it alone cannot be compared, the report gives
    // that reason once instead of repeating it for every machine.
    const std::string baselineReason = VerdictsRefusal(baseline, baseline);
    if (!baselineReason.empty()) {
        return out + "  " + baselineReason + "\n";
    }
    // In index order, as the table lists machines, skipping the baseline.
    for (size_t position : fleet.order) {
        if (static_cast<int>(position) == fleet.baseline) {
            continue;
        }
        const MachineVerdicts& verdicts = fleet.verdicts[position];
        out += "  " + label(position) + ": ";
        // A machine with a reason gets that reason in place of its index and test lines.
        if (!verdicts.reason.empty()) {
            out += verdicts.reason + "\n";
            continue;
        }
        const MachineIndex& index = fleet.indexes[position];
        out += "index " + IndexText(index);
        if (verdicts.indexKnown) {
            // The interval ends go through IndexText as if they were index values, so they read
            // like the index itself.
            out += " [" + IndexText({true, verdicts.index.low, 0}) + ", " + IndexText({true, verdicts.index.high, 0}) +
                   "]";
        }
        out += "\n";
        for (const TestVerdict& test : verdicts.tests) {
            out += VerdictLine(test, true);
        }
    }
    return out;
}

// A run time as the report shows it: a file's runTime is any text of up to
// 40 bytes, shown as a label is (control characters as spaces, a byte that
// begins no UTF-8 sequence as '?'), so that it cannot break a line of the
// report or send the terminal a control sequence.
std::string ReportTime(const std::string& runTime) {
    std::string shown;
    for (const std::string& character : ReportCharacters(ShownLabel(runTime))) {
        shown += character;
    }
    return shown;
}

// Each machine whose latest run is slower than its run before on a test:
// the two runs' times and those tests.
std::string RegressionsReport(const Fleet& fleet, const std::function<std::string(size_t)>& label) {
    std::string out;
    for (size_t position : fleet.order) {
        const Regression& regression = fleet.regressions[position];
        if (regression.slower.empty()) {
            continue;
        }
        // The heading is added before the first regression only, so a fleet without any yields an
        // empty string and no section at all.
        if (out.empty()) {
            out = "Regressions: a machine's latest run slower than its run before, by the verdict:\n";
        }
        const Machine& before = (*fleet.machines)[static_cast<size_t>(regression.before)];
        const Machine& latest = (*fleet.machines)[position];
        out += "  " + label(position) + ": " + ReportTime(latest.runTime) + " against " + ReportTime(before.runTime) +
               "\n";
        // The warning depends on the latest run's note alone, not on the earlier run's.
        if (!latest.note.empty()) {
            out += "    ! its latest run found the machine noisy (its note above): the cause may be that\n";
        }
        for (const TestVerdict& test : regression.slower) {
            out += VerdictLine(test, false);
        }
    }
    return out;
}

}  // namespace

std::string NoteText(const Machine& machine, const char* separator) {
    std::string text;
    for (const std::string& line : machine.note) {
        // The separator is added only once text is non-empty: lines "a" and "b" with "; " give "a;
        // b".
        text += (text.empty() ? "" : separator) + line;
    }
    return text;
}

const char* ShortTestName(char code) {
    const TestRow* row = FindTestByCode(code);
    // An unknown code gives an empty name rather than a null pointer, so callers can concatenate
    // it directly.
    return row != nullptr ? row->shortName : "";
}

Fleet MakeFleet(const std::vector<Machine>& machines, const std::vector<SkippedFile>& skipped, int baseline) {
    Fleet fleet;
    fleet.machines = &machines;
    fleet.skipped = &skipped;
    // A negative or too-large baseline falls back to position 0; with no machines the loops below
    // do nothing and machines[0] is never read.
    fleet.baseline = baseline >= 0 && static_cast<size_t>(baseline) < machines.size() ? baseline : 0;
    for (const Machine& machine : machines) {
        fleet.indexes.push_back(IndexOf(machine, machines[fleet.baseline]));
    }
    fleet.order = OrderByIndex(fleet.indexes);
    // compared needs at least two machines with no missing measurement; the baseline need not be
    // one of them.
    fleet.compared = std::count_if(machines.begin(), machines.end(), [](const Machine& machine) {
                         return MissingMeasurements(machine).empty();
                     }) >= 2;
    if (fleet.compared) {
        for (size_t position = 0; position < machines.size(); ++position) {
            // One entry per machine, a default one at the baseline, so verdicts stays indexed by
            // position like indexes.
            fleet.verdicts.push_back(static_cast<int>(position) == fleet.baseline
                                         ? MachineVerdicts()
                                         : VerdictsOf(machines[position], machines[fleet.baseline]));
        }
        // Regressions are filled only here, so they stay empty when the fleet is not compared.
        fleet.regressions = FindRegressions(machines);
    }
    return fleet;
}

std::string RatioText(double ratio) {
    if (!std::isfinite(ratio)) {
        return "n/a";
    }
    char text[32];
    // Ratios between 0 and 0.1 use three significant digits so they do not collapse: 0.01234 shows
    // as 0.0123 where %.3f would give 0.012; 1.5 shows as 1.500.
    std::snprintf(text, sizeof text, ratio > 0.0 && ratio < 0.1 ? "%.3g" : "%.3f", ratio);
    return text;
}

std::string RatioIntervalText(double low, double high) {
    return "[" + RatioText(low) + ", " + RatioText(high) + "]";
}

std::string PText(double p) {
    // Anything below 0.001 prints as <0.001 rather than 0.000; 0.0456 prints as 0.046.
    if (p < 0.001) {
        return "<0.001";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", p);
    return text;
}

std::string RegressionText(const Regression& regression, const char* separator) {
    std::string text;
    for (const TestVerdict& test : regression.slower) {
        const statistics::Ratio& ratio = test.difference.ratio;
        // Each slower test as its short name followed by ratio and interval, such as 0.912 [0.880,
        // 0.940], joined by the separator.
        text += (text.empty() ? "" : separator) + std::string(ShortTestName(test.code)) + " " +
                RatioText(ratio.ratio) + " " + RatioIntervalText(ratio.low, ratio.high);
    }
    return text;
}

std::string FleetDriveLetters(const Fleet& fleet) {
    bool has[26] = {};
    for (const Machine& machine : *fleet.machines) {
        for (const MachineDrive& drive : DrivesOf(machine)) {
            // Each drive letter must be an uppercase A to Z for this index to stay in 0..25; the
            // result lists each letter once, alphabetically, whichever machines had it.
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

std::string ShownLabel(const std::string& label) {
    std::vector<uint32_t> points;
    // Whether the whole label is valid UTF-8 decides if the multi-byte controls and separators are
    // looked for; otherwise high bytes pass through here unchanged.
    const bool utf8 = DecodeUtf8(label, points);
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(label[i]);
        // ASCII controls and DEL each become a space, one byte for one, so a label cannot break a
        // report line.
        if (byte < 0x20 || byte == 0x7F) {
            out += ' ';
        } else if (utf8 && byte == 0xC2 && i + 1 < label.size() &&
                   static_cast<unsigned char>(label[i + 1]) < 0xA0) {
            out += ' ';  // U+0080...U+009F
            ++i;
        } else if (utf8 && byte == 0xE2 && i + 2 < label.size() && label[i + 1] == '\x80' &&
                   (label[i + 2] == '\xA8' || label[i + 2] == '\xA9')) {
            out += ' ';  // U+2028, U+2029: the line and paragraph separators
            i += 2;
        } else {
            out += label[i];
        }
    }
    return out;
}

std::string FleetReport(const Fleet& fleet) {
    std::vector<std::vector<std::string>> labels(fleet.machines->size());
    // Labels are measured in characters; the column grows from 26 to the longest label before the
    // cap below.
    size_t labelColumns = kLeastLabelColumns;
    for (size_t position = 0; position < labels.size(); ++position) {
        labels[position] = ReportCharacters(ShownLabel((*fleet.machines)[position].label));
        labelColumns = std::max(labelColumns, labels[position].size());
    }
    // An index far above 100 may need more than its column; the label gets
    // what is left.
    size_t indexColumns = kIndexColumns;
    for (const MachineIndex& index : fleet.indexes) {
        indexColumns = std::max(indexColumns, IndexText(index).size() + 1);
    }
    const size_t usedColumns = kMarkColumns + kTestCount * kScoreColumns + indexColumns + kIndexTestsColumns;
    const size_t freeColumns = usedColumns < kReportColumns ? kReportColumns - usedColumns : 0;
    // The label gets only what the fixed columns leave of 132, even below its least width: eight
    // tests beside an 11-character index use 2 + 88 + 12 + 7 = 109, leaving 23; if the fixed
    // columns reach 132 the label gets none.
    labelColumns = std::min(labelColumns, freeColumns);
    // The heading's Machine cell spans the two mark columns and the label, so the test names line
    // up over the score cells.
    std::string out = Padded("  Machine", kMarkColumns + labelColumns);
    for (size_t i = 0; i < kTestCount; ++i) {
        out += RightAligned(ShortTestName(kTestCatalogue[i].code), kScoreColumns);
    }
    out += RightAligned("Index", indexColumns) + RightAligned("Tests", kIndexTestsColumns) + "\n";
    for (size_t position : fleet.order) {
        const Machine& machine = (*fleet.machines)[position];
        // Two mark columns: '*' for the baseline, '!' for a machine whose run left a note.
        out += static_cast<int>(position) == fleet.baseline ? '*' : ' ';
        out += machine.note.empty() ? ' ' : '!';
        out += LabelCell(labels[position], labelColumns);
        for (size_t i = 0; i < kTestCount; ++i) {
            uint32_t score = 0;
            out += RightAligned(machine.Score(kTestCatalogue[i].code, score) ? std::to_string(score) : "n/a",
                                kScoreColumns);
        }
        const MachineIndex& index = fleet.indexes[position];
        out += RightAligned(IndexText(index), indexColumns) +
               RightAligned(std::to_string(index.tests), kIndexTestsColumns) + "\n";
    }
    out += " \n";
    // The footnote on index and baseline is printed only when there is a table row.
    if (!fleet.machines->empty()) {
        out += "* the baseline (index 100). Index: the geometric mean of the ratios to the baseline's scores over\n"
               "  the tests both have (Tests), times 100; higher is better.\n";
    }
    bool noisyHeaded = false;
    for (size_t position : fleet.order) {
        const Machine& machine = (*fleet.machines)[position];
        if (machine.note.empty()) {
            continue;
        }
        if (!noisyHeaded) {
            out += "! a noisy machine: its scores will not repeat. What its run said of it:\n";
            noisyHeaded = true;
        }
        // Here the label is cut to the table's width but not padded, so the colon follows it
        // directly.
        out += "  " + LabelCell(labels[position], std::min(labels[position].size(), labelColumns)) + ":\n";
        for (const std::string& line : machine.note) {
            out += "    " + line + "\n";
        }
    }
    if (!fleet.skipped->empty()) {
        out += "Skipped:\n";
        for (const SkippedFile& file : *fleet.skipped) {
            out += "  " + file.file + ": " + file.reason + "\n";
        }
    }
    if (fleet.compared) {
        // The same unpadded, width-capped labels serve the verdict and regression lines.
        const auto shortLabel = [&](size_t position) {
            return LabelCell(labels[position], std::min(labels[position].size(), labelColumns));
        };
        out += VerdictsReport(fleet, shortLabel) + RegressionsReport(fleet, shortLabel);
    }
    return out;
}

std::string FleetCsv(const Fleet& fleet) {
    // Drive columns come from the letters of all machines together, so every row has the same
    // groups.
    const std::string letters = FleetDriveLetters(fleet);
    std::vector<std::string> header = {"label", "file"};
    for (size_t i = 0; i < kTestCount; ++i) {
        header.push_back(TestName(kTestCatalogue[i].code));
    }
    for (char letter : letters) {
        for (int row = 0; row < kDriveGroupCells; ++row) {
            // Each drive letter brings kDriveGroupCells columns, named by the letter and the
            // trimmed DriveLineLabel of that row.
            header.push_back(std::string(1, letter) + ": " + Trimmed(DriveLineLabel(row)));
        }
    }
    for (const char* name : {"index", "index tests", "machine note", "skipped"}) {
        header.push_back(name);
    }
    // Remembered before the verdict columns are appended, since skipped-file rows fill this one
    // cell by position.
    const size_t skippedColumn = header.size() - 1;
    if (fleet.compared) {
        header.push_back("index low");
        header.push_back("index high");
        for (size_t i = 0; i < kTestCount; ++i) {
            for (const char* field : kVerdictColumns) {
                header.push_back(TestName(kTestCatalogue[i].code) + field);
            }
        }
        for (const char* name : {"verdicts n/a", "regression against", "regression"}) {
            header.push_back(name);
        }
    }
    std::string out;
    CsvRow(out, header);
    for (size_t position = 0; position < fleet.machines->size(); ++position) {
        const Machine& machine = (*fleet.machines)[position];
        std::vector<std::string> row = {CsvText(machine.label), CsvText(machine.file)};
        for (size_t i = 0; i < kTestCount; ++i) {
            uint32_t score = 0;
            // A missing score is an empty cell here, where the report says n/a.
            row.push_back(machine.Score(kTestCatalogue[i].code, score) ? std::to_string(score) : "");
        }
        const std::vector<MachineDrive> drives = DrivesOf(machine);
        for (char letter : letters) {
            const MachineDrive* drive = DriveOf(drives, letter);
            for (int value = 0; value < kDriveGroupCells; ++value) {
                // A machine without this letter gets empty cells, so its later columns stay
                // aligned.
                row.push_back(drive != nullptr ? std::to_string(drive->values[value]) : "");
            }
        }
        const MachineIndex& index = fleet.indexes[position];
        // The index with two decimals, empty when unknown; its test count is written even then.
        row.push_back(index.known ? IndexText(index, 2) : "");
        row.push_back(std::to_string(index.tests));
        // The CRLFs make CsvField quote the note, keeping a multi-line note in one cell.
        row.push_back(CsvText(NoteText(machine, "\r\n")));  // the CSV's own line break
        // The skipped cell, empty for a loaded machine.
        row.push_back("");
        if (fleet.compared) {
            VerdictCsvFields(fleet, position, row);
        }
        CsvRow(out, row);
    }
    for (const SkippedFile& file : *fleet.skipped) {
        // Skipped files get full-width rows, blank except file and reason, so each has as many
        // cells as the header.
        std::vector<std::string> row(header.size());
        row[1] = CsvText(file.file);
        row[skippedColumn] = CsvText(file.reason);
        CsvRow(out, row);
    }
    return out;
}

void WriteFleetJson(JsonWriter& json, const Fleet& fleet) {
    // Writes keys directly, so the caller must have a JSON object open; machines appear in
    // position order here, not index order.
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
            // Scores are keyed by the one-character test code, with null for a test the machine
            // lacks, so every object has every catalogue key.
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
        // Each drive's values are written in the order DrivesOf gives them, one number per value.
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
        // An empty run time is written as null, not as an empty string.
        if (machine.runTime.empty()) {
            json.Null();
        } else {
            json.String(machine.runTime);
        }
        json.Key("note");
        json.BeginArray();
        for (const std::string& line : machine.note) {
            json.String(line);
        }
        json.EndArray();
        // The verdicts and regression keys appear only in a compared fleet; otherwise they are
        // absent, not null.
        if (fleet.compared) {
            WriteVerdictsJson(json, fleet, position);
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("skippedFiles");
    json.BeginArray();
    // Skipped files follow as pairs of file and reason.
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
