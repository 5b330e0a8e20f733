/*
 * Text helpers for backslash-separated paths; they only look at the strings and never touch the
 * disk.
 */
#include "text_paths.h"

#include "install_folder.h"

namespace torvinst {

std::string withBackslash(const std::string& folder) {
    return (!folder.empty() && folder.back() == '\\') ? folder : folder + '\\';
}

std::string withoutBackslash(const std::string& folder) {
    std::string text = folder;
    while (text.size() > 1 && text.back() == '\\' && !(text.size() == 3 && text[1] == ':')) text.pop_back();
    return text;
}

std::string parentOf(const std::string& path) {
    const size_t last = path.rfind('\\');
    // Example: "C:\x" gives "C:", and "readme.txt" gives an empty string.
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string lastNameOf(const std::string& path) {
    const size_t last = path.rfind('\\');
    return last == std::string::npos ? path : path.substr(last + 1);
}

bool isInsideName(const std::string& name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t end = name.find('\\', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty part rejects a leading, doubled or ending backslash: "a\\b" and "a\" fail.
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find_first_of("/:") != std::string::npos) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

std::string plainFinalPath(const std::string& finalPath) {
    // Example: "\\?\UNC\srv\sh\x" gives "\\srv\sh\x", and "\\?\C:\x" gives "C:\x".
    if (startsWithText(finalPath, "\\\\?\\UNC\\")) return "\\\\" + finalPath.substr(8);
    if (startsWithText(finalPath, "\\\\?\\")) return finalPath.substr(4);
    return finalPath;
}

bool sameFinalPath(const std::string& finalPath, const std::string& path) {
    return sameText(withoutBackslash(plainFinalPath(finalPath)), withoutBackslash(path));
}

bool sameFolder(const std::string& a, const std::string& b) {
    return sameText(withoutBackslash(withoutLongPrefix(a)), withoutBackslash(withoutLongPrefix(b)));
}

bool isFullPath(const std::string& path) {
    // At least one character must follow "X:\", so a drive's root alone is not a full path.
    const bool drive = path.size() > 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && path[2] == '\\';
    return drive && isInsideName(path.substr(3));
}

}  // namespace torvinst
