/*
 * Turns korvanti-cli's JSON of one machine into a Machine and refuses any document that breaks the
 * expected shape. ReadMachineJson parses the text with nlohmann/json and hands the result to
 * ReadDocument. ReadDocument checks the schema, then fills the cells, the description, the
 * optional run with its measurements and machine note, runTime, processors and build. Each check
 * throws Refused with a readable reason, and ReadMachineJson catches it, along with the library's
 * exceptions, in one place. Strings go through Bytes and Store, so field limits are enforced as
 * they are written. The cells are read before the run because keeping a run's measurements depends
 * on the cells' scores.
 */
#include "machine_json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "fixed_text.h"
#include "machine_check.h"
#include "statistics.h"
#include "test_catalogue.h"

namespace korvanti {

namespace {

using Json = nlohmann::json;

// What is wrong with the document; caught once, at the top.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reasons come out as, for example, "has no \"cells\" in thisComputer".
const Json& Member(const Json& object, const char* name, const char* where) {
    const auto found = object.find(name);
    if (found == object.end()) {
        throw Refused(std::string("has no \"") + name + "\" in " + where);
    }
    return *found;
}

const Json& ObjectMember(const Json& object, const char* name, const char* where) {
    const Json& value = Member(object, name, where);
    if (!value.is_object()) {
        throw Refused(std::string("\"") + name + "\" in " + where + " is not an object");
    }
    return value;
}

const Json& ArrayMember(const Json& object, const char* name, const char* where) {
    const Json& value = Member(object, name, where);
    if (!value.is_array()) {
        throw Refused(std::string("\"") + name + "\" in " + where + " is not an array");
    }
    return value;
}

// The writer's strings are bytes: each character is the byte of the same
// number. nlohmann/json gives them as UTF-8; back to bytes here.
std::string Bytes(const Json& value, const char* what) {
    // Only code points up to U+00FF fit back into one byte. ASCII passes unchanged, and a two-byte
    // sequence led by C2 or C3 becomes one byte from 0x80 to 0xFF; anything else is refused.
    if (!value.is_string()) {
        throw Refused(std::string(what) + " is not a string");
    }
    const std::string& text = value.get_ref<const std::string&>();
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
            // "é" arrives as C3 A9: (0xC3 & 0x03) << 6 is 0xC0, OR (0xA9 & 0x3F), which is 0x29,
            // gives 0xE9.
            bytes += static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else {
            throw Refused(std::string(what) + " has a character above U+00FF");
        }
    }
    return bytes;
}

// A text into a fixed field of `size` bytes with its NUL.
void Store(char* field, size_t size, const std::string& bytes, const char* what) {
    // A text must be shorter than the field, so the NUL always fits: a 64-byte field takes at most
    // 63 bytes. An inner NUL is refused because it would cut the text short. Zeroing first leaves
    // no earlier bytes behind.
    if (bytes.size() >= size || bytes.find('\0') != std::string::npos) {
        throw Refused(std::string(what) + " is too long for its field or holds a NUL");
    }
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), bytes.size());
}

uint64_t Unsigned(const Json& value, uint64_t max, const char* what) {
    // is_number_unsigned holds only for non-negative integers, so -1, 5.0 and "5" are refused, as
    // is any value above `max`.
    if (!value.is_number_unsigned() || value.get<uint64_t>() > max) {
        throw Refused(std::string(what) + " is not a whole number from 0 to " + std::to_string(max));
    }
    return value.get<uint64_t>();
}

// A cell's "score" must be what the writer gives its value (JsonCellScore):
// a document whose two disagree has been changed since it was written.
void CheckScores(const Json& cells, const Machine& machine) {
    // The cells as a whole must pass ScoresRefusal first. Then each score cell that carries a
    // "score" must equal what JsonCellScore derives from its value.
    const std::string refusal = ScoresRefusal(machine.cells);
    if (!refusal.empty()) {
        throw Refused(refusal);
    }
    for (const ScoreCell& scoreCell : ScoreCellsOf(machine.cells)) {
        // ReadCells fills machine.cells in the array's order from index 0, so a cell's index in
        // machine.cells is also its index in the JSON array.
        const Json& cell = cells[static_cast<size_t>(scoreCell.index)];
        const auto given = cell.find("score");
        if (given == cell.end()) {
            continue;
        }
        int64_t score = 0;
        const bool written = JsonCellScore(machine.cells, scoreCell.index, score);
        // A non-negative JSON integer is compared as unsigned and a negative one as signed. A
        // float never agrees, so a value giving 1200 matches 1200 but not 1200.0.
        const bool agrees = given->is_number_unsigned()
                                ? written && score >= 0 && given->get<uint64_t>() == static_cast<uint64_t>(score)
                                : given->is_number_integer() && written && given->get<int64_t>() == score;
        if (!agrees) {
            throw Refused("its " + scoreCell.name + " has the score " + given->dump() + " but the value \"" +
                          FieldText(machine.cells[scoreCell.index].value) + "\"");
        }
    }
}

