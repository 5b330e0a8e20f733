// Drives a running korvanti for screenshots. Commands:
//   wait   wait for the main window, give it a fixed size, print its frame
//   run    tick every processor test the program has, run them, print the frame
//   about  open the About box, print its frame
//   drive  close the About box, tick drive C as well, make room for its
//          block, run again, print the frame
//   describe        open "Enter Description", fill it in, print its frame
//   compare FILE    press OK in the description dialog, write FILE as
//                   another computer's result file and compare with it
//                   through the file dialog, print the main window's frame
//   view   switch to the description view, print the main window's frame
//   close  close the About box and the main window
// A frame is printed as "WIDTHxHEIGHT+X+Y" (screen pixels); exit status 1 when
// a window did not appear in time.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include <string>

#include "description_store.h"
#include "main_commands.h"
#include "resource_ids.h"
#include "result_file.h"
#include "test_catalogue.h"
#include "save_file.h"

namespace {

// Waits up to `seconds` for a window; the first file dialog in a new prefix
// takes a while.
HWND WaitForWindow(const char* className, const char* title, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (HWND window = FindWindowA(className, title)) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

int PrintFrame(HWND window) {
    if (window == nullptr) {
        std::fprintf(stderr, "window not found\n");
        return 1;
    }
    RECT frame;
    GetWindowRect(window, &frame);
    std::printf("%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top, frame.left, frame.top);
    return 0;
}

void Command(HWND window, int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// Types `text` into a box of another process's dialog, as a user would
// (every change is announced to the dialog).
void Type(HWND dialog, int box, const char* text) {
    HWND edit = GetDlgItem(dialog, box);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    for (const char* c = text; *c != '\0'; ++c) {
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
    }
}

const char* const kDescriptionTitle = "Description of current machine";

int Describe(HWND main) {
    if (HWND about = FindWindowA("#32770", "About")) {
        SendMessageA(about, WM_COMMAND, IDOK, 0);
    }
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(KV_CMD_ENTER_DESCRIPTION, 0), 0);  // modal
    HWND dialog = WaitForWindow("#32770", kDescriptionTitle);
    if (dialog == nullptr) {
        return PrintFrame(nullptr);
    }
    const char* const texts[][2] = {
        {"brand", "Self-built"},        {"model", "Mini tower"},          {"motherboard", "Micro-ATX, 2 DIMM slots"},
        {"cpu", "x86-64, 2 cores"},     {"internal-clock", "2.4 GHz"},    {"external-clock", "100 MHz"},
        {"cache-size", "32 MB"},        {"cache-type", "L3, shared"},     {"ram-size", "24 GB"},
        {"ram-type", "DDR4"},           {"ram-speed", "3200 MT/s"},       {"os", "Windows (Wine)"},
    };
    for (const auto& text : texts) {
        for (const korvanti::GeneralTextInfo& info : korvanti::kGeneralTexts) {
            if (std::string(info.name) == text[0]) {
                Type(dialog, info.box, text[1]);
            }
        }
    }
    Type(dialog, KV_IDC_HARDDISK, "512 GB solid state");
    Type(dialog, KV_IDC_CONTROLLER, "NVMe");
    Type(dialog, KV_IDC_DRIVER, "built in");
    return PrintFrame(dialog);
}

// Another computer's results: scores and a description of its own.
bool WriteOtherComputer(const char* path) {
    static korvanti::ResultCell cells[korvanti::kCellCount];
    static korvanti::MachineDescription machine;
    const struct {
        char code;
        const char* value;
    } scores[] = {{'d', "     31000"}, {'w', "      2600"}, {'q', "     41000"}, {'c', "    905000"},
                  {'n', "   1720000"}, {'f', "     47000"}, {'m', "    298000"}};
    int i = 0;
    for (const auto& score : scores) {
        cells[i].code[0] = score.code;
        std::snprintf(cells[i].value, sizeof cells[i].value, "%s", score.value);
        ++i;
    }
    const char* const texts[korvanti::kGeneralTextCount] = {
        "Generic", "Tower 133", "", "586", "133 MHz", "66 MHz", "256 kB", "write-back", "32 MB", "EDO", "60 ns", ""};
    for (int t = 0; t < korvanti::kGeneralTextCount; ++t) {
        korvanti::StoreText(machine.texts[t], texts[t]);
    }
    korvanti::DescribeDrive(machine, 0, &korvanti::DriveEntry::harddisk, "1.2 GB");
    korvanti::DescribeDrive(machine, 0, &korvanti::DriveEntry::controller, "PCI EIDE");
    korvanti::DescribeDrive(machine, 0, &korvanti::DriveEntry::driver, "32-bit");
    return korvanti::SaveFile(path, korvanti::ResultFileBytes(cells, machine)).status == korvanti::SaveResult::kSaved;
}

// The first edit box in a window or its children.
HWND FindEdit(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Edit") == 0 && IsWindowVisible(child)) {
            return child;
        }
        if (HWND inner = FindEdit(child)) {
            return inner;
        }
    }
    return nullptr;
}

int Compare(HWND main, const char* path) {
    if (HWND dialog = FindWindowA("#32770", kDescriptionTitle)) {
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    if (!WriteOtherComputer(path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(KV_CMD_COMPARE, 0), 0);
    HWND chooser = WaitForWindow("#32770", "Korvanti compare file...", 120);
    // The dialog is found as soon as it exists; its boxes come a moment later.
    HWND name = nullptr;
    for (int i = 0; i < 300 && chooser != nullptr && name == nullptr; ++i) {
        name = IsWindowVisible(chooser) ? FindEdit(chooser) : nullptr;
        Sleep(100);
    }
    if (name == nullptr) {
        return PrintFrame(nullptr);
    }
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
    for (int i = 0; i < 100 && IsWindow(chooser); ++i) {
        Sleep(100);
    }
    return PrintFrame(main);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvanti-shot-driver wait|run|about|drive|describe|compare FILE|view|close\n");
        return 2;
    }
    const char* what = argv[1];
    HWND main = WaitForWindow("KorvantiMainFrame", "Korvanti");
    if (main == nullptr) {
        return PrintFrame(nullptr);
    }
    if (std::strcmp(what, "wait") == 0) {
        SetWindowPos(main, HWND_TOP, 20, 20, 600, 250, SWP_SHOWWINDOW);
        return PrintFrame(main);
    }
    if (std::strcmp(what, "run") == 0) {
        for (size_t i = 0; i < korvanti::kTestCount; ++i) {
            Command(main, korvanti::kTestCatalogue[i].menuId);
        }
        Command(main, KV_CMD_RUN_CHECKED_TESTS);  // returns when the run is over
        return PrintFrame(main);
    }
    if (std::strcmp(what, "about") == 0) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(KV_CMD_ABOUT, 0), 0);  // modal: do not wait on it
        return PrintFrame(WaitForWindow("#32770", "About"));
    }
    if (std::strcmp(what, "drive") == 0) {
        if (HWND about = FindWindowA("#32770", "About")) {
            SendMessageA(about, WM_COMMAND, IDOK, 0);
        }
        SetWindowPos(main, HWND_TOP, 20, 20, 600, 340, SWP_SHOWWINDOW);
        Command(main, korvanti::CommandOfDrive('C'));
        Command(main, KV_CMD_RUN_CHECKED_TESTS);  // the disk test alone takes some 15 s
        return PrintFrame(main);
    }
    if (std::strcmp(what, "describe") == 0) {
        return Describe(main);
    }
    if (std::strcmp(what, "compare") == 0 && argc == 3) {
        return Compare(main, argv[2]);
    }
    if (std::strcmp(what, "view") == 0) {
        // Room for both columns and the drive block.
        SetWindowPos(main, HWND_TOP, 20, 20, 700, 340, SWP_SHOWWINDOW);
        Command(main, KV_CMD_SHOW_DESCRIPTION);
        return PrintFrame(main);
    }
    if (std::strcmp(what, "close") == 0) {
        if (HWND about = FindWindowA("#32770", "About")) {
            SendMessageA(about, WM_COMMAND, IDOK, 0);
        }
        PostMessageA(main, WM_CLOSE, 0, 0);
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", what);
    return 2;
}
