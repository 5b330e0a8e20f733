// torvpack build / list / extract, called as the command table calls them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "commands.h"
#include "package_image.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Reads in binary mode, so the "\r\n" in zeta.txt and the NUL bytes in inner.bin come back byte
// for byte when the extracted copies are compared with the originals.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the parent folders first so that nested names such as "B dir/inner.bin" and "a/x.txt" can
// be written in one call; binary mode keeps the content exactly as given.
void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

// The lines of `torvpack list` as "method unpacked name", the packed size
// checked to be a number and dropped (it depends on the encoder).
std::vector<std::string> listed(const std::string& listing) {
    // Splits on '\n'. A listing that ends in a newline adds no empty entry, because the loop stops
    // once start reaches the size, and a last line without a newline is still taken whole.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < listing.size()) {
        const size_t end = listing.find('\n', start);
        const std::string line = listing.substr(start, end - start);
        // a, b and c are the first three spaces, so a name that holds spaces, such as "B
        // dir\inner.bin", stays whole after the third field.
        const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
        // The second field must be digits right up to the second space, otherwise the line is kept
        // marked "malformed" so that ElementsAre shows it.
        if (c == std::string::npos || line.find_first_not_of("0123456789", a + 1) != b) {
            lines.push_back("malformed: " + line);
        } else {
            // Keeps the first field and everything from the second space on: "1 57 20004
            // alpha.txt" gives a=1, b=4 and so "1" + " 20004 alpha.txt".
            lines.push_back(line.substr(0, a) + line.substr(b));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// args is taken by value so that the char pointers in argv stay valid for the whole call. No
// program name is put in front, and the command sees the arguments exactly as the test lists them.
int run(int (*command)(int, char**), std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return command(static_cast<int>(argv.size()), argv.data());
}

class TorvpackPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::random_device rd;
        // A random folder under the temporary directory keeps runs that happen at the same time
        // apart.
        root_ = fs::temp_directory_path() / ("torvpack-package-" + std::to_string(rd()));
        fs::create_directories(root_);
        // Working in root_ lets the tests pass relative names such as "p.pkg" and "in" to the
        // commands.
        fs::current_path(root_);
        // The four inputs cover CR LF text (19 bytes), a 20004-byte compressible file, binary data
        // in a folder whose name holds a space, and a second folder, "a", which sorts after "B
        // dir" in byte order.
        writeFile(root_ / "in" / "zeta.txt", "last at top level\r\n");
        writeFile(root_ / "in" / "alpha.txt", std::string(20000, 'a') + "tail");
        writeFile(root_ / "in" / "B dir" / "inner.bin", std::string("\0\1\2\3", 4));
        writeFile(root_ / "in" / "a" / "x.txt", "x");
    }
    // Goes back to the old directory before removing root_, so the test never stays inside the
    // folder it deletes; the error_code keeps a failed cleanup from throwing.
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path previous_;
    fs::path root_;
};

TEST_F(TorvpackPackageTest, BuildListExtractReproducesTheFolder) {
    // Runs the whole round twice: once with the default method, which lists as "1", and once with
    // "--store", which lists as "0".
    for (bool store : {false, true}) {
        SCOPED_TRACE(store);
        std::vector<std::string> args = {"p.pkg", "in"};
        if (store) args.push_back("--store");
        ASSERT_EQ(run(torvpack::runBuild, args), 0);

        ::testing::internal::CaptureStdout();
        ASSERT_EQ(run(torvpack::runList, {"p.pkg"}), 0);
        const std::string listing = ::testing::internal::GetCapturedStdout();
        // Top-level files first, then each folder, names in byte order.
        const std::string m = store ? "0" : "1";
        // Sizes: "last at top level\r\n" is 17 + 2 = 19 bytes and alpha.txt is 20000 + 4 = 20004.
        // "B dir" comes before "a" because 'B' is 0x42 and 'a' is 0x61, and package names use
        // backslashes.
        EXPECT_THAT(listed(listing), ::testing::ElementsAre(m + " 20004 alpha.txt", m + " 19 zeta.txt",
                                                            m + " 4 B dir\\inner.bin", m + " 1 a\\x.txt"));

        // Clears the first round's output so that a failed second extract cannot pass on the files
        // left from the first.
        fs::remove_all(root_ / "out");
        ASSERT_EQ(run(torvpack::runExtract, {"p.pkg", "out"}), 0);
        for (const char* name : {"zeta.txt", "alpha.txt", "B dir/inner.bin", "a/x.txt"})
            EXPECT_EQ(readFile(root_ / "out" / name), readFile(root_ / "in" / name)) << name;
        // The extractor's temporary file must not stay behind in the working folder.
        EXPECT_FALSE(fs::exists(root_ / "~TrvlTmp.aji"));
    }
}

