/*
 * Tests the package extractor end to end: `stage` writes a package through `writePackageToTemp`
 * and names that temporary file in the shared `InstallState`, and then `extractAll` or
 * `extractMember` reads its records and writes each member under `state_.targetFolder`.
 * `RecordingFiles` passes every call on to the platform file layer while logging reads, writes,
 * locks and unlocks, and it can shorten writes or refuse large blocks. `FakeDecoder` fills the
 * output with a repeating alphabet and reports a chosen result, and `CountingProgress` records the
 * state after each member and can set the cancel flag. Each fixture test runs in a fresh temporary
 * folder that is also the current directory. The state starts zeroed, with the install folder two
 * levels down and not yet created.
 */
#include "package.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lh5_encoder.h"
#include "member_stream_decoder.h"
#include "package_image.h"
#include "platform_package_files.h"

namespace fs = std::filesystem;
using namespace torvinst;
using torvinst_test::appendRecord;
using torvinst_test::appendStored;
using torvinst_test::RawRecord;

namespace {

// The file layer of the platform, with every transfer and lock recorded and
// two faults that can be switched on.
class RecordingFiles : public PlatformPackageFiles {
public:
    // One entry per call. For 'r' and 'w', `a` is the count that was asked for and `b` is 0. For
    // 'L' and 'U', `a` is the offset and `b` is the size of the range.
    struct Event {
        char kind;  // 'r' read, 'w' write, 'L' lock, 'U' unlock
        uint32_t a;
        uint32_t b;
    };
    // The requested count is logged before the call, so transfer sizes can be checked even when
    // fewer bytes come back.
    bool read(FileHandle f, void* buffer, uint32_t count, uint32_t& done) override {
        events.push_back({'r', count, 0});
        return PlatformPackageFiles::read(f, buffer, count, done);
    }
    bool write(FileHandle f, const void* buffer, uint32_t count, uint32_t& done) override {
        events.push_back({'w', count, 0});
        // With `shortWrites` set, a 100-byte request writes 99 bytes and reports 99 in `done`, so
        // the caller has to compare `done` with its count to notice the loss.
        if (shortWrites) {
            // Write one byte less, as a full disk would.
            const bool ok = PlatformPackageFiles::write(f, buffer, count - 1, done);
            return ok;
        }
        return PlatformPackageFiles::write(f, buffer, count, done);
    }
    bool lockRange(FileHandle f, uint32_t offset, uint32_t size) override {
        events.push_back({'L', offset, size});
        return PlatformPackageFiles::lockRange(f, offset, size);
    }
    bool unlockRange(FileHandle f, uint32_t offset, uint32_t size) override {
        events.push_back({'U', offset, size});
        return PlatformPackageFiles::unlockRange(f, offset, size);
    }
    // A request above `blockLimit` gets nullptr, as a failed allocation would. The default of
    // UINT32_MAX lets every size through to the platform layer.
    void* obtainBlock(uint32_t size) override {
        if (size > blockLimit) return nullptr;
        return PlatformPackageFiles::obtainBlock(size);
    }
    std::vector<Event> events;
    bool shortWrites = false;
    uint32_t blockLimit = UINT32_MAX;
};

// The output depends only on its position: byte i is 'a' + i % 26, so 30 bytes read
// "abcdefghijklmnopqrstuvwxyzabcd". The output is filled even when `succeed` is false, so a
// failing member can only be told apart by the return value.
class FakeDecoder : public StreamDecoder {
public:
    bool decodeMember(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize) override {
        seenInput.assign(input, input + inputSize);
        for (uint32_t i = 0; i < outputSize; ++i) output[i] = static_cast<uint8_t>('a' + i % 26);
        return succeed;
    }
    std::vector<uint8_t> seenInput;
    bool succeed = true;
};

// Takes a copy of `progressBytes` and `currentMemberName` at each call, so the history stays
// intact after the state moves on. While `cancelAfterFirst` is set, every call sets `cancelled` on
// `cancelTarget`, which must then point to the state the extractor uses.
class CountingProgress : public ExtractionProgress {
public:
    void memberExtracted(const InstallState& state) override {
        progress.push_back(state.progressBytes);
        names.push_back(state.currentMemberName);
        if (cancelAfterFirst) cancelTarget->cancelled = true;
    }
    std::vector<uint32_t> progress;
    std::vector<std::string> names;
    bool cancelAfterFirst = false;
    InstallState* cancelTarget = nullptr;
};

// The assertion counts the NUL: text of kPathSize - 1 bytes fits, and kPathSize bytes fail. On
// that failure the helper returns before copying, and the field keeps its old text.
void setText(char (&field)[kPathSize], const std::string& text) {
    ASSERT_LT(text.size(), kPathSize);
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// A host path in the package's spelling: backslash-separated.
std::string packagePath(const fs::path& p) {
    // `generic_string` uses forward slashes on every host, so "/tmp/r/inst/deep" becomes
    // "\tmp\r\inst\deep" and "C:/t/inst" becomes "C:\t\inst".
    std::string s = p.generic_string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A missing file reads as an empty string, because the stream fails and the iterators are equal at
// once.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out << content;
}

class PackageTest : public ::testing::Test {
protected:
    // The random number keeps repeated runs of one test apart. Making the root the current
    // directory lets relative names such as kTempFileName and "rel\inst\" land inside it. Zeroing
    // the state leaves every text field empty, so `targetFolder` is the only name set here.
    void SetUp() override {
        previous_ = fs::current_path();
        std::random_device rd;
        root_ = fs::temp_directory_path() /
                ("torvinst-package-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(rd()));
        fs::create_directories(root_);
        fs::current_path(root_);
        std::memset(&state_, 0, sizeof state_);
        target_ = root_ / "inst" / "deep";
        setText(state_.targetFolder, packagePath(target_));
    }
    // The old current directory is restored before the root is removed, so the removal is not
    // deleting the folder the process stands in. Errors from the removal are ignored.
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Writes `package` to the temporary file as the installer does and makes
    // it the file to extract from.
    void stage(const std::vector<uint8_t>& package) {
        // The whole package must reach the temporary file. Only then is `tempFileName` set,
        // because extraction opens the file named there.
        MemoryPackageSource source(package.data(), static_cast<uint32_t>(package.size()));
        ASSERT_EQ(extractor_.writePackageToTemp(source), package.size());
        setText(state_.tempFileName, kTempFileName);
    }

    RecordingFiles files_;
    FakeDecoder decoder_;
    InstallState state_;
    // Members are built in declaration order, so `state_`, `files_` and `decoder_` already exist
    // when the extractor binds to them.
    PackageExtractor extractor_{state_, files_, &decoder_};
    fs::path previous_;
    fs::path root_;
    fs::path target_;
};

TEST_F(PackageTest, ExtractsEveryMemberIntoNewFoldersWithFullProgress) {
    std::vector<uint8_t> package;
    appendStored(package, "readme.txt", "Read me\r\n");
    appendStored(package, "templates\\Transparent 3D\\main.bmp", std::string(70000, 'B'));
    RawRecord compressed;
    // Three packed bytes that declare 30 unpacked bytes. The decoder has to see exactly those
    // three, and the file has to hold the 30 letters that `FakeDecoder` produces.
    compressed.method = kMethodCompressed;
    compressed.nameBytes = std::string("template.txt") + '\0';
    compressed.data = {1, 2, 3};
    compressed.unpackedSize = 30;
    appendRecord(package, compressed);
    stage(package);

    CountingProgress progress;
    ASSERT_TRUE(extractor_.extractAll(&progress));

    EXPECT_EQ(readFile(target_ / "readme.txt"), "Read me\r\n");
    EXPECT_EQ(readFile(target_ / "templates" / "Transparent 3D" / "main.bmp"), std::string(70000, 'B'));
    EXPECT_EQ(readFile(target_ / "template.txt"), "abcdefghijklmnopqrstuvwxyzabcd");
    EXPECT_EQ(decoder_.seenInput, (std::vector<uint8_t>{1, 2, 3}));
    // Progress is counted in package bytes, headers included, not in unpacked bytes. After the
    // last member it equals the size of the whole package.
    EXPECT_EQ(state_.progressBytes, package.size());
    ASSERT_EQ(progress.progress.size(), 3u);
    EXPECT_EQ(progress.progress.back(), package.size());
    EXPECT_THAT(progress.names,
                ::testing::ElementsAre("readme.txt", "templates\\Transparent 3D\\main.bmp", "template.txt"));
    // The install folder got its backslash; the current directory is where it was.
    EXPECT_EQ(std::string(state_.targetFolder), packagePath(target_) + "\\");
    // The extractor may change directory while it makes folders, but it must end where it began.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root_));
}

// Uses the real `MemberStreamDecoder` on streams from `lh5::encodeStream`, instead of the
// letter-filling decoder of the fixture.
TEST_F(PackageTest, CompressedMembersGoThroughTheMemberDecoder) {
    // Two members, so that the second decodes after the first in one decoder.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 97) + "\r\n";
    std::string bytes(9000, '\0');
    // Squares shifted right by three and cut to a byte give data that does not repeat the way the
    // text does. For example i = 10 gives 100 >> 3 = 12, and i = 100 gives 10000 >> 3 = 1250,
    // which wraps to 226.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * i) >> 3);
    std::vector<uint8_t> package;
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"text.txt", text}, {"sub\\bytes.bin", bytes}}) {
        RawRecord r;
        r.method = kMethodCompressed;
        r.nameBytes = name + '\0';
        r.data = lh5::encodeStream(reinterpret_cast<const uint8_t*>(content.data()), content.size());
        r.unpackedSize = static_cast<uint32_t>(content.size());
        appendRecord(package, r);
    }
    stage(package);
    MemberStreamDecoder decoder;
    PackageExtractor extractor(state_, files_, &decoder);
    // On failure the message shows how far the progress got, which points to the member that
    // broke.
    ASSERT_TRUE(extractor.extractAll(nullptr)) << state_.progressBytes << " of " << package.size();
    EXPECT_EQ(readFile(target_ / "text.txt"), text);
    EXPECT_EQ(readFile(target_ / "sub" / "bytes.bin"), bytes);
}

