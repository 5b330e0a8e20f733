// The installation as a user first meets it, on a Wine prefix made for this
// test alone (fresh_prefix_test.sh): the program started as a process, Enter
// pressed with the default folder, the prefix's own Shell Folders, the
// package the program carries. The 32-bit build runs it on the shipped
// program under wine32.
#include <gtest/gtest.h>

#include <string>

#include "dialog_watch.h"
#include "install_flow.h"
#include "installer_gui_support.h"
#include "program_image.h"

namespace torvinst {
namespace {

using namespace torvinst_gui;
using namespace win32_gui;

TEST(FreshPrefix, InstallsThePayloadIntoTheDefaultFolderWithItsShortcuts) {
    const std::string inst = kDefaultInstallFolder;
    ASSERT_FALSE(exists(inst)) << "the prefix is not fresh";
    std::string programs;
    std::string desktop;
    ASSERT_TRUE(readShellFolder("Programs", programs));
    ASSERT_TRUE(readShellFolder("Desktop", desktop));
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);

    std::string commandLine = "\"" + HostPathOnZ(TORVINST_PROGRAM) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, temp, &startup, &program));
    const DWORD timeout = 120000;  // the 32-bit build runs through an emulator here
    HWND dialog = WaitForWindow(program, program.dwProcessId, "#32770", "Lumivane 0.41 Installation..", timeout);
    HWND question = nullptr;
    if (dialog != nullptr) {
        PostKey(GetDlgItem(dialog, 1000), VK_RETURN);  // Install, the default text as it stands
        question = WaitForWindow(program, program.dwProcessId, "#32770", kReadmeQuestion.caption, timeout);
    }
    if (question != nullptr) AnswerBox(question, IDNO);
    const bool ended = WaitForSingleObject(program.hProcess, timeout) == WAIT_OBJECT_0;
    DWORD code = 0;
    if (!ended) TerminateProcess(program.hProcess, 99);
    GetExitCodeProcess(program.hProcess, &code);
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
    ASSERT_NE(dialog, nullptr) << "no install dialog";
    ASSERT_NE(question, nullptr) << "no read-me question: a message came first, or none";
    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 1u);

    expectPayloadIn(inst + "\\");
    EXPECT_FALSE(exists(std::string(temp) + "~TrvlTmp.aji"));
    expectShortcut(programs + "\\Torvelle\\Torvelle.lnk", inst + "\\torvelle.exe", inst);
    expectShortcut(programs + "\\Torvelle\\ReadMe.lnk", inst + "\\readme.txt", inst);
    expectShortcut(programs + "\\Torvelle\\Template.lnk", inst + "\\template.txt", inst);
    expectShortcut(desktop + "\\Torvelle.lnk", inst + "\\torvelle.exe", inst);
}

}  // namespace
}  // namespace torvinst
