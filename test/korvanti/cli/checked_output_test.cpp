// korvanti-cli's checked stdout: what reaches the file, and a write, flush
// or close that fails ending the program with one line and a non-zero status.
#include "checked_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>

#include "cli.h"
#include "test_folder.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "child_process.h"
#endif

namespace korvanti {
namespace {

const std::string kNoSpaceLine = std::string("korvanti-cli: write error: ") + std::strerror(ENOSPC) + "\n";

int OpenForWriting(const std::string& path) {
#if defined(_WIN32)
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
#else
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
}

// More than the buffer holds, in pieces and as single characters: all of it
// arrives, in order, and the status stays as it was.
TEST(CheckedOutput, WhatIsWrittenArrivesAndTheStatusStays) {
    testing::TestFolder files("kv-out-");
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        expected += "line " + std::to_string(i) + "\n";
    }
    for (const int status : {0, 1, 2}) {
        const std::string path = files.PathOf("out.txt");
        DescriptorOutput buffer(OpenForWriting(path));
        std::ostream out(&buffer);
        out << expected.substr(0, 5000);
        for (char c : expected.substr(5000)) {
            out.put(c);
        }
        std::ostringstream err;
        EXPECT_EQ(FinishOutput(buffer, status, err), status);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(testing::ReadWhole(path), expected);
    }
}

#if !defined(_WIN32)
// A full device: output larger than the buffer fails at a write, smaller
// output only at the flush at the end. Either way one line, status 1 (a
// status already set stays); nothing is told twice.
TEST(CheckedOutput, ADeviceThatIsFullGivesOneLineAndAFailingStatus) {
    for (const size_t size : {size_t{10}, size_t{100000}}) {
        for (const int status : {0, 1, 2}) {
            DescriptorOutput buffer(open("/dev/full", O_WRONLY | O_CLOEXEC));
            std::ostream out(&buffer);
            out << std::string(size, 'x');
            out << std::string(size, 'y');
            std::ostringstream err;
            EXPECT_EQ(FinishOutput(buffer, status, err), status == 0 ? 1 : status) << size;
            EXPECT_EQ(err.str(), kNoSpaceLine) << size;
        }
    }
}

// korvanti-cli's help to a file on a full file system (a small tmpfs of a
// child's own mount namespace, filled up first): the file stays empty, and
// the end says so.
TEST(CheckedOutput, AFullFileSystemGivesOneLineAndAFailingStatus) {
    testing::TestFolder files("kv-out-");
    const std::string path = files.PathOf("help.txt");
    const int status = testing::RunInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", files.path().c_str(), "tmpfs", 0, "size=16k") != 0) {
            return 77;
        }
        const int filler = open(files.PathOf("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        const std::string block(4096, 'f');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        close(filler);
        DescriptorOutput buffer(OpenForWriting(path));
        std::ostream out(&buffer);
        const char* const args[] = {"korvanti-cli", "--help"};
        std::ostringstream err;
        const int exitStatus = FinishOutput(buffer, RunCommandLine(2, args, out, err), err);
        if (exitStatus != 1 || err.str() != kNoSpaceLine || !testing::ReadWhole(path).empty()) {
            std::fprintf(stderr, "status %d, stderr \"%s\"\n", exitStatus, err.str().c_str());
            return 1;
        }
        return 0;
    });
    if (status == 77) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    EXPECT_EQ(status, 0);
}
#endif

}  // namespace
}  // namespace korvanti