TEST_F(PackageTest, RelativeInstallFolderIsTakenFromTheCurrentDirectory) {
    std::vector<uint8_t> package;
    appendStored(package, "a\\b\\c.txt", "one");
    appendStored(package, "a\\d.txt", "two");
    stage(package);
    // A relative install folder that already ends in a backslash resolves against the current
    // directory, which is `root_`.
    setText(state_.targetFolder, "rel\\inst\\");
    ASSERT_TRUE(extractor_.extractAll(nullptr));
    EXPECT_EQ(readFile(root_ / "rel" / "inst" / "a" / "b" / "c.txt"), "one");
    EXPECT_EQ(readFile(root_ / "rel" / "inst" / "a" / "d.txt"), "two");
    EXPECT_STREQ(state_.targetFolder, "rel\\inst\\");  // no second backslash
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root_));
}

TEST_F(PackageTest, TrailingBytesShorterThanAHeaderEndThePackage) {
    // With 0, 1 or 19 trailing bytes there is too little for a header, so the package ends
    // cleanly. Twenty bytes are read as a header, and its bad magic fails the run after the two
    // members are already written.
    for (size_t trailing : {0u, 1u, 19u, 20u}) {
        SCOPED_TRACE(trailing);
        fs::remove_all(target_);
        std::vector<uint8_t> package;
        appendStored(package, "first.txt", "1");
        appendStored(package, "second.txt", "22");
        package.insert(package.end(), trailing, 'x');
        stage(package);
        const bool ok = extractor_.extractAll(nullptr);
        // 20 bytes are a record header, and "xxxx" is not its magic.
        EXPECT_EQ(ok, trailing < 20);
        EXPECT_EQ(readFile(target_ / "first.txt"), "1");
        EXPECT_EQ(readFile(target_ / "second.txt"), "22");
    }
}

