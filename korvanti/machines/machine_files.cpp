#include "machine_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "machine_json.h"
#include "result_file.h"

namespace korvanti {

namespace {

namespace fs = std::filesystem;

// korvanti-cli's JSON of one machine is some kilobytes; anything far larger
// is not one.
constexpr std::uintmax_t kLargestJson = 16u << 20;

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

bool ReadJsonFile(const std::string& path, Machine& machine, std::string& reason) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error || !fs::is_regular_file(status)) {
        reason = error ? "cannot be opened: " + error.message() : "is not a regular file";
        return false;
    }
    if (fs::file_size(fs::path(path), error) > kLargestJson) {
        reason = "is larger than 16 MB: not korvanti-cli's JSON";
        return false;
    }
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) {
        reason = "cannot be opened";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "could not be read";
        return false;
    }
    return ReadMachineJson(text, machine, reason);
}

bool ReadKvrFile(const std::string& path, Machine& machine, std::string& reason) {
    const FileReadResult result = ReadResultFile(path.c_str(), machine.cells, machine.description);
    switch (result.status) {
    case FileReadResult::kRead:
        break;
    case FileReadResult::kCannotOpen:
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
    return true;
}

}  // namespace

bool ReadMachineFile(const std::string& path, Machine& machine, std::string& reason) {
    machine.file = path;
    return LowerExtension(path) == ".json" ? ReadJsonFile(path, machine, reason)
                                           : ReadKvrFile(path, machine, reason);
}

void AddMachines(const std::string& path, std::vector<Machine>& machines, std::vector<SkippedFile>& skipped) {
    std::error_code error;
    std::vector<std::string> files;
    if (fs::is_directory(fs::path(path), error)) {
        for (fs::directory_iterator entry(fs::path(path), error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            const std::string extension = LowerExtension(name);
            if (extension == ".kvr" || extension == ".json") {
                files.push_back(name);
            }
        }
        if (error) {
            skipped.push_back({path, "cannot be listed: " + error.message()});
            return;
        }
        if (files.empty()) {
            skipped.push_back({path, "is a folder without result files (.kvr or .json)"});
            return;
        }
        std::sort(files.begin(), files.end());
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
