#include "package.h"

#include <cstring>

namespace torvinst {

bool readExact(PackageFiles& files, FileHandle file, void* buffer, uint32_t count) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const uint32_t chunk = count < kTransferMax ? count : kTransferMax;
        uint32_t got = 0;
        if (!files.read(file, p, chunk, got) || got != chunk) return false;
        p += chunk;
        count -= chunk;
    }
    return true;
}

namespace {

// Writes `size` bytes of `block` to the file just made (its position is 0)
// under a lock of the range, and closes it.
bool writeAndClose(PackageFiles& files, FileHandle file, const void* block, uint32_t size) {
    if (!file.valid()) return false;
    // The new file's position is 0: the range written is [0, size).
    const bool locked = files.lockRange(file, 0, size);
    bool ok = true;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    uint32_t remaining = size;
    while (remaining > 0) {
        const uint32_t chunk = remaining < kTransferMax ? remaining : kTransferMax;
        uint32_t written = 0;
        if (!files.write(file, p, chunk, written) || written != chunk) {
            ok = false;
            break;
        }
        p += chunk;
        remaining -= chunk;
    }
    if (locked) files.unlockRange(file, 0, size);
    files.close(file);
    return ok;
}

}  // namespace

bool writeWhole(PackageFiles& files, const char* fileName, const void* block, uint32_t size) {
    if (fileName == nullptr || fileName[0] == '\0' || block == nullptr || size == 0) return false;
    return writeAndClose(files, files.createForWriting(fileName), block, size);
}

uint32_t PackageExtractor::writePackageToTemp(PackageSource& source, const char* fileName) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!source.load(bytes, size)) return 0;
    void* block = size > 0 ? files_.obtainBlock(size) : nullptr;
    if (block != nullptr) std::memcpy(block, bytes, size);
    source.release();
    if (block == nullptr) return 0;
    // The temporary file is made new each time: whatever has its name, a
    // link included, is removed first (a link, not what it leads to), and
    // the creation is exclusive, so nothing is written through an old name.
    files_.deleteFile(fileName);
    const bool written = writeAndClose(files_, files_.createNew(fileName), block, size);
    files_.releaseBlock(block);
    return written ? size : 0;
}

bool PackageExtractor::extractAll(ExtractionProgress* progress) {
    uint32_t offset = 0;
    while (!state_.cancelled) {
        const int64_t next = extractMember(offset);
        if (next == -1) return true;
        if (next <= 0) return false;
        offset = static_cast<uint32_t>(next);
        state_.progressBytes = offset;
        if (progress != nullptr) progress->memberExtracted(state_);
    }
    return false;
}

bool PackageExtractor::makeFolders(const char* fullPath, size_t insideFrom) {
    // Each folder on the way is probed by making it the current directory and
    // created when that fails. Every probe goes back to the starting
    // directory, so that a relative install folder is taken from there. The
    // folders of the member's own name (those ending at or after `insideFrom`)
    // must not be links: a link there would take the member out of the
    // install folder.
    char saved[1024];
    if (!files_.currentDirectory(saved, sizeof saved)) return false;
    char level[kPathSize];
    for (size_t i = 0; fullPath[i] != '\0'; ++i) {
        if (fullPath[i] != '\\') continue;
        std::memcpy(level, fullPath, i + 1);
        level[i + 1] = '\0';
        if (i >= insideFrom && files_.isLink(level)) {
            files_.setCurrentDirectory(saved);
            return false;
        }
        if (files_.setCurrentDirectory(level)) {
            if (!files_.setCurrentDirectory(saved)) return false;
        } else {
            // A folder that cannot be made shows up as the file creation failing.
            files_.createDirectory(level);
        }
    }
    return files_.setCurrentDirectory(saved);
}

