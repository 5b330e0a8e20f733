#include "install_folder.h"

#include <cstring>
#include <string>

#include "ascii_text.h"
#include "member_header.h"

namespace torvinst {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(const char* path) { return asciiUpper(path[0]) >= 'A' && asciiUpper(path[0]) <= 'Z' && path[1] == ':'; }

// The length of `path`'s root without its last separator: 2 for "x:", the
// server and share of "\\server\share", 0 for a path of neither form.
size_t rootLength(const char* path) {
    if (hasDrive(path)) return 2;
    if (!isSeparator(path[0]) || !isSeparator(path[1])) return 0;
    size_t n = 2;
    for (int part = 0; part < 2; ++part) {
        if (part == 1 && path[n] != '\0') ++n;  // the separator between server and share
        while (path[n] != '\0' && !isSeparator(path[n])) ++n;
    }
    return n;
}

// `base`, a separator unless it ends in one, and `rest`.
std::string below(const std::string& base, const char* rest) {
    if (base.empty() || isSeparator(base.back())) return base + rest;
    return base + '\\' + rest;
}

constexpr char kLongPrefix[] = "\\\\?\\";

// "\\?\X:\", the start of a drive path with the prefix.
bool isLongDrivePath(const std::string& path) {
    return path.size() >= 7 && path.compare(0, 4, kLongPrefix) == 0 && hasDrive(path.c_str() + 4) &&
           isSeparator(path[6]);
}

// The reasons, in FolderProblem's order.
constexpr const char* kFolderProblemTexts[] = {
    "",
    "a \\\\?\\ path without a drive letter",
    "not a name a folder can have",
    "a file of that name exists",
};

}  // namespace

std::string withoutLongPrefix(const std::string& path) { return isLongDrivePath(path) ? path.substr(4) : path; }

const char* folderProblemText(FolderProblem problem) { return kFolderProblemTexts[static_cast<int>(problem)]; }

FolderProblem typedFolderProblem(const char* folder) {
    const std::string typed = folder;
    if (typed.compare(0, 4, kLongPrefix) == 0 && !isLongDrivePath(typed)) return FolderProblem::noDriveForm;
    return FolderProblem::none;
}

FolderProblem absoluteFolderProblem(const char* folder, PackageFiles& files) {
    // The parts below the root ("X:\", "\\server\share\" or a lone "\"),
    // without the ending backslash, are checked as a member's name is, and
    // for the characters that no name may hold.
    size_t root = rootLength(folder);
    while (isSeparator(folder[root])) ++root;
    std::string parts = folder + root;
    for (char& c : parts)
        if (c == '/') c = '\\';  // the host's separator; on Windows the one form has none
    while (!parts.empty() && parts.back() == '\\') parts.pop_back();
    if (!parts.empty() && (!isSafeMemberName(parts.c_str()) || parts.find_first_of("<>\"|?*") != std::string::npos))
        return FolderProblem::notAFolderName;
    std::string own = std::string(folder, root) + parts;
    return files.isFile(own.c_str()) ? FolderProblem::existingFile : FolderProblem::none;
}

bool makeFolderAbsolute(const char* currentFolder, char (&folder)[kPathSize]) {
    std::string absolute;
    if ((hasDrive(folder) && isSeparator(folder[2])) || (isSeparator(folder[0]) && isSeparator(folder[1]))) {
        return true;
    } else if (isSeparator(folder[0])) {
        absolute = std::string(currentFolder, rootLength(currentFolder)) + folder;
    } else if (hasDrive(folder)) {
        const bool sameDrive = hasDrive(currentFolder) && asciiUpper(currentFolder[0]) == asciiUpper(folder[0]);
        absolute = below(sameDrive ? std::string(currentFolder) : std::string(folder, 2) + '\\', folder + 2);
    } else {
        absolute = below(currentFolder, folder);
    }
    if (absolute.size() >= kPathSize) return false;
    std::memcpy(folder, absolute.c_str(), absolute.size() + 1);
    return true;
}

}  // namespace torvinst