void ReadCells(const Json& cells, Machine& machine) {
    // The count is checked before any cell is written, so `index` never runs past machine.cells.
    if (cells.size() > static_cast<size_t>(kCellCount)) {
        throw Refused("thisComputer has more than 100 cells");
    }
    size_t index = 0;
    for (const Json& cell : cells) {
        if (!cell.is_object()) {
            throw Refused("a cell is not an object");
        }
        const std::string code = Bytes(Member(cell, "code", "a cell"), "a cell's code");
        // The code must be exactly one byte and not NUL, so "" and "AB" are refused.
        if (code.size() != 1 || code[0] == '\0') {
            throw Refused("a cell's code is not one character");
        }
        ResultCell& target = machine.cells[index++];
        // Zeroing the cell leaves the unused bytes of its code and value as NUL.
        std::memset(&target, 0, sizeof target);
        target.code[0] = code[0];
        Store(target.value, sizeof target.value, Bytes(Member(cell, "value", "a cell"), "a cell's value"),
              "a cell's value");
    }
    CheckScores(cells, machine);
}

void ReadDescription(const Json& description, MachineDescription& machine) {
    // Texts the description does not name are left as they were.
    for (int i = 0; i < kGeneralTextCount; ++i) {
        const auto found = description.find(kGeneralTexts[i].name);
        if (found != description.end()) {
            Store(machine.texts[i], kTextSize, Bytes(*found, kGeneralTexts[i].name), kGeneralTexts[i].name);
        }
    }
    const auto drives = description.find("drives");
    if (drives == description.end()) {
        return;
    }
    if (!drives->is_array()) {
        throw Refused("\"drives\" is not an array");
    }
    for (const Json& drive : *drives) {
        if (!drive.is_object()) {
            throw Refused("a drive is not an object");
        }
        const std::string letter = Bytes(Member(drive, "letter", "a drive"), "a drive's letter");
        // DriveIndex gives a negative index for a letter outside its range, and a letter of more
        // than one byte is refused outright.
        const int index = letter.size() == 1 ? DriveIndex(letter[0]) : -1;
        if (index < 0) {
            throw Refused("a drive's letter is not one of C to Z");
        }
        // Two drives with the same letter write into the same entry, and the later one's texts
        // overwrite the earlier one's.
        DriveEntry& entry = machine.drives[index];
        Store(entry.letter, kTextSize, letter, "a drive's letter");
        for (const DriveTextInfo& text : kDriveTexts) {
            const auto found = drive.find(text.name);
            if (found != drive.end()) {
                // The pointer to member in kDriveTexts picks which field of the entry gets the
                // text.
                Store(entry.*(text.field), kTextSize, Bytes(*found, text.name), text.name);
            }
        }
    }
}

// The run's look at the machine ("machine": null or what WriteMachine
// writes) as the note the run printed.
void ReadMachineCheck(const Json& run, Machine& machine) {
    const auto check = run.find("machine");
    // A missing or null check leaves machine.note unchanged.
    if (check == run.end() || check->is_null()) {
        return;
    }
    if (!check->is_object()) {
        throw Refused("\"machine\" of the run is neither an object nor null");
    }
    MachineNoteFacts facts;
    const auto uneven = check->find("uneven");
    if (uneven != check->end()) {
        if (!uneven->is_boolean()) {
            throw Refused("\"uneven\" is not true or false");
        }
        facts.uneven = uneven->get<bool>();
    }
    const auto speeds = check->find("processorSpeeds");
    if (speeds != check->end()) {
        // At most 4096 entries are accepted. Each processor number may be up to 1u << 20, which is
        // 1048576, and each percent from 0 to 100.
        if (!speeds->is_array() || speeds->size() > 4096) {
            throw Refused("\"processorSpeeds\" is not an array of at most 4096 processors");
        }
        for (const Json& speed : *speeds) {
            if (!speed.is_object()) {
                throw Refused("a processor's speed is not an object");
            }
            facts.percents.emplace_back(
                static_cast<int>(Unsigned(Member(speed, "processor", "a processor's speed"), 1u << 20, "processor")),
                static_cast<int>(Unsigned(Member(speed, "percent", "a processor's speed"), 100, "percent")));
        }
    }
    const auto steal = check->find("stealPercent");
    if (steal != check->end() && !steal->is_null()) {
        // Any JSON number from 0 to 100 inclusive is accepted, fractions too, such as 2.5.
        if (!steal->is_number() || steal->get<double>() < 0.0 || steal->get<double>() > 100.0) {
            throw Refused("stealPercent is not a number from 0 to 100");
        }
        facts.stealPercent = steal->get<double>();
    }
    machine.note = MachineNoteLines(facts);
}