TEST_F(PackageTest, ReplacesAnExistingFileAndZeroFillsAShortStoredMember) {
    fs::create_directories(target_);
    // The old file is 100 bytes and the new member is 3, so the file must be recreated or cut
    // short, not overwritten in place.
    writeFile(target_ / "old.txt", std::string(100, 'o'));
    std::vector<uint8_t> package;
    appendStored(package, "old.txt", "new");
    RawRecord shortStored;
    shortStored.method = 7;  // any method but 1 is stored
    shortStored.nameBytes = std::string("padded.bin") + '\0';
    shortStored.data = {'x', 'y'};
    // Two stored bytes but five unpacked: the last three bytes of the file come out as zeros.
    shortStored.unpackedSize = 5;
    appendRecord(package, shortStored);
    stage(package);
    ASSERT_TRUE(extractor_.extractAll(nullptr));
    EXPECT_EQ(readFile(target_ / "old.txt"), "new");
    EXPECT_EQ(readFile(target_ / "padded.bin"), std::string("xy\0\0\0", 5));
}

TEST_F(PackageTest, DamagedRecordsFailTheMemberWithoutWritingIt) {
    // A record is built for each fault, and the fields that the builder would otherwise compute
    // are then spoiled by index below.
    const std::string longName = std::string(260, 'n');  // 261 bytes with the NUL
    struct Case {
        const char* what;
        RawRecord record;
    };
    auto rec = [](const std::string& nameBytes, uint32_t method, std::vector<uint8_t> data, uint32_t unpacked) {
        RawRecord r;
        r.nameBytes = nameBytes;
        r.method = method;
        r.data = std::move(data);
        r.unpackedSize = unpacked;
        return r;
    };
    // The records marked for damage are still sound when built. The assignments after the list
    // reach them by position, so the order of this list must not change.
    std::vector<Case> cases = {
        {"bad magic", rec(std::string("x.txt") + '\0', 0, {'a'}, 1)},
        {"headerSize 20: no name", rec("", 0, {'a'}, 1)},
        {"headerSize below 20", rec(std::string("x.txt") + '\0', 0, {'a'}, 1)},
        {"name over 260 bytes", rec(longName + '\0', 0, {'a'}, 1)},
        {"name without its NUL", rec("x.txt", 0, {'a'}, 1)},
        {"bytes after the NUL", rec(std::string("x.txt") + '\0' + "y" + '\0', 0, {'a'}, 1)},
        {"stored packed above unpacked", rec(std::string("x.txt") + '\0', 0, {'a', 'b', 'c'}, 2)},
        {"packedSize past the end", rec(std::string("x.txt") + '\0', 0, {'a'}, 1)},
        {"packedSize far past the end", rec(std::string("x.txt") + '\0', 1, {'a'}, 1)},
        {"headerSize far past the end", rec(std::string("x.txt") + '\0', 0, {'a'}, 1)},
    };
    // Index 0 gets a wrong magic, and index 2 a header size below 20. Index 7 claims 2 packed
    // bytes where only 1 follows. Indexes 8 and 9 put the packed size and the header size near
    // 2^32, so adding them to an offset would wrap a 32-bit value.
    cases[0].record.magic = "dbcg";
    cases[2].record.headerSize = 3;
    cases[7].record.packedSize = 2;
    cases[8].record.packedSize = 0xFFFFFFF0u;
    cases[9].record.headerSize = 0xFFFFFFF0u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target_);
        std::vector<uint8_t> package;
        appendRecord(package, c.record);
        stage(package);
        // A damaged record gives 0, not an offset. Nothing is created under the target, and the
        // current directory is back at `root_`.
        EXPECT_EQ(extractor_.extractMember(0), 0);
        EXPECT_FALSE(fs::exists(target_ / "x.txt"));
        EXPECT_TRUE(fs::equivalent(fs::current_path(), root_));
    }
}