// Named files go in the order given, not in sorted order, and their names use the package's
// backslash separator.
TEST_F(TorvpackPackageTest, BuildTakesNamedFilesInTheirOrderAndRefusesBadOnes) {
    ASSERT_EQ(run(torvpack::runBuild, {"p.pkg", "in", "zeta.txt", "B dir\\inner.bin"}), 0);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(run(torvpack::runList, {"p.pkg"}), 0);
    EXPECT_THAT(listed(::testing::internal::GetCapturedStdout()),
                ::testing::ElementsAre("1 19 zeta.txt", "1 4 B dir\\inner.bin"));

    // Each of the three bad names (an empty file, a name climbing out with "..", a missing file)
    // must fail the build and be named on stderr.
    writeFile(root_ / "in" / "empty.txt", "");
    ::testing::internal::CaptureStderr();
    EXPECT_NE(run(torvpack::runBuild, {"q.pkg", "in", "empty.txt"}), 0);
    EXPECT_NE(run(torvpack::runBuild, {"q.pkg", "in", "..\\in\\zeta.txt"}), 0);
    EXPECT_NE(run(torvpack::runBuild, {"q.pkg", "in", "missing.txt"}), 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, HasSubstr("empty.txt"));
    EXPECT_THAT(errors, HasSubstr("..\\in\\zeta.txt"));
    EXPECT_THAT(errors, HasSubstr("missing.txt"));
}

TEST_F(TorvpackPackageTest, ExtractFailureNamesTheMember) {
    ASSERT_EQ(run(torvpack::runBuild, {"p.pkg", "in", "zeta.txt", "alpha.txt"}), 0);
    const std::string whole = readFile("p.pkg");
    // Cutting the last 3 bytes shortens only alpha.txt, the last member, so zeta.txt, which comes
    // before it, still extracts.
    writeFile(root_ / "cut.pkg", whole.substr(0, whole.size() - 3));  // alpha.txt's data come up short

    std::vector<uint8_t> escaping;
    // A stored member that is accepted comes first, so the test also checks that the member before
    // a refused name is still written.
    torvinst_test::appendStored(escaping, "ok.txt", "ok");
    torvinst_test::appendStored(escaping, "..\\escape.txt", "bad");
    writeFile(root_ / "escape.pkg", std::string(escaping.begin(), escaping.end()));

    ::testing::internal::CaptureStderr();
    // Both failed extracts must return exactly 1, and listing the cut package must fail the same
    // way; stderr is collected across all three calls.
    EXPECT_EQ(run(torvpack::runExtract, {"cut.pkg", "out"}), 1);
    EXPECT_EQ(run(torvpack::runExtract, {"escape.pkg", "out2"}), 1);
    EXPECT_EQ(run(torvpack::runList, {"cut.pkg"}), 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, HasSubstr("cannot extract member alpha.txt"));
    EXPECT_THAT(errors, HasSubstr("cannot extract member ..\\escape.txt"));
    EXPECT_THAT(errors, HasSubstr("damaged record at offset"));
    // The member before the damaged one is written in full.
    EXPECT_EQ(readFile(root_ / "out" / "zeta.txt"), "last at top level\r\n");
    EXPECT_EQ(readFile(root_ / "out2" / "ok.txt"), "ok");
    // "..\escape.txt" taken from "out2" would have landed in root_, so its absence shows the name
    // was refused.
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(root_ / "~TrvlTmp.aji"));
}

#ifndef _WIN32
// The link is relative to inst, so it leads to root_/outside; a member under "link\" would land
// there if the extractor followed it.
TEST_F(TorvpackPackageTest, ExtractNeverWritesThroughALinkInTheOutputFolder) {
    fs::create_directories(root_ / "inst");
    fs::create_directories(root_ / "outside");
    fs::create_directory_symlink("../outside", root_ / "inst" / "link");
    std::vector<uint8_t> package;
    torvinst_test::appendStored(package, "link\\pwn.txt", "pwned");
    writeFile(root_ / "link.pkg", std::string(package.begin(), package.end()));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(torvpack::runExtract, {"link.pkg", "inst"}), 1);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot extract member link\\pwn.txt"));
    // An empty outside folder shows that nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(root_ / "outside"));
}
#endif

}  // namespace
