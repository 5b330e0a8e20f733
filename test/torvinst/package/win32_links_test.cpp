// Extraction on Windows never writes through a link that already exists: a
// folder link (a reparse point) inside the install folder fails the member,
// and a second name of a file outside it, in the folder or at the temporary
// file's name, is replaced by a new file. The folder link is made by the host
// (win32_links_test.sh): Wine cannot make one itself, but shows a host link
// to a folder as a reparse point.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "package.h"
#include "platform_package_files.h"

using namespace torvinst;

namespace {

std::string readFile(const std::string& path) {
    std::string content;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(h);
    return content;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The number of names of a file, 0 when it cannot be opened.
DWORD nameCount(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD count = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 0;
    CloseHandle(h);
    return count;
}

void appendStored(std::vector<uint8_t>& package, const std::string& name, const std::string& content) {
    MemberHeader header;
    std::memcpy(header.magic, kMemberMagic, 4);
    header.headerSize = static_cast<uint32_t>(kMemberFixedSize + name.size() + 1);
    header.method = 0;
    header.packedSize = header.unpackedSize = static_cast<uint32_t>(content.size());
    uint8_t fixed[kMemberFixedSize];
    formatMemberHeader(header, fixed);
    package.insert(package.end(), fixed, fixed + kMemberFixedSize);
    package.insert(package.end(), name.begin(), name.end());
    package.push_back(0);
    package.insert(package.end(), content.begin(), content.end());
}

class Win32LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's folder: outside\victim.txt ("keep") and inst\link, a
        // link to outside.
        const char* host = std::getenv("TORVINST_LINK_ROOT");
        ASSERT_NE(host, nullptr) << "run through ctest: win32_links_test.sh makes the host's links";
        root_ = std::string("Z:") + host;
        for (char& c : root_)
            if (c == '/') c = '\\';
        ASSERT_EQ(readFile(root_ + "\\outside\\victim.txt"), "keep");
        GetCurrentDirectoryA(sizeof previous_, previous_);
        ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str()));
        std::memset(&state_, 0, sizeof state_);
        std::strcpy(state_.targetFolder, (root_ + "\\inst").c_str());
    }
    void TearDown() override { SetCurrentDirectoryA(previous_); }

    bool install(const std::vector<uint8_t>& package) {
        MemoryPackageSource source(package.data(), static_cast<uint32_t>(package.size()));
        if (extractor_.writePackageToTemp(source) != package.size()) return false;
        std::strcpy(state_.tempFileName, kTempFileName);
        const bool ok = extractor_.extractAll(nullptr);
        files_.deleteFile(kTempFileName);
        return ok;
    }

    std::string root_;
    char previous_[MAX_PATH] = {};
    InstallState state_;
    PlatformPackageFiles files_;
    PackageExtractor extractor_{state_, files_, nullptr};
};

TEST_F(Win32LinksTest, AFolderLinkInTheInstallFolderFailsTheMember) {
    EXPECT_TRUE(files_.isLink((root_ + "\\inst\\link\\").c_str()));
    EXPECT_TRUE(files_.isLink((root_ + "\\inst\\link").c_str()));
    EXPECT_FALSE(files_.isLink((root_ + "\\inst\\").c_str()));
    EXPECT_FALSE(files_.isLink((root_ + "\\outside\\victim.txt").c_str()));

    std::vector<uint8_t> package;
    appendStored(package, "first.txt", "1");
    appendStored(package, "link\\pwn.txt", "pwned");
    appendStored(package, "link\\sub\\pwn.txt", "pwned");
    EXPECT_FALSE(install(package));
    EXPECT_EQ(readFile(root_ + "\\inst\\first.txt"), "1");
    EXPECT_FALSE(exists(root_ + "\\outside\\pwn.txt"));
    EXPECT_FALSE(exists(root_ + "\\outside\\sub"));
    EXPECT_FALSE(exists(kTempFileName));

    // A member named like the link itself is refused too: links to folders stay.
    package.clear();
    appendStored(package, "link", "pwned");
    EXPECT_FALSE(install(package));
    EXPECT_TRUE(files_.isLink((root_ + "\\inst\\link").c_str()));
    EXPECT_EQ(readFile(root_ + "\\outside\\victim.txt"), "keep");
}

TEST_F(Win32LinksTest, ASecondNameOfAnOutsideFileIsReplacedByANewFile) {
    const std::string victim = root_ + "\\outside\\victim.txt";
    const std::string inFolder = root_ + "\\inst\\hard.txt";
    DeleteFileA(inFolder.c_str());
    ASSERT_TRUE(CreateHardLinkA(inFolder.c_str(), victim.c_str(), nullptr));
    ASSERT_EQ(nameCount(victim), 2u);
    std::vector<uint8_t> package;
    appendStored(package, "hard.txt", "the member's new bytes");
    EXPECT_TRUE(install(package));
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(nameCount(victim), 1u);
    EXPECT_EQ(readFile(inFolder), "the member's new bytes");
    EXPECT_EQ(nameCount(inFolder), 1u);
    DeleteFileA(inFolder.c_str());

    // At the temporary file's name: the name is removed and the package
    // written to a new file.
    ASSERT_TRUE(CreateHardLinkA(kTempFileName, victim.c_str(), nullptr));
    MemoryPackageSource source(package.data(), static_cast<uint32_t>(package.size()));
    EXPECT_EQ(extractor_.writePackageToTemp(source), package.size());
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(kTempFileName), std::string(package.begin(), package.end()));
    EXPECT_EQ(nameCount(kTempFileName), 1u);
    DeleteFileA(kTempFileName);
}

TEST_F(Win32LinksTest, APlainFileIsReplaced) {
    std::vector<uint8_t> package;
    appendStored(package, "plain.txt", "a longer first text");
    ASSERT_TRUE(install(package));
    package.clear();
    appendStored(package, "plain.txt", "short");
    ASSERT_TRUE(install(package));
    EXPECT_EQ(readFile(root_ + "\\inst\\plain.txt"), "short");
}

}  // namespace