// The median's interval of a test's measurements (read and checked against
// its min and max before): two of them, chosen by rank.
void ReadInterval(MachineTestRun& entry) {
    // The ranks from MedianIntervalRanks count from 1, hence the minus one. The measurements are
    // whole numbers up to UINT32_MAX, so the cast back to uint32_t loses nothing.
    if (entry.scores.empty()) {
        return;
    }
    std::vector<double> sorted = entry.scores;
    std::sort(sorted.begin(), sorted.end());
    const statistics::MedianRanks ranks = statistics::MedianIntervalRanks(static_cast<int>(sorted.size()));
    entry.low = static_cast<uint32_t>(sorted[static_cast<size_t>(ranks.lower) - 1]);
    entry.high = static_cast<uint32_t>(sorted[static_cast<size_t>(ranks.upper) - 1]);
}

// Whether the test's measurements are those its score in the cells is the
// median of, as the writer takes it (of an even count the two middle ones'
// mean, rounded down). A run's JSON written after a --load replaced the
// score keeps the run's measurements beside the loaded score: those are of
// another score, and a verdict on them would be one on another run.
bool MeasurementsGiveTheScore(const MachineTestRun& entry, const Machine& machine) {
    // Of 7, 3, 5, 9 the sorted list is 3, 5, 7, 9 and middle is 2, so the median is floor((5 + 7)
    // / 2) = 6. Of 3, 5, 7 it is 5. A test the cells hold no score for never keeps its
    // measurements.
    uint32_t score = 0;
    if (entry.scores.empty() || !machine.Score(entry.code, score)) {
        return false;
    }
    std::vector<double> sorted = entry.scores;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    const double median =
        sorted.size() % 2 == 1 ? sorted[middle] : std::floor((sorted[middle - 1] + sorted[middle]) / 2.0);
    return median == static_cast<double>(score);
}

void ReadRun(const Json& run, Machine& machine) {
    // A null run leaves machine.runs empty.
    if (run.is_null()) {
        return;
    }
    if (!run.is_object()) {
        throw Refused("\"run\" is neither an object nor null");
    }
    ReadMachineCheck(run, machine);
    for (const Json& test : ArrayMember(run, "tests", "run")) {
        if (!test.is_object()) {
            throw Refused("a test of the run is not an object");
        }
        const std::string code = Bytes(Member(test, "code", "a test of the run"), "a test's code");
        // The code must name a test that FindTestByCode knows.
        if (code.size() != 1 || FindTestByCode(code[0]) == nullptr) {
            throw Refused("a test of the run has an unknown code");
        }
        MachineTestRun entry;
        entry.code = code[0];
        entry.min = static_cast<uint32_t>(Unsigned(Member(test, "min", "a test of the run"), UINT32_MAX, "min"));
        entry.max = static_cast<uint32_t>(Unsigned(Member(test, "max", "a test of the run"), UINT32_MAX, "max"));
        // The writer's min is its lowest measurement and max its highest: a
        // whisker from a higher to a lower one would be drawn backwards.
        if (entry.min > entry.max) {
            throw Refused("a test of the run has its min " + std::to_string(entry.min) + " above its max " +
                          std::to_string(entry.max));
        }
        const Json& scores = ArrayMember(test, "scores", "a test of the run");
        entry.count = static_cast<int>(std::min<size_t>(scores.size(), 1000000));
        // The measurements the verdicts rest on; the writer's min and max are
        // their lowest and highest.
        entry.scores.reserve(static_cast<size_t>(entry.count));
        for (const Json& score : scores) {
            entry.scores.push_back(static_cast<double>(Unsigned(score, UINT32_MAX, "a measurement of the run")));
        }
        // Measurements 3, 5, 7 with min 3 and max 9 are refused. An empty list skips this check
        // and is then cleared anyway.
        if (!entry.scores.empty()) {
            const auto lowest = static_cast<uint32_t>(*std::min_element(entry.scores.begin(), entry.scores.end()));
            const auto highest = static_cast<uint32_t>(*std::max_element(entry.scores.begin(), entry.scores.end()));
            if (lowest != entry.min || highest != entry.max) {
                throw Refused("a test of the run has measurements from " + std::to_string(lowest) + " to " +
                              std::to_string(highest) + " but the min " + std::to_string(entry.min) +
                              " and the max " + std::to_string(entry.max));
            }
        }
        // The interval is taken before any clearing, so low and high remain when the measurements
        // are dropped.
        ReadInterval(entry);
        if (!MeasurementsGiveTheScore(entry, machine)) {
            // Only the individual measurements are dropped: min, max, low, high and count stay for
            // the chart.
            entry.scores.clear();
        }
        const auto copies = test.find("copies");
        if (copies != test.end()) {
            // Copies may be from 0 to 1024. copiesMedian is read only when copies is above 1, and
            // is ignored otherwise, even when present.
            entry.copies = static_cast<int>(Unsigned(*copies, 1024, "copies"));
            const auto copiesMedian = test.find("copiesMedian");
            if (entry.copies > 1 && copiesMedian != test.end()) {
                entry.copiesScore = Unsigned(*copiesMedian, UINT64_MAX, "copiesMedian");
            }
        }
        machine.runs.push_back(entry);
    }
}

