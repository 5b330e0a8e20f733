/*
 * Tests the result file format through ResultFileBytes, which turns score records and a machine
 * description into bytes, and ReadResults, which reads them back from a ByteSource into a cell
 * list and a MachineDescription. Each read starts from a description that already holds old texts
 * and two drives, so the tests see exactly which parts a file overwrites and which it leaves. The
 * cases cover the worked example byte for byte, check letters, drive order, damaged and
 * hand-edited files, a full record list, and read errors at several points.
 */
#include "result_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_samples.h"
#include "result_lists.h"

namespace korvanti {
namespace {

using testing::Cell;
using testing::CellTexts;
using testing::Describe;
using testing::Drives;
using testing::Fill;
using testing::kWorkedExampleFile;
using testing::MemorySource;
using testing::Texts;
using testing::WorkedExampleMachine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Replaces every occurrence; the search resumes after the inserted text, so a replacement that
// contains the searched text is not replaced again.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// What a side held before a file was read into it: twelve old texts, and
// drives C and D described.
MachineDescription Before() {
    return Describe({"old0", "old1", "old2", "old3", "old4", "old5", "old6", "old7", "old8", "old9", "old10", "old11"},
                    {{"C", "old C disk", "old C ctl", "old C drv"}, {"D", "old D disk", "old D ctl", "old D drv"}});
}

// One call's result: the outcome, the cells read and the description the file was read into.
struct Read {
    ReadOutcome outcome;
    ResultCell cells[kCellCount];
    MachineDescription machine;
};

Read ReadInto(const std::string& file, const MachineDescription& before = Before(), size_t failAfter = std::string::npos) {
    // Value-initialised, so every cell code starts as NUL and CellTexts sees only the records the
    // reader stored.
    Read read{};
    // The description starts as the given one, because reading leaves whatever the file does not
    // reach.
    read.machine = before;
    // failAfter makes the source report an error once that many bytes have been delivered.
    MemorySource source(file, failAfter);
    read.outcome = ReadResults(source, read.cells, read.machine);
    return read;
}

// The twelve worked-example texts; the twelfth, after RAM speed, is empty.
const std::vector<std::string> kWorkedTexts = {"Generic", "Tower 133", "",      "586",  "133 MHz", "66 MHz",
                                               "256 kB",  "write-back", "32 MB", "EDO", "60 ns",   ""};

TEST(ResultFile, WorkedExampleWritesItsBytesAndReadsBack) {
    ResultCell cells[kCellCount];
    Fill(cells, {{'d', 1234u}, {'m', 600u}});
    const std::string bytes = ResultFileBytes(cells, WorkedExampleMachine());
    EXPECT_EQ(bytes, kWorkedExampleFile);
    EXPECT_EQ(bytes.size(), 152u);
    const unsigned char first26[] = {0x64, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x31, 0x32, 0x33, 0x34, 0x42, 0x6D,
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x36, 0x30, 0x30, 0x47, 0x0D, 0x0A};
    EXPECT_EQ(bytes.substr(0, 26), std::string(reinterpret_cast<const char*>(first26), 26));

    // Read into an empty description, so every text and drive seen comes from the file.
    const Read read = ReadInto(bytes, MachineDescription{});
    EXPECT_EQ(read.outcome, ReadOutcome::kRead);
    EXPECT_THAT(CellTexts(read.cells), ElementsAre("d      1234", "m       600"));
    // The third code stays NUL, which ends the list after the two records.
    EXPECT_EQ(read.cells[2].code[0], '\0');
    EXPECT_THAT(Texts(read.machine), ElementsAreArray(kWorkedTexts));
    EXPECT_THAT(Drives(read.machine), ElementsAre("C|1.2 GB|PCI EIDE|32-bit"));
}

TEST(ResultFile, CheckLettersAreTheValueModuloNine) {
    // Each value is ten characters, right-aligned; its letter is 'A' plus the value modulo nine.
    // For example, 1234 = 9 × 137 + 1 gives 'B', and 600 = 9 × 66 + 6 gives 'G'.
    const struct {
        const char* value;
        char letter;
    } cases[] = {
        {"      1234", 'B'}, {"       600", 'G'}, {"        35", 'I'}, {"         0", 'A'},
        {"4294967295", 'D'},
        {"4294967296", 'A'},  // wraps to 0
        {"        -1", 'D'},  // two's complement: 4294967295
        {"       abc", 'A'},  // no digits: 0
    };
    for (const auto& c : cases) {
        // Exactly ten characters with no terminating NUL, as the field stands inside a record.
        char value[10];
        std::memcpy(value, c.value, 10);
        EXPECT_EQ(CheckLetter(value), c.letter) << c.value;
    }
}

TEST(ResultFile, ExtremeAndZeroScoresAreWrittenAsRecordsAndReadBack) {
    ResultCell cells[kCellCount];
    // The largest 32-bit score and a zero score; each record takes 12 bytes: the code, a
    // ten-character value and the check letter.
    Fill(cells, {{'d', 4294967295u}, {'w', 0u}});
    const std::string bytes = ResultFileBytes(cells, MachineDescription{});
    // 4294967295 leaves 3 when divided by nine, so its letter is 'D'; 0 gives 'A'.
    EXPECT_EQ(bytes.substr(0, 24), "d4294967295Dw         0A");
    const Read read = ReadInto(bytes);
    EXPECT_THAT(CellTexts(read.cells), ElementsAre("d4294967295", "w         0"));
}

TEST(ResultFile, WritesOnlyDescribedDrivesInLetterOrderAndTextsAsTheyStand) {
    // A 63-character text, a text with a percent sign, and drives given in the order Z, E, D.
    MachineDescription machine = Describe({std::string(63, 'b'), "100% sure"},
                                          {{"Z", "z1", "z2", "z3"}, {"E", "e1", "", "e3"}, {"D", "d1", "d2", "d3"}});
    ForgetDrive(machine, DriveIndex('D'));  // texts stay, but D is not described
    // No records, so the file begins with the end-of-results line.
    ResultCell cells[kCellCount] = {};
    const std::string bytes = ResultFileBytes(cells, machine);
    // Each text and each drive line is preceded by CR LF, and the file ends without one; the ten
    // empty texts are ten bare CR LF pairs.
    std::string tenEmptyTexts;
    for (int i = 0; i < 10; ++i) {
        tenEmptyTexts += "\r\n";
    }
    // Drives come out E then Z, in letter order; E's empty controller is an empty line.
    EXPECT_EQ(bytes, "\r\nx           \r\n" + std::string(63, 'b') + "\r\n100% sure" + tenEmptyTexts +
                         "\r\nE\r\ne1\r\n\r\ne3\r\nZ\r\nz1\r\nz2\r\nz3");
    const Read read = ReadInto(bytes, MachineDescription{});
    EXPECT_EQ(Texts(read.machine)[0], std::string(63, 'b'));
    EXPECT_EQ(Texts(read.machine)[1], "100% sure");
    EXPECT_THAT(Drives(read.machine), ElementsAre("E|e1||e3", "Z|z1|z2|z3"));
}

// One read case: the file, the outcome it must give, and the cells, twelve texts and described
// drives it must leave.
struct ReadCase {
    const char* name;
    std::string file;
    ReadOutcome outcome;
    std::vector<std::string> cells;
    std::vector<std::string> texts;
    std::vector<std::string> drives;
};

const std::vector<std::string> kOldTexts = Texts(Before());
const std::string kOldC = "C|old C disk|old C ctl|old C drv";
const std::string kOldD = "D|old D disk|old D ctl|old D drv";
const std::string kNewC = "C|1.2 GB|PCI EIDE|32-bit";
const std::vector<std::string> kWorkedCells = {"d      1234", "m       600"};
// The worked example from its end-of-results line onward: a file with no score records.
const std::string kDescriptionPart = kWorkedExampleFile.substr(kWorkedExampleFile.find("\r\nx"));

TEST(ResultFile, ReadsDamagedAndHandEditedFilesAsTheFormatSays) {
    // The texts when the file's end-of-results line lands in the first text: that line, then the
    // first eleven worked texts.
    std::vector<std::string> shifted = {"x           "};
    shifted.insert(shifted.end(), kWorkedTexts.begin(), kWorkedTexts.end() - 1);
    std::vector<std::string> longBrand = kWorkedTexts;
    longBrand[0] = std::string(63, 'L');
    std::vector<std::string> withCr = kWorkedTexts;
    withCr[0] = "Gen\reric";
    // Twelve empty texts, left when the file ends inside a record.
    const std::vector<std::string> empty(12, "");
    // Every case reads over Before(), so old drives C and D stay unless the file names them. A
    // kNotKorvantiFile outcome still keeps what was stored before the bad line. The drive entry is
    // chosen by the first character of its letter line, so "C:\" replaces C.
    const ReadCase cases[] = {
        {"loading over C and D with a file naming C: D stays", kWorkedExampleFile, ReadOutcome::kRead, kWorkedCells,
         kWorkedTexts, {kNewC, kOldD}},
        {"no scores: the file starts with the end-of-results line", kDescriptionPart, ReadOutcome::kRead, {},
         kWorkedTexts, {kNewC, kOldD}},
        {"an altered check letter ends the records and shifts every text",
         Replace(kWorkedExampleFile, "1234B", "1234A"), ReadOutcome::kNotKorvantiFile, {}, shifted, {kOldC, kOldD}},
        {"the file ends with its records: the description stays", "d      1234Bm       600G", ReadOutcome::kRead,
         kWorkedCells, kOldTexts, {kOldC, kOldD}},
        {"the file ends inside a record: the texts become empty", "d      1234Bm     60", ReadOutcome::kRead,
         {"d      1234"}, empty, {kOldC, kOldD}},
        {"the file ends inside the description: the missing texts are empty",
         "d      1234B\r\nx           \r\nGeneric\r\nTower", ReadOutcome::kRead, {"d      1234"},
         {"Generic", "Tower", "", "", "", "", "", "", "", "", "", ""}, {kOldC, kOldD}},
        {"a drive line with a lower-case letter", kWorkedExampleFile + "\r\nd\r\n1\r\n2\r\n3",
         ReadOutcome::kNotKorvantiFile, kWorkedCells, kWorkedTexts, {kNewC, kOldD}},
        {"a drive line starting with the character after Z", kWorkedExampleFile + "\r\n[\r\n1\r\n2\r\n3",
         ReadOutcome::kNotKorvantiFile, kWorkedCells, kWorkedTexts, {kNewC, kOldD}},
        {"two line breaks at the end: everything stored, then the message", kWorkedExampleFile + "\r\n\r\n",
         ReadOutcome::kNotKorvantiFile, kWorkedCells, kWorkedTexts, {kNewC, kOldD}},
        {"one line break at the end is no further block", kWorkedExampleFile + "\r\n", ReadOutcome::kRead,
         kWorkedCells, kWorkedTexts, {kNewC, kOldD}},
        {"lone LF line breaks read like CR LF", Replace(kWorkedExampleFile, "\r\n", "\n"), ReadOutcome::kRead,
         kWorkedCells, kWorkedTexts, {kNewC, kOldD}},
        {"a lone CR is a character of its text", Replace(kWorkedExampleFile, "Generic", "Gen\reric"),
         ReadOutcome::kRead, kWorkedCells, withCr, {kNewC, kOldD}},
        {"a line over 63 characters keeps 63, the rest of it is dropped",
         Replace(kWorkedExampleFile, "Generic", std::string(200, 'L')), ReadOutcome::kRead, kWorkedCells, longBrand,
         {kNewC, kOldD}},
        {"a drive named twice: the later block stands; a longer letter text is kept whole",
         kWorkedExampleFile + "\r\nC:\\\r\nnew\r\n\r\nlast", ReadOutcome::kRead, kWorkedCells, kWorkedTexts,
         {"C:\\|new||last", kOldD}},
        {"a drive block cut short: its missing lines are empty", kWorkedExampleFile + "\r\nE\r\nonly disk",
         ReadOutcome::kRead, kWorkedCells, kWorkedTexts, {kNewC, kOldD, "E|only disk||"}},
    };
    for (const ReadCase& c : cases) {
        const Read read = ReadInto(c.file);
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        EXPECT_THAT(CellTexts(read.cells), ElementsAreArray(c.cells)) << c.name;
        EXPECT_THAT(Texts(read.machine), ElementsAreArray(c.texts)) << c.name;
        EXPECT_THAT(Drives(read.machine), ElementsAreArray(c.drives)) << c.name;
    }
}

TEST(ResultFile, AFullListOfRecordsEndsReadingBeforeTheDescription) {
    std::string file;
    for (int i = 0; i < kCellCount; ++i) {
        // Every value is 1000, whose letter is 'B' (1000 = 9 × 111 + 1); every seventh record has
        // code 'C' and the rest a space, and a space code still counts because CellTexts stops
        // only at NUL.
        file += i % 7 == 0 ? "C      1000B" : "       1000B";
    }
    // The list is full after kCellCount records, so the reader stops and never reaches the
    // description: texts and drives stay old.
    const Read read = ReadInto(file + kDescriptionPart);
    EXPECT_EQ(read.outcome, ReadOutcome::kRead);
    EXPECT_EQ(CellTexts(read.cells).size(), 100u);
    EXPECT_THAT(Texts(read.machine), ElementsAreArray(kOldTexts));
    EXPECT_THAT(Drives(read.machine), ElementsAre(kOldC, kOldD));
}

TEST(ResultFile, AReadErrorStopsAtOnceAndKeepsWhatCameBefore) {
    // Inside the records: the description stays as it was.
    Read read = ReadInto(kWorkedExampleFile, Before(), 15);
    EXPECT_EQ(read.outcome, ReadOutcome::kReadError);
    // Records are 12 bytes, so failing at byte 15 lets the first record through and cuts the
    // second; unlike a file that ends inside a record, the texts are not emptied.
    EXPECT_THAT(CellTexts(read.cells), ElementsAre("d      1234"));
    EXPECT_THAT(Texts(read.machine), ElementsAreArray(kOldTexts));

    // After the Brand line: Brand is read, the other texts are not emptied.
    const size_t afterBrand = kWorkedExampleFile.find("Tower");
    // Two bytes of "Tower" are read before the error; the part-read Model text is not stored, so
    // it keeps "old1".
    read = ReadInto(kWorkedExampleFile, Before(), afterBrand + 2);
    EXPECT_EQ(read.outcome, ReadOutcome::kReadError);
    std::vector<std::string> texts = kOldTexts;
    texts[0] = "Generic";
    EXPECT_THAT(Texts(read.machine), ElementsAreArray(texts));

    // Inside a drive block: the entry read so far stays, the next is untouched.
    read = ReadInto(kWorkedExampleFile + "\r\nD\r\nnew D", Before(), kWorkedExampleFile.size() + 6);
    EXPECT_EQ(read.outcome, ReadOutcome::kReadError);
    // The six bytes after the worked example are CR LF, 'D', CR LF and 'n', so D's letter line is
    // complete but its harddisk line is not; D keeps its old texts while C holds the file's.
    EXPECT_THAT(Drives(read.machine), ElementsAre(kNewC, "D|old D disk|old D ctl|old D drv"));
}

}  // namespace
}  // namespace korvanti