TEST_F(PackageTest, AnEmptyMemberMakesItsFoldersThenFails) {
    // Stored and compressed alike: the member is decoded (to nothing), the
    // install folder gets its backslash, the folders of the name are made and
    // the name is shown; the file itself is refused.
    for (uint32_t method : {0u, kMethodCompressed}) {
        // Each round resets the install folder, which the previous round gave a trailing
        // backslash. It also clears the member name, so the name checked below comes from this
        // round.
        SCOPED_TRACE(method);
        fs::remove_all(target_);
        setText(state_.targetFolder, packagePath(target_));
        std::memset(state_.currentMemberName, 0, sizeof state_.currentMemberName);
        RawRecord empty;
        empty.method = method;
        empty.nameBytes = std::string("sub\\empty.txt") + '\0';
        std::vector<uint8_t> package;
        appendRecord(package, empty);
        stage(package);
        EXPECT_EQ(extractor_.extractMember(0), 0);
        EXPECT_TRUE(fs::is_directory(target_ / "sub"));
        EXPECT_FALSE(fs::exists(target_ / "sub" / "empty.txt"));
        EXPECT_STREQ(state_.currentMemberName, "sub\\empty.txt");
        EXPECT_EQ(std::string(state_.targetFolder), packagePath(target_) + "\\");
        EXPECT_TRUE(fs::equivalent(fs::current_path(), root_));
    }
}

TEST_F(PackageTest, InstallFolderPlusNameMustFit260Bytes) {
    // Folder (with its backslash) plus name and NUL: exactly 260 fits and is
    // written, 261 does not.
    const std::string folder = packagePath(root_) + "\\";
    // The test needs a root path short enough to leave room for a name of 20 bytes or more.
    ASSERT_LT(folder.size() + 20, 260u);
    for (size_t total : {260u, 261u}) {
        SCOPED_TRACE(total);
        // The name fills what is left. With a folder of 40 bytes, total 260 gives 219 'f's, and 40
        // + 219 + 1 = 260.
        const std::string name(total - folder.size() - 1, 'f');
        std::vector<uint8_t> package;
        appendStored(package, name, "z");
        stage(package);
        setText(state_.targetFolder, folder);
        const int64_t r = extractor_.extractMember(0);
        if (total == 260) {
            // On success the result is the offset just past the record, which here is the end of
            // the package.
            EXPECT_EQ(r, static_cast<int64_t>(package.size()));
            EXPECT_EQ(readFile(root_ / name), "z");
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_FALSE(fs::exists(root_ / name));
        }
    }
}

