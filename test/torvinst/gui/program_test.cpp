// torvinst.exe as a process: start-up shows the dialog, the message loop
// runs until it closes, the read-me question follows unless it was called
// off, and the exit code is 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_watch.h"
#include "install_flow.h"
#include "installer_gui_support.h"
#include "program_image.h"

namespace torvinst {
namespace {

using namespace torvinst_gui;
using namespace win32_gui;

// The visible dialog box of that caption in the process, once it is there.
HWND waitForBox(const PROCESS_INFORMATION& program, const char* caption) {
    return WaitForWindow(program, program.dwProcessId, "#32770", caption, 20000);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        root_ = std::string(temp) + "torvinst-program-" + std::to_string(GetTickCount());
        std::filesystem::create_directories(root_ + "\\Start Menu\\Programs");
        std::filesystem::create_directories(root_ + "\\Desktop");
        folders_.set("Programs", (root_ + "\\Start Menu\\Programs").c_str());
        folders_.set("Desktop", (root_ + "\\Desktop").c_str());
    }
    void TearDown() override {
        if (program_.hProcess != nullptr) {
            TerminateProcess(program_.hProcess, 99);
            CloseHandle(program_.hProcess);
            CloseHandle(program_.hThread);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Starts the program in `root_`; its dialog, once shown.
    HWND start() {
        std::string commandLine = "\"" + HostPathOnZ(TORVINST_PROGRAM) + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, root_.c_str(), &startup,
                            &program_))
            return nullptr;
        return waitForBox(program_, "Lumivane 0.41 Installation..");
    }
    DWORD exitCode() {
        EXPECT_EQ(WaitForSingleObject(program_.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(program_.hProcess, &code);
        return code;
    }

    std::string root_;
    PROCESS_INFORMATION program_{};
    ShellFoldersOverride folders_;
};

// A key pressed in the folder box: its message loop must hand it to the dialog.
void pressKey(HWND dialog, UINT key) { PostKey(GetDlgItem(dialog, 1000), key); }

TEST_F(ProgramTest, EscapeEndsWithExitCode1AndNoQuestion) {
    HWND dialog = start();
    ASSERT_NE(dialog, nullptr);
    pressKey(dialog, VK_ESCAPE);
    EXPECT_EQ(exitCode(), 1u);  // it would still wait if the read-me question were asked
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) entries.push_back(entry.path().filename().string());
    EXPECT_THAT(entries, ::testing::UnorderedElementsAre("Desktop", "Start Menu"));
}

TEST_F(ProgramTest, EnterInstallsAsksAboutTheReadmeAndEndsWithExitCode1) {
    HWND dialog = start();
    ASSERT_NE(dialog, nullptr);
    const std::string folder = root_ + "\\inst";
    SetDlgItemTextA(dialog, 1000, folder.c_str());
    SendMessageA(GetDlgItem(dialog, 1002), BM_SETCHECK, BST_UNCHECKED, 0);  // no desktop shortcut
    pressKey(dialog, VK_RETURN);

    HWND question = waitForBox(program_, kReadmeQuestion.caption);
    ASSERT_NE(question, nullptr);
    const MessageBoxSeen box = ReadMessageBox(question);
    EXPECT_EQ(box.text(), kReadmeQuestion.text);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_FALSE(IsWindow(dialog));  // the dialog is gone before the question
    AnswerBox(question, IDNO);
    EXPECT_EQ(exitCode(), 1u);

    expectPayloadIn(folder + "\\");
    EXPECT_FALSE(exists(root_ + "\\~TrvlTmp.aji"));  // written in its start folder, and deleted
    EXPECT_TRUE(exists(root_ + "\\Start Menu\\Programs\\Torvelle\\ReadMe.lnk"));
    EXPECT_FALSE(exists(root_ + "\\Desktop\\Torvelle.lnk"));
}

}  // namespace
}  // namespace torvinst