namespace {

// A block of the file layer's memory, given back when it goes out of scope.
// Zero-sized requests get one byte: a member may have no data.
class Block {
public:
    Block(PackageFiles& files, uint32_t size) : files_(files), data_(files.obtainBlock(size > 0 ? size : 1)) {}
    ~Block() {
        if (data_ != nullptr) files_.releaseBlock(data_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint8_t* data() const { return static_cast<uint8_t*>(data_); }

private:
    PackageFiles& files_;
    void* data_;
};

// A file of the file layer, closed when it goes out of scope.
class OpenFile {
public:
    OpenFile(PackageFiles& files, FileHandle file) : files_(files), file_(file) {}
    ~OpenFile() { files_.close(file_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FileHandle handle() const { return file_; }

private:
    PackageFiles& files_;
    FileHandle file_;
};

}  // namespace

size_t PackageExtractor::folderPrefixLength() const {
    const size_t length = std::strlen(state_.targetFolder);
    return state_.targetFolder[length - 1] == '\\' ? length : length + 1;
}

bool PackageExtractor::readRecord(FileHandle package, uint32_t offset, uint64_t packageSize, MemberRecord& record) {
    uint8_t fixed[kMemberFixedSize];
    if (!files_.seek(package, offset) || !readExact(files_, package, fixed, sizeof fixed)) return false;
    MemberHeader& header = record.header;
    if (!parseMemberHeader(fixed, header)) return false;

    // The name must fit its buffer, end in its only NUL and stay inside the
    // install folder.
    if (header.headerSize <= kMemberFixedSize) return false;
    record.nameSize = header.headerSize - kMemberFixedSize;
    if (record.nameSize > kMemberNameMax) return false;
    if (!readExact(files_, package, record.name, record.nameSize)) return false;
    if (!isWellFormedName(record.name, record.nameSize) || !isSafeMemberName(record.name)) return false;

    // Data that run past the end of the package cannot be read whole; a
    // stored member cannot hold more data than its file.
    record.next = static_cast<uint64_t>(offset) + header.headerSize + header.packedSize;
    if (record.next > packageSize || record.next > UINT32_MAX) return false;
    if (header.method != kMethodCompressed && header.packedSize > header.unpackedSize) return false;

    // Install folder (with its backslash) plus name must fit a path.
    return folderPrefixLength() + record.nameSize <= kPathSize;
}

bool PackageExtractor::unpackMember(FileHandle package, const MemberRecord& record, uint8_t* unpacked) {
    const MemberHeader& header = record.header;
    // A compressed member may have no data at all: its stream reads as zero bits.
    Block packed(files_, header.packedSize);
    if (packed.data() == nullptr || !readExact(files_, package, packed.data(), header.packedSize)) return false;
    if (header.method != kMethodCompressed) {
        // The unpacked block is zero-filled: a short stored member ends in zero bytes.
        std::memcpy(unpacked, packed.data(), header.packedSize);
        return true;
    }
    return decoder_ != nullptr && decoder_->decodeMember(packed.data(), header.packedSize, unpacked, header.unpackedSize);
}

bool PackageExtractor::writeMember(const MemberRecord& record, const uint8_t* unpacked) {
    // The install folder gets its backslash once, when the first member is
    // ready; the member's path is made under it.
    const size_t folderLength = folderPrefixLength();
    state_.targetFolder[folderLength - 1] = '\\';
    state_.targetFolder[folderLength] = '\0';
    char fullPath[kPathSize];
    std::memcpy(fullPath, state_.targetFolder, folderLength);
    std::memcpy(fullPath + folderLength, record.name, record.nameSize);
    if (!makeFolders(fullPath, folderLength)) return false;
    std::memcpy(state_.currentMemberName, record.name, record.nameSize);
    // An empty member comes this far: writeWhole refuses a size of 0.
    return writeWhole(files_, fullPath, unpacked, record.header.unpackedSize);
}

int64_t PackageExtractor::extractMember(uint32_t offset) {
    if (state_.tempFileName[0] == '\0' || state_.targetFolder[0] == '\0') return 0;
    OpenFile package(files_, files_.openForReading(state_.tempFileName));
    if (!package.handle().valid()) return 0;
    uint64_t packageSize = 0;
    if (!files_.fileSize(package.handle(), packageSize)) return 0;
    if (packageSize < static_cast<uint64_t>(offset) + kMemberFixedSize) return -1;

    MemberRecord record;
    if (!readRecord(package.handle(), offset, packageSize, record)) return 0;
    Block unpacked(files_, record.header.unpackedSize);
    if (unpacked.data() == nullptr || !unpackMember(package.handle(), record, unpacked.data())) return 0;
    if (!writeMember(record, unpacked.data())) return 0;
    return static_cast<int64_t>(record.next);
}

}  // namespace torvinst