TEST_F(PackageTest, NamesThatLeaveTheInstallFolderFailAndWriteNothingOutside) {
    fs::create_directories(target_);
    // These are absolute paths, drive-relative paths, parent steps, steps with trailing dots or
    // spaces, forward slashes and network paths.
    const char* const names[] = {
        "\\escape.txt", "C:escape.txt", "C:\\escape.txt", "..\\escape.txt", "sub\\..\\..\\escape.txt",
        "../escape.txt", "/escape.txt", "sub\\.. \\escape.txt", "sub\\...\\escape.txt", "\\\\host\\share\\escape.txt",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> package;
        appendStored(package, name, "bad");
        appendStored(package, "after.txt", "never");
        stage(package);
        // The first member fails the whole run, and "after.txt" shows that extraction stops there
        // instead of skipping the bad member.
        EXPECT_FALSE(extractor_.extractAll(nullptr));
        EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
        EXPECT_FALSE(fs::exists(root_ / "inst" / "escape.txt"));
        EXPECT_FALSE(fs::exists(target_ / "after.txt"));
    }
}

// "com10", "CON_.txt" and "console.txt" pass, so only device names themselves are refused, with or
// without an extension and in any case. Empty names, colons, tabs, forward slashes, empty, "." or
// ".." parts, trailing backslashes and a trailing space before the extension are refused as well.
TEST(MemberNameTest, AcceptsOrdinaryNamesAndRefusesUnsafeOnes) {
    for (const char* ok : {"readme.txt", "templates\\Default\\button.bmp", "templates\\Transparent 3D\\main.bmp",
                           "a..b.txt", "...txt", "console.txt", "com10.txt", ".hidden", "CON_.txt"}) {
        EXPECT_TRUE(isSafeMemberName(ok)) << ok;
    }
    for (const char* bad : {"", "\\x", "C:x", "x:stream", "..", ".", "a\\..", "a\\.\\b", "a\\\\b", "a\\", "a/b",
                            "NUL", "con.txt", "CON .txt", "sub\\Aux", "LPT1.log", "com9", "tab\tname", "com0", "LPT0.txt",
                            "com\xB9", "lpt\xB2.txt", "COM\xB3"}) {
        EXPECT_FALSE(isSafeMemberName(bad)) << bad;
    }
}

TEST_F(PackageTest, StopsOnCancelBeforeTheNextMember) {
    std::vector<uint8_t> package;
    appendStored(package, "first.txt", "1");
    appendStored(package, "second.txt", "2");
    stage(package);
    CountingProgress progress;
    // The callback runs after the first member and sets `cancelled`. `extractAll` has to check the
    // flag before it starts the second member.
    progress.cancelAfterFirst = true;
    progress.cancelTarget = &state_;
    EXPECT_FALSE(extractor_.extractAll(&progress));
    EXPECT_TRUE(fs::exists(target_ / "first.txt"));
    EXPECT_FALSE(fs::exists(target_ / "second.txt"));
}

