/*
 * Turns paths into Machines. AddMachines expands a folder into its .kvr and .json files, sorted by
 * name, or takes a single path as it is, and passes each file to ReadMachineFile. ReadMachineFile
 * records the path and picks a reader by the lower-cased extension. A .json goes through a bounded
 * FileSource to ReadMachineJsonFrom, which collects the bytes for ReadMachineJson; any other
 * extension goes to ReadResultFile. Every failure becomes a reason string, so a bad file lands in
 * `skipped` while the rest are still added.
 */
#include "machine_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "machine_json.h"
#include "result_file.h"
#include "save_file.h"

namespace korvanti {

namespace {

namespace fs = std::filesystem;

// Takes the text from the last dot, lower-cased, only when that dot comes after the last slash or
// backslash. So "A.JSON" gives ".json", while "runs.d/box" and a name with no dot give "".
std::string LowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    // The dot is kept, so callers compare against ".json" and ".kvr".
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

// korvanti-cli's JSON of one machine is some kilobytes: it is read as a
// result file is, through the same bounded source.
bool ReadJsonFile(const std::string& path, Machine& machine, std::string& reason) {
    std::string openReason;
    std::FILE* file = OpenRegularFileForReading(path.c_str(), openReason);
    if (file == nullptr) {
        reason = "cannot be opened: " + openReason;
        return false;
    }
    FileSource source(file);
    const bool read = ReadMachineJsonFrom(source, machine, reason);
    std::fclose(file);
    // When the source reports more bytes than it allows, this reason replaces whatever the JSON
    // reader set.
    if (source.tooLong()) {
        reason = "cannot be opened: longer than any korvanti-cli JSON";
    } else if (!read && source.error() != 0) {
        reason += std::string(": ") + std::strerror(source.error());
    }
    return read;
}

// The cells and description are read straight into the machine. A file read cleanly whose first
// cell has no code holds no scores; otherwise ScoresRefusal's text, empty when the scores are
// acceptable, decides the result.
bool ReadKvrFile(const std::string& path, Machine& machine, std::string& reason) {
    const FileReadResult result = ReadResultFile(path.c_str(), machine.cells, machine.description);
    switch (result.status) {
    case FileReadResult::kRead:
        break;
    case FileReadResult::kCannotOpen:
        // An empty reason from the reader gives just "cannot be opened".
        reason = "cannot be opened" + (result.reason.empty() ? std::string() : ": " + result.reason);
        return false;
    case FileReadResult::kNotKorvantiFile:
        reason = "is not a Korvanti file";
        return false;
    case FileReadResult::kReadError:
        reason = "could not be read: " + result.reason;
        return false;
    }
    if (machine.cells[0].code[0] == '\0') {
        reason = "holds no scores";
        return false;
    }
    reason = ScoresRefusal(machine.cells);
    return reason.empty();
}

}  // namespace

// A byte that arrives when the text already holds kMaxResultFileBytes is refused, so exactly that
// many bytes pass and one more fails.
bool ReadMachineJsonFrom(ByteSource& source, Machine& machine, std::string& reason) {
    std::string text;
    for (;;) {
        const int c = source.Next();
        if (c == ByteSource::kEnd) {
            break;
        }
        if (c == ByteSource::kError || text.size() == kMaxResultFileBytes) {
            reason = "could not be read";
            return false;
        }
        text += static_cast<char>(c);
    }
    return ReadMachineJson(text, machine, reason);
}

// The file name is set before reading, whatever the outcome. Any std::exception thrown by either
// reader becomes a reason instead of leaving the call.
bool ReadMachineFile(const std::string& path, Machine& machine, std::string& reason) {
    machine.file = path;
    try {
        return LowerExtension(path) == ".json" ? ReadJsonFile(path, machine, reason)
                                               : ReadKvrFile(path, machine, reason);
    } catch (const std::exception& error) {
        reason = std::string("could not be read: ") + error.what();
        return false;
    }
}

void AddMachines(const std::string& path, std::vector<Machine>& machines, std::vector<SkippedFile>& skipped) {
    std::error_code error;
    std::vector<std::string> files;
    // The error_code overloads keep the filesystem calls from throwing. A path that is not a
    // folder, or whose check failed, is read as one file, and its failure lands in `skipped`.
    if (fs::is_directory(fs::path(path), error)) {
        for (fs::directory_iterator entry(fs::path(path), error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            const std::string extension = LowerExtension(name);
            // Entries are picked by name only. A subfolder named like a result file is still
            // tried, and the reader reports it.
            if (extension == ".kvr" || extension == ".json") {
                files.push_back(name);
            }
        }
        // Listing stops at its first error, and the whole folder is then skipped, even the names
        // already collected.
        if (error) {
            skipped.push_back({path, "cannot be listed: " + error.message()});
            return;
        }
        if (files.empty()) {
            skipped.push_back({path, "is a folder without result files (.kvr or .json)"});
            return;
        }
        // Byte order of the names makes the order of machines independent of the order the system
        // lists them in.
        std::sort(files.begin(), files.end());
        // Both "runs" and "runs/" join with "a.kvr" to give "runs/a.kvr".
        const bool endsInSeparator = !path.empty() && (path.back() == '/' || path.back() == '\\');
        for (std::string& name : files) {
            name = path + (endsInSeparator ? "" : "/") + name;
        }
    } else {
        files.push_back(path);
    }
    for (const std::string& file : files) {
        Machine machine;
        std::string reason;
        if (ReadMachineFile(file, machine, reason)) {
            machines.push_back(std::move(machine));
        } else {
            skipped.push_back({file, reason});
        }
    }
}

}  // namespace korvanti
