/*
 * Writes and reads the uninstall list text and merges two lists. The kKinds table drives all
 * three: formatList writes each kind's entries in table order, readList checks each value with its
 * kind's check and appends it through the member pointer, and mergeList adds missing entries kind
 * by kind. The registry line and the shortcut-folder lines are handled apart from the table.
 */
#include "uninstall_list.h"

#include "install_state.h"
#include "text_paths.h"

namespace torvinst {

namespace {

constexpr char kHeader[] = "Lumivane uninstall list 1";
// Indexed by the RegistryHive value, currentUser 0 and localMachine 1; reordering the enum changes
// both what is written and what is read.
constexpr char kHiveNames[][5] = {"HKCU", "HKLM"};

// The entry kinds, with the check each value must pass and where it goes.
struct EntryKind {
    const char* word;
    bool (*valid)(const std::string&);
    // A pointer to the member lets one loop serve all three vectors.
    std::vector<std::string> UninstallList::*entries;
};

bool isShortcutPath(const std::string& path) {
    return isFullPath(path) && path.size() > 4 && sameText(path.substr(path.size() - 4), ".lnk");
}

const EntryKind kKinds[] = {
    {"file", &isInsideName, &UninstallList::files},
    {"link", &isShortcutPath, &UninstallList::links},
    {"menu", &isFullPath, &UninstallList::menuFolders},
};

void addLine(std::string& text, const std::string& line) {
    text += line;
    text += "\r\n";
}

// Compared without regard to case, so "Readme.txt" and "readme.txt" count as one entry.
bool contains(const std::vector<std::string>& entries, const std::string& value) {
    for (const std::string& entry : entries)
        if (sameText(entry, value)) return true;
    return false;
}

bool fail(ListProblem& problem, size_t line, const char* reason) {
    problem.line = line;
    problem.reason = reason;
    return false;
}

}  // namespace

std::string formatList(const UninstallList& list) {
    std::string text;
    addLine(text, kHeader);
    addLine(text, std::string("registry ") + kHiveNames[static_cast<int>(list.hive)]);
    for (const EntryKind& kind : kKinds)
        for (const std::string& value : list.*kind.entries) addLine(text, std::string(kind.word) + " " + value);
    if (list.userFolders) addLine(text, "shortcuts user");
    if (list.commonFolders) addLine(text, "shortcuts common");
    return text;
}

bool readList(const std::string& bytes, UninstallList& list, ListProblem& problem) {
    // On failure the list keeps the entries read before the bad line.
    list = UninstallList();
    if (bytes.size() > kListSizeLimit) return fail(problem, 0, "the list is too large");
    // A final CR LF guarantees that every find in the loop below succeeds.
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return fail(problem, 0, "the list does not end with a line end");
    bool haveHive = false;
    size_t number = 0;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find("\r\n", start);  // found: the list ends with one
        const std::string line = bytes.substr(start, end - start);
        start = end + 2;
        ++number;
        for (char c : line)
            if (static_cast<unsigned char>(c) < 32 || c == 127) return fail(problem, number, "a control character");
        if (number == 1) {
            if (line != kHeader) return fail(problem, number, "not a Lumivane uninstall list");
            continue;
        }
        const size_t space = line.find(' ');
        // "file" alone has no space; "file " has an empty value and fails below.
        if (space == std::string::npos) return fail(problem, number, "a line without a value");
        const std::string word = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (value.empty() || value.size() >= kPathSize) return fail(problem, number, "a value of unusable length");
        if (word == "registry") {
            // The registry line may appear only once, while shortcut lines may repeat.
            if (haveHive) return fail(problem, number, "a second registry line");
            if (value == kHiveNames[0]) list.hive = RegistryHive::currentUser;
            else if (value == kHiveNames[1]) list.hive = RegistryHive::localMachine;
            else return fail(problem, number, "an unknown registry hive");
            haveHive = true;
            continue;
        }
        if (word == "shortcuts") {
            if (value == "user") list.userFolders = true;
            else if (value == "common") list.commonFolders = true;
            else return fail(problem, number, "unknown shortcut folders");
            continue;
        }
        const EntryKind* kind = nullptr;
        for (const EntryKind& k : kKinds)
            if (word == k.word) kind = &k;
        if (kind == nullptr) return fail(problem, number, "an unknown kind of entry");
        if (!kind->valid(value)) return fail(problem, number, "a path that is not of its kind");
        (list.*kind->entries).push_back(value);
    }
    // A list with only its header is refused.
    if (!haveHive) return fail(problem, 0, "no registry line");
    return true;
}

void mergeList(UninstallList& into, const UninstallList& more) {
    // The hive always becomes more's, whatever into held.
    into.hive = more.hive;
    // Shortcuts of a list without the folders' line are in the user's folders.
    const bool intoHasShortcuts = !into.links.empty() || !into.menuFolders.empty();
    // Example: into is an older list with links and neither flag, and more has commonFolders;
    // inUserFolders(into) is true, so userFolders is set and the older shortcuts are still looked
    // for in the user's folders rather than only in the common ones.
    into.userFolders = into.userFolders || more.userFolders || (intoHasShortcuts && inUserFolders(into));
    into.commonFolders = into.commonFolders || more.commonFolders;
    for (const EntryKind& kind : kKinds)
        for (const std::string& value : more.*kind.entries)
            if (!contains(into.*kind.entries, value)) (into.*kind.entries).push_back(value);
}

}  // namespace torvinst