TEST_F(PackageTest, MemberFailuresThatAreNotTheRecordsFault) {
    std::vector<uint8_t> package;
    RawRecord compressed;
    compressed.method = kMethodCompressed;
    compressed.nameBytes = std::string("c.bin") + '\0';
    compressed.data = {9};
    compressed.unpackedSize = 4;
    appendRecord(package, compressed);
    stage(package);

    // One staged record serves several failures in turn. Each case restores what it changed, so
    // the next case fails only for its own reason.
    decoder_.succeed = false;  // a damaged stream
    EXPECT_EQ(extractor_.extractMember(0), 0);
    EXPECT_FALSE(fs::exists(target_ / "c.bin"));
    // The install folder gets its backslash only once the member has decoded.
    EXPECT_EQ(std::string(state_.targetFolder), packagePath(target_));
    decoder_.succeed = true;

    // Without any decoder, a compressed member cannot be unpacked.
    PackageExtractor noDecoder(state_, files_, nullptr);
    EXPECT_EQ(noDecoder.extractMember(0), 0);

    // The member unpacks to 4 bytes, and a limit of 3 makes the block request fail.
    files_.blockLimit = 3;  // the unpacked block cannot be obtained
    EXPECT_EQ(extractor_.extractMember(0), 0);
    files_.blockLimit = UINT32_MAX;

    // A folder on the way that is a file cannot be made: the file creation fails.
    fs::create_directories(target_);
    std::vector<uint8_t> blocked;
    appendStored(blocked, "plain\\x.txt", "x");
    // "plain" is a file where a folder is needed, so making "plain\x.txt" fails.
    writeFile(target_ / "plain", "file");
    stage(blocked);
    EXPECT_EQ(extractor_.extractMember(0), 0);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root_));

    // Without the temporary file's name, the install folder, or the file itself.
    EXPECT_EQ(extractor_.extractMember(0), 0);
    // This follows the second attempt on the blocked package, which fails for the same reason. Now
    // an empty temporary name fails before any file is opened.
    state_.tempFileName[0] = '\0';
    EXPECT_EQ(extractor_.extractMember(0), 0);
    setText(state_.tempFileName, "missing.aji");
    EXPECT_EQ(extractor_.extractMember(0), 0);
    setText(state_.tempFileName, kTempFileName);
    // With the temporary file restored, an empty install folder still fails the member.
    state_.targetFolder[0] = '\0';
    EXPECT_EQ(extractor_.extractMember(0), 0);
}

TEST_F(PackageTest, ExtractMemberReportsTheEndAndTheNextOffset) {
    std::vector<uint8_t> package;
    appendStored(package, "one.txt", "1");
    const int64_t firstEnd = static_cast<int64_t>(package.size());
    appendStored(package, "two.txt", "22");
    stage(package);
    // Each call returns the offset where the next record starts, so records can be walked by
    // passing that value back in.
    EXPECT_EQ(extractor_.extractMember(0), firstEnd);
    EXPECT_EQ(extractor_.extractMember(static_cast<uint32_t>(firstEnd)), static_cast<int64_t>(package.size()));
    EXPECT_EQ(extractor_.extractMember(static_cast<uint32_t>(package.size())), -1);
    // At the end, or with only 19 bytes left (one short of a header), the result is -1, meaning
    // there are no more records, not that a record failed.
    EXPECT_EQ(extractor_.extractMember(static_cast<uint32_t>(package.size()) - 19), -1);
}

TEST_F(PackageTest, WritePackageToTempNeedsAPackage) {
    const uint8_t bytes[] = {'d', 'b', 'c', 'f'};
    MemoryPackageSource missing(nullptr, 0);
    // A null source and a source of zero bytes both give 0 and leave no temporary file behind.
    EXPECT_EQ(extractor_.writePackageToTemp(missing), 0u);
    MemoryPackageSource empty(bytes, 0);
    EXPECT_EQ(extractor_.writePackageToTemp(empty), 0u);
    EXPECT_FALSE(fs::exists(root_ / kTempFileName));
    MemoryPackageSource four(bytes, 4);
    EXPECT_EQ(extractor_.writePackageToTemp(four), 4u);
    EXPECT_EQ(readFile(root_ / kTempFileName), "dbcf");
}

