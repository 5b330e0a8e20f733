// Result files (".kvr"): one computer's scores and machine description.
//
// A file is a record section (one 12-character record per score: code, value
// text, check letter; no line breaks between them), a line break and the
// end-of-results line "x" plus eleven blanks, then one line per general text
// and four lines per described drive. Every line break is CR LF; a reader
// also takes a lone LF. The reader finds the end of the records at the first
// chunk whose check letter does not match.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "description_store.h"
#include "result_table.h"

namespace korvanti {

// Which computer a file is read into.
enum class Side { kThisComputer, kOtherComputer };

using CellList = ResultCell[kCellCount];
CellList& CellsOf(ResultTable& table, Side side);
MachineDescription& DescriptionOf(DescriptionStore& store, Side side);

// The check letter of a record's ten-character value text: 'A' plus the
// value, read as a decimal number taken modulo 2^32, modulo 9.
char CheckLetter(const char (&valueText)[10]);

// The bytes of the file for these cells (up to the first NUL code, at most
// 100) and this description.
std::string ResultFileBytes(const CellList& cells, const MachineDescription& machine);

// The bytes of a file being read.
class ByteSource {
public:
    static constexpr int kEnd = -1;
    static constexpr int kError = -2;
    virtual ~ByteSource() = default;
    // The next byte (0..255), kEnd at the end, or kError when reading failed.
    // After kEnd or kError it keeps returning the same.
    virtual int Next() = 0;
};

enum class ReadOutcome {
    kRead,             // read to its end, or to its 100th record
    kNotKorvantiFile,  // a drive block did not start with 'C'..'Z': what came before stays
    kReadError,        // the source failed: what came before stays
};

// Reads a file into a cell list (the caller has cleared it) and a
// description. Cells from index 0 take the records; the twelve texts are
// replaced when the file reaches them; drive entries the file names are
// replaced, the others stay. A line longer than 63 characters keeps its first
// 63. Nothing outside `cells` and `machine` is touched.
ReadOutcome ReadResults(ByteSource& source, CellList& cells, MachineDescription& machine);

// The most a result file is read: one of this program is at most about
// 8 KB (100 records, twelve texts and 24 drive blocks of 63 characters each),
// so a file that reaches this size is no result file (/proc/self/pagemap, for
// one, would take hours to read).
constexpr size_t kMaxResultFileBytes = 64 * 1024;

// The bytes of an open file, read in blocks: at most kMaxResultFileBytes of
// them, whatever size the file claims. Reading past them gives kError, with
// tooLong() true; a failing read gives kError with the system's error.
class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    int Next() override;
    int error() const { return error_; }
    // Whether reading stopped at kMaxResultFileBytes.
    bool tooLong() const { return tooLong_; }

private:
    std::FILE* file_;
    unsigned char buffer_[4096];
    size_t filled_ = 0;
    size_t position_ = 0;
    size_t read_ = 0;
    int end_ = 0;
    int error_ = 0;
    bool tooLong_ = false;
};

// The same from a file. Only a regular file is read: a folder, a FIFO or a
// device gives kCannotOpen, and opening never waits; so does a file that
// reaches kMaxResultFileBytes, which is read no further.
struct FileReadResult {
    enum Status { kCannotOpen, kRead, kNotKorvantiFile, kReadError } status;
    std::string reason;  // the system's reason for kCannotOpen and kReadError
};
FileReadResult ReadResultFile(const char* path, CellList& cells, MachineDescription& machine);

}  // namespace korvanti
