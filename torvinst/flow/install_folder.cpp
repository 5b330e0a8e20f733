#include "install_folder.h"

#include <cstring>
#include <string>

#include "ascii_text.h"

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

}  // namespace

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