TEST_F(PackageTest, FilesMoveInTransfersOfAtMost32767BytesUnderALock) {
    // Two full transfers plus 5 bytes. The expected log is a lock over the whole size, writes of
    // kTransferMax, kTransferMax and 5 bytes, then an unlock.
    const uint32_t size = 2 * kTransferMax + 5;
    std::vector<uint8_t> block(size);
    for (uint32_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(writeWhole(files_, "big.bin", block.data(), size));
    ASSERT_EQ(files_.events.size(), 5u);
    EXPECT_EQ(files_.events[0].kind, 'L');
    EXPECT_EQ(files_.events[0].a, 0u);
    EXPECT_EQ(files_.events[0].b, size);
    EXPECT_EQ(files_.events[1].a, kTransferMax);
    EXPECT_EQ(files_.events[2].a, kTransferMax);
    EXPECT_EQ(files_.events[3].kind, 'w');
    EXPECT_EQ(files_.events[3].a, 5u);
    EXPECT_EQ(files_.events[4].kind, 'U');
    EXPECT_EQ(readFile(root_ / "big.bin"), std::string(block.begin(), block.end()));

    files_.events.clear();
    std::vector<uint8_t> back(size);
    // Reads are logged by their requested counts. The first and third reads must be a full
    // transfer and the last 5 bytes.
    const FileHandle f = files_.openForReading("big.bin");
    ASSERT_TRUE(f.valid());
    EXPECT_TRUE(readExact(files_, f, back.data(), size));
    EXPECT_FALSE(readExact(files_, f, back.data(), 1));  // at the end: a short read
    // A read of zero bytes succeeds even at the end of the file.
    EXPECT_TRUE(readExact(files_, f, back.data(), 0));
    files_.close(f);
    EXPECT_EQ(back, block);
    ASSERT_GE(files_.events.size(), 3u);
    EXPECT_EQ(files_.events[0].a, kTransferMax);
    EXPECT_EQ(files_.events[2].a, 5u);
}

TEST_F(PackageTest, WriteWholeRefusesNothingToWriteAndReportsAShortWrite) {
    const uint8_t byte = 1;
    // An empty name, a null buffer and a zero count are all refused before any file is created.
    EXPECT_FALSE(writeWhole(files_, "", &byte, 1));
    EXPECT_FALSE(writeWhole(files_, "x.bin", nullptr, 1));
    EXPECT_FALSE(writeWhole(files_, "x.bin", &byte, 0));
    EXPECT_FALSE(fs::exists(root_ / "x.bin"));
    files_.shortWrites = true;
    const std::string data(100, 'd');
    // With writes shortened by one byte, `writeWhole` must fail, and it still releases its lock.
    EXPECT_FALSE(writeWhole(files_, "x.bin", data.data(), 100));
    EXPECT_EQ(files_.events.back().kind, 'U');  // the lock is given back
}

#ifndef _WIN32
// Links that already exist are never written through, and nothing outside
// the install folder changes. (Windows runs the same cases on links the host
// makes: test/torvinst/package/win32_links_test.cpp.)
class PackageLinkTest : public PackageTest {
protected:
    // `outside` sits beside "inst", so links from the install folder can reach it, and
    // "victim.txt" gives a file whose content must not change.
    void SetUp() override {
        PackageTest::SetUp();
        outside_ = root_ / "outside";
        fs::create_directories(outside_);
        fs::create_directories(target_);
        writeFile(outside_ / "victim.txt", "keep");
    }
    // Every file under `outside`, with its content.
    std::vector<std::string> outsideListing() const {
        // Files appear as "name=content" and folders as "name/". Sorting makes two listings
        // comparable whatever order the iterator visits them in.
        std::vector<std::string> listing;
        for (const auto& entry : fs::recursive_directory_iterator(outside_)) {
            listing.push_back(fs::relative(entry.path(), outside_).string() +
                              (entry.is_regular_file() ? "=" + readFile(entry.path()) : "/"));
        }
        std::sort(listing.begin(), listing.end());
        return listing;
    }
    fs::path outside_;
};

TEST_F(PackageLinkTest, AFolderLinkInTheInstallFolderFailsTheMember) {
    struct Case {
        const char* what;
        const char* member;
        std::function<void(const fs::path& target)> makeLink;
    };
    // Link targets are relative to the link's own folder. From inst/deep/link, "../../outside"
    // reaches root/outside, and from inst/deep/a/link it takes three steps.
    const Case cases[] = {
        {"folder link", "link\\pwn.txt",
         [](const fs::path& t) { fs::create_directory_symlink("../../outside", t / "link"); }},
        {"folder link deeper down", "a\\link\\b\\pwn.txt",
         [](const fs::path& t) {
             fs::create_directories(t / "a");
             fs::create_directory_symlink("../../../outside", t / "a" / "link");
         }},
        {"folder link at the member's own name", "link",
         [](const fs::path& t) { fs::create_directory_symlink("../../outside", t / "link"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target_);
        fs::create_directories(target_);
        c.makeLink(target_);
        const std::vector<std::string> before = outsideListing();
        std::vector<uint8_t> package;
        appendStored(package, "first.txt", "1");
        appendStored(package, c.member, "pwned");
        appendStored(package, "after.txt", "never");
        stage(package);
        EXPECT_FALSE(extractor_.extractAll(nullptr));
        EXPECT_EQ(outsideListing(), before);
        EXPECT_EQ(readFile(target_ / "first.txt"), "1");
        // The link stays in place; it is neither followed nor removed.
        EXPECT_TRUE(fs::is_symlink(target_ / "link") || fs::is_symlink(target_ / "a" / "link"));
        EXPECT_FALSE(fs::exists(target_ / "after.txt"));
        EXPECT_TRUE(fs::equivalent(fs::current_path(), root_));
    }
}

// A file of the member's name that is a link to a file, or that has a second
// name, is replaced: the name is removed and a new file made in its place.
// The file behind the link or the other name keeps its bytes.
TEST_F(PackageLinkTest, AFileLinkOrASecondNameAtAMembersNameIsReplacedByANewFile) {
    struct Case {
        const char* what;
        const char* member;
        std::function<void(const fs::path& target, const fs::path& outside)> makeLink;
    };
    // These are symbolic links to an existing file and to a missing one, plus hard links, each of
    // which could carry a write to `outside`.
    const Case cases[] = {
        {"link to a file outside", "victim.txt",
         [](const fs::path& t, const fs::path& o) { fs::create_symlink(o / "victim.txt", t / "victim.txt"); }},
        {"dangling link", "pwn.txt",
         [](const fs::path& t, const fs::path& o) { fs::create_symlink(o / "pwn.txt", t / "pwn.txt"); }},
        {"second name of an outside file", "hard.txt",
         [](const fs::path& t, const fs::path& o) { fs::create_hard_link(o / "victim.txt", t / "hard.txt"); }},
        {"second name in a sub-folder", "sub\\hard.txt",
         [](const fs::path& t, const fs::path& o) {
             fs::create_directories(t / "sub");
             fs::create_hard_link(o / "victim.txt", t / "sub" / "hard.txt");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target_);
        fs::create_directories(target_);
        c.makeLink(target_, outside_);
        const std::vector<std::string> before = outsideListing();
        std::vector<uint8_t> package;
        appendStored(package, c.member, "the member's new bytes");
        appendStored(package, "after.txt", "after");
        stage(package);
        EXPECT_TRUE(extractor_.extractAll(nullptr));
        EXPECT_EQ(outsideListing(), before);
        std::string hostName = c.member;
        // Package names use backslashes, and the host path needs forward slashes.
        std::replace(hostName.begin(), hostName.end(), '\\', '/');
        const fs::path written = target_ / hostName;
        // `symlink_status` does not follow links, so a regular file here means the link itself was
        // replaced. A link count of 1 shows the new file shares its data with no other name.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
        EXPECT_EQ(fs::hard_link_count(written), 1u);
        EXPECT_EQ(readFile(written), "the member's new bytes");
        EXPECT_EQ(readFile(target_ / "after.txt"), "after");
    }
}

// The temporary file is made new each time: a link, a second name or a file
// at its name is removed first, and never written through.
TEST_F(PackageLinkTest, TheTemporaryFileIsMadeNewAndNeverWrittenThroughALink) {
    // A one-member package is enough, since only the temporary file is checked.
    std::vector<uint8_t> package;
    appendStored(package, "first.txt", "1");
    const std::string packageBytes(package.begin(), package.end());
    MemoryPackageSource source(package.data(), static_cast<uint32_t>(package.size()));
    const fs::path temp = root_ / kTempFileName;
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"link to a file outside", [&] { fs::create_symlink("outside/victim.txt", temp); }},
        {"dangling link", [&] { fs::create_symlink("outside/new.aji", temp); }},
        {"second name of an outside file", [&] { fs::create_hard_link(outside_ / "victim.txt", temp); }},
        {"a longer file left behind", [&] { writeFile(temp, std::string(5000, 'o')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::vector<std::string> before = outsideListing();
        EXPECT_EQ(extractor_.writePackageToTemp(source), package.size());
        EXPECT_EQ(outsideListing(), before);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp)));
        EXPECT_EQ(fs::hard_link_count(temp), 1u);
        EXPECT_EQ(readFile(temp), packageBytes);
        // Each case starts with nothing at the temporary name.
        fs::remove(temp);
    }
    // A folder of that name stays, and the package is not written.
    fs::create_directory(temp);
    // A folder at that name is neither removed nor replaced, and `writePackageToTemp` reports 0.
    EXPECT_EQ(extractor_.writePackageToTemp(source), 0u);
    EXPECT_TRUE(fs::is_directory(temp));
}

TEST_F(PackageLinkTest, AnInstallFolderThatIsItselfALinkIsTheUsersChoice) {
    // Only what lies inside the install folder is checked: the folder the
    // user named may be reached through links.
    fs::create_directories(root_ / "real");
    // "named" links to "real", and the member has to be written through that link into "real".
    fs::create_directory_symlink("real", root_ / "named");
    setText(state_.targetFolder, packagePath(root_ / "named"));
    std::vector<uint8_t> package;
    appendStored(package, "sub\\file.txt", "ok");
    stage(package);
    EXPECT_TRUE(extractor_.extractAll(nullptr));
    EXPECT_EQ(readFile(root_ / "real" / "sub" / "file.txt"), "ok");
}
#endif

}  // namespace