void ReadDocument(const Json& document, Machine& machine) {
    if (!document.is_object()) {
        throw Refused("is not a JSON object");
    }
    const auto schema = document.find("schema");
    if (schema == document.end()) {
        throw Refused("has no \"schema\" (written by a korvanti-cli before schema " +
                      std::to_string(kResultsJsonSchema) + ")");
    }
    // A float schema, such as 3.0, is refused like a wrong number.
    if (!schema->is_number_integer() || schema->get<int64_t>() != kResultsJsonSchema) {
        throw Refused("has schema " + schema->dump() + ", this korvanti-cli reads schema " +
                      std::to_string(kResultsJsonSchema));
    }
    const Json& side = ObjectMember(document, "thisComputer", "the document");
    // The cells must come before ReadRun, because MeasurementsGiveTheScore looks up scores in
    // them.
    ReadCells(ArrayMember(side, "cells", "thisComputer"), machine);
    ReadDescription(ObjectMember(side, "description", "thisComputer"), machine.description);
    const auto run = document.find("run");
    if (run != document.end()) {
        ReadRun(*run, machine);
    }
    const auto runTime = document.find("runTime");
    if (runTime != document.end() && !runTime->is_null()) {
        machine.runTime = Bytes(*runTime, "runTime");
        // Longer than 40 bytes is refused after the conversion, so the limit counts bytes, not
        // UTF-8 characters.
        if (machine.runTime.size() > 40) {
            throw Refused("runTime is too long");
        }
    }
    const auto processors = document.find("processors");
    if (processors != document.end() && !processors->is_null()) {
        machine.processors = static_cast<int>(Unsigned(*processors, 1u << 20, "processors"));
    }
    // The build that wrote it, when the document names it.
    const auto build = document.find("build");
    // Build is lenient: a build that is not an object, or members that are not strings, are
    // ignored rather than refused. The names are cut to 63 bytes, though a character above U+00FF
    // is still refused.
    if (build != document.end() && build->is_object()) {
        const auto program = build->find("program");
        const auto version = build->find("version");
        if (program != build->end() && program->is_string()) {
            machine.program = Bytes(*program, "build.program").substr(0, 63);
        }
        if (version != build->end() && version->is_string()) {
            machine.version = Bytes(*version, "build.version").substr(0, 63);
        }
    }
}

}  // namespace

bool ReadMachineJson(const std::string& text, Machine& machine, std::string& error) {
    try {
        const Json document = Json::parse(text);
        ReadDocument(document, machine);
    } catch (const Json::parse_error& problem) {
        // nlohmann's message names the byte and what it expected there.
        std::string what = problem.what();
        const size_t colon = what.find(": ");
        // Keeps what follows the message's first ": "; a message without one is kept whole.
        error = "is not JSON (" + (colon == std::string::npos ? what : what.substr(colon + 2)) + ")";
        return false;
    } catch (const Refused& problem) {
        error = problem.what();
        return false;
    } catch (const Json::exception& problem) {
        error = std::string("is not korvanti-cli's JSON (") + problem.what() + ")";
        return false;
    }
    // The first cell without a code means no cell was read, for instance from an empty cells
    // array, which passes every check above.
    if (machine.cells[0].code[0] == '\0') {
        error = "holds no scores of this computer";
        return false;
    }
    return true;
}

}  // namespace korvanti
