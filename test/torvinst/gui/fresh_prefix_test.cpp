// The installation as a user first meets it, on a Wine prefix made for this
// test alone (fresh_prefix_test.sh): Install pressed with the default folder,
// the prefix's own Shell Folders, the package the program carries.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog_watch.h"
#include "install_dialog.h"
#include "installer_gui_support.h"
#include "installer_ports_win32.h"
#include "member_stream_decoder.h"
#include "platform_package_files.h"
#include "resource_package_win32.h"

namespace torvinst {
namespace {

using namespace torvinst_gui;
using namespace win32_gui;

TEST(FreshPrefix, InstallsThePayloadIntoTheDefaultFolderWithItsShortcuts) {
    const std::string folder = "c:\\program files\\torvelle\\";
    ASSERT_FALSE(exists(folder)) << "the prefix is not fresh";
    std::string programs;
    std::string desktop;
    ASSERT_TRUE(readShellFolder("Programs", programs));
    ASSERT_TRUE(readShellFolder("Desktop", desktop));

    InstallState state;
    std::memset(&state, 0, sizeof state);
    PlatformPackageFiles files;
    Win32ResourcePackage package(GetModuleHandleA(nullptr));
    MemberStreamDecoder decoder;
    Win32InstallPrompts prompts;
    RegistryShellFolders shellFolders;
    ShellLinkShortcuts shortcuts;
    InstallDialogSetup setup{state, {files, package, decoder, prompts, shellFolders, shortcuts}};
    HWND dialog = createInstallDialog(GetModuleHandleA(nullptr), setup);
    ASSERT_NE(dialog, nullptr);
    prompts.setDialog(dialog);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    {
        BoxRecorder boxes(dialog);
        ClickButton(dialog, IDOK);  // the default text as it stands
        for (const MessageBoxSeen& box : boxes.seen) ADD_FAILURE() << box.caption << ": " << box.text();
    }
    EXPECT_FALSE(IsWindow(dialog));
    DrainQuit();
    SetCurrentDirectoryA(previous);

    EXPECT_EQ(std::string(state.targetFolder), folder);
    expectPayloadIn(folder);
    EXPECT_FALSE(exists(std::string(previous) + "\\~TrvlTmp.aji"));
    const std::string inst = "c:\\program files\\torvelle";
    expectShortcut(programs + "\\Torvelle\\Torvelle.lnk", inst + "\\torvelle.exe", inst);
    expectShortcut(programs + "\\Torvelle\\ReadMe.lnk", inst + "\\readme.txt", inst);
    expectShortcut(programs + "\\Torvelle\\Template.lnk", inst + "\\template.txt", inst);
    expectShortcut(desktop + "\\Torvelle.lnk", inst + "\\torvelle.exe", inst);

    BoxRecorder boxes(nullptr, IDNO);
    RecordingStarter starter;
    offerReadme(state, prompts, starter);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Finish..!");
}

}  // namespace
}  // namespace torvinst
