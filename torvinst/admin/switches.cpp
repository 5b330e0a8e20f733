/*
 * Parses the command line into Switches and builds the installer's help text. parseSwitches splits
 * the line into tokens: a quoted token runs to its closing quote, an unquoted /D= to the end of
 * the line, and any other token to the next blank. Each token goes to takeSwitch, which sets the
 * matching field and says whether the switch and its value are usable. Only the first rejected
 * token is kept in bad, and parsing goes on after it, so later switches still set their fields.
 * The help text is the usage line, then the switch rows and the exit-code rows, each row's name
 * and text separated by a tab.
 */
#include "switches.h"

#include "ascii_text.h"
#include "install_state.h"

namespace torvinst {

// The row count must match the declared size: an extra row does not compile, and a missing one
// leaves a row of null pointers.
const HelpRow kSwitchHelp[7] = {
    {"/S", "no window, no message box, no read-me question"},
    {"/NOICON", "no desktop shortcut (without /S: the check box starts cleared)"},
    {"/ALLUSERS",
     "the shortcuts go to the Start menu and desktop every user sees (the common folders); with /S and "
     "administrator rights that is the default"},
    {"/CURRENTUSER", "the shortcuts go to the current user's Start menu and desktop, with /S too"},
    {"/LOG=file",
     "a plain-text log (CR LF), each line beginning with the local time to the second (2026-12-13T05:40:12): every "
     "folder made (only those: the install folder, the members' folders, the "
     "Start-menu folder), every file and shortcut made, the uninstaller, the list, the registry entry, and every "
     "message the dialog would have shown (message CAPTION TEXT); a failed silent install adds failed FILE: REASON, "
     "the file and the system's text for the last failure; an uninstaller, list or registry entry that cannot be "
     "written gives NAME not written PATH: REASON; a refused install folder gives folder refused FOLDER: REASON"},
    {"/D=folder",
     "the install folder (without /S: the folder box starts with it). It comes last and runs to the end of the "
     "command line, spaces included; \"/D=C:\\Lumi Test\", quoted as a whole, works anywhere on the line"},
    {"/?, /H, /HELP", "a message box listing these switches and the exit codes of torvinst.exe /S; exit code 0"},
};

const HelpRow kExitCodeHelp[6] = {
    {"0", "installed (a shortcut warning is logged and still gives 0)"},
    {"1", "(every run with the dialog ends with 1)"},
    {"2", "the temporary file could not be made"},
    {"3", "the package could not be unpacked or written, or the uninstaller and its list could not be written"},
    {"4",
     "a switch it does not know, an unusable value, or a log file it cannot make (without /S too, after an error "
     "box naming it); an install folder that a file has, that no folder can be named (a character such as < > ? *, "
     "a device name such as CON), or a \\\\?\\ path without a drive letter, before anything is written"},
    {"3010", "installed, but files in use (a running torvelle.exe) are replaced at the next restart: restart "
             "the computer"},
};

const char kHelpCaption[] = "Help..!";
const char kInstallerUsage[] = "torvinst.exe [/S] [/NOICON] [/ALLUSERS | /CURRENTUSER] [/LOG=file] [/D=folder]";

// Example: the text begins with the usage line, a blank line, then "/S", a tab and its text.
std::string installerHelp() {
    std::string text = std::string(kInstallerUsage) + "\n";
    for (const HelpRow& row : kSwitchHelp) text += std::string("\n") + row.name + "\t" + row.text;
    text += "\n\nExit codes of torvinst.exe /S:\n";
    for (const HelpRow& row : kExitCodeHelp) text += std::string("\n") + row.name + "\t" + row.text;
    return text;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A path value: not empty, and short enough for a 260-byte path.
bool usablePath(const std::string& value) { return !value.empty() && value.size() < kPathSize; }

// Reads a decimal process id; false for anything else or more than 32 bits.
bool readId(const std::string& text, uint32_t& id) {
    // Ten digits is the most a 32-bit value needs, so the 64-bit sum cannot overflow; "4294967296"
    // has ten digits and is caught by the range check below.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // Zero is refused, so a parent of 0 keeps meaning that none was given.
    if (value == 0 || value > 0xFFFFFFFFu) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// Takes one switch; false when it is not one of `set`'s or its value is unusable.
bool takeSwitch(const std::string& token, SwitchSet set, Switches& switches) {
    const bool installer = set == SwitchSet::installer;
    // Checked first and for both sets; the value is kept as written, spaces included. Example:
    // "/D=" sets hasFolder with an empty folder and returns false, so the token goes to bad.
    if (startsWithText(token, "/D=")) {
        switches.folder = token.substr(3);
        switches.hasFolder = true;
        return usablePath(switches.folder);
    }
    if (installer && (token == "/?" || sameText(token, "/H") || sameText(token, "/HELP"))) {
        switches.help = true;
        return true;
    }
    // The size check turns the prefix test into a whole-token match, so "/SILENT" is not taken as
    // /S.
    if (token.size() == 2 && startsWithText(token, "/S")) {
        switches.silent = true;
        return true;
    }
    if (installer && token.size() == 7 && startsWithText(token, "/NOICON")) {
        switches.noIcon = true;
        return true;
    }
    // Either folder choice, not both.
    if (installer && token.size() == 9 && startsWithText(token, "/ALLUSERS")) {
        switches.allUsers = true;
        // The second of the two switches fails, which leaves both flags set and puts that token in
        // bad; repeating the same one is accepted.
        return !switches.currentUser;
    }
    if (installer && token.size() == 12 && startsWithText(token, "/CURRENTUSER")) {
        switches.currentUser = true;
        return !switches.allUsers;
    }
    if (installer && startsWithText(token, "/LOG=")) {
        switches.logFile = token.substr(5);
        return usablePath(switches.logFile);
    }
    // /PARENT= is taken only for the uninstaller; the installer set rejects it like any unknown
    // switch.
    if (!installer && startsWithText(token, "/PARENT=")) return readId(token.substr(8), switches.parent);
    return false;
}

}  // namespace

Switches parseSwitches(const char* commandLine, SwitchSet set) {
    Switches switches;
    // A null command line parses as an empty one, giving the default Switches.
    const std::string line = commandLine == nullptr ? std::string() : std::string(commandLine);
    size_t pos = 0;
    while (true) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos >= line.size()) break;
        std::string token;
        if (line[pos] == '"') {
            // Quoted as a whole: up to the closing quote, or the end of the line.
            const size_t close = line.find('"', pos + 1);
            const size_t end = close == std::string::npos ? line.size() : close;
            // Example: "\"/D=C:\Lumi Test\" /S" gives the token "/D=C:\Lumi Test" and then "/S"; a
            // quote with no closing one takes the rest of the line.
            token = line.substr(pos + 1, end - pos - 1);
            pos = close == std::string::npos ? line.size() : close + 1;
        } else if (startsWithText(line.substr(pos), "/D=")) {
            // Unquoted /D= runs to the end of the line; blanks at the end are not part of it.
            size_t end = line.size();
            while (end > pos && isBlank(line[end - 1])) --end;
            // Example: "/S /D=C:\Lumi Test  " gives the token "/D=C:\Lumi Test" and ends parsing.
            token = line.substr(pos, end - pos);
            pos = line.size();
        } else {
            size_t end = pos;
            while (end < line.size() && !isBlank(line[end])) ++end;
            token = line.substr(pos, end - pos);
            pos = end;
        }
        // An empty token, from a quoted "", is recorded as two quote marks, so bad is never left
        // empty after a failed token.
        if (!takeSwitch(token, set, switches) && switches.bad.empty()) switches.bad = token.empty() ? "\"\"" : token;
    }
    return switches;
}

}  // namespace torvinst
