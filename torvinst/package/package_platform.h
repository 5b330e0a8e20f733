// The platform operations that package extraction needs, behind one small
// interface: a Win32 implementation for the installer, a POSIX one for the
// host tools and the tests. Paths handed in are the package's own form,
// backslash-separated; the POSIX side maps the backslashes to '/'.
#pragma once
#include <cstdint>

namespace torvinst {

// An open file; `value` is -1 when the file could not be opened.
struct FileHandle {
    intptr_t value = -1;
    bool valid() const { return value != -1; }
};

class PackageFiles {
public:
    virtual ~PackageFiles() = default;

    // Opens an existing file for reading without sharing it.
    virtual FileHandle openForReading(const char* name) = 0;
    // Creates a file for writing, without sharing and with normal
    // attributes, replacing any existing file of that name. Never writes
    // through the old name: a plain file with that name alone is emptied; a
    // file with further names (hard links) or a link that does not lead to a
    // folder loses this name, and a new file is made in its place, so that
    // the file behind the other name keeps its bytes. A folder, or a link or
    // junction to one, is refused, as is anything else that is not a file.
    virtual FileHandle createForWriting(const char* name) = 0;
    // Creates a new file for writing, without sharing and with normal
    // attributes; fails when anything of that name exists, a link included.
    virtual FileHandle createNew(const char* name) = 0;
    virtual void close(FileHandle file) = 0;
    virtual bool fileSize(FileHandle file, uint64_t& size) = 0;
    virtual bool seek(FileHandle file, uint32_t offset) = 0;
    // One transfer of at most 32,767 bytes; `done` receives the bytes moved.
    virtual bool read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) = 0;
    virtual bool write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) = 0;
    // Byte-range lock held while a file is written.
    virtual bool lockRange(FileHandle file, uint32_t offset, uint32_t size) = 0;
    virtual bool unlockRange(FileHandle file, uint32_t offset, uint32_t size) = 0;
    virtual bool deleteFile(const char* name) = 0;

    // The process's current directory, as the platform spells it.
    virtual bool currentDirectory(char* buffer, uint32_t size) = 0;
    virtual bool setCurrentDirectory(const char* path) = 0;
    // Gives the absolute path in `path` (a buffer of `size` bytes) the one
    // form the system resolves it to: on Windows GetFullPathNameA's ('/'
    // becomes '\', "." and ".." parts and doubled separators go), so that
    // every later comparison of the folder sees the same text. The host's
    // paths stay as they are. False (and `path` unchanged) when the result
    // does not fit.
    virtual bool normalizePath(char* path, uint32_t size) = 0;
    virtual bool createDirectory(const char* path) = 0;
    // Makes a new folder of its own, that only this user may use, with an
    // unpredictable name, in the user's temporary folder (%TEMP%, $TMPDIR);
    // its path, NUL-terminated, in `path` (`size` bytes). False when none
    // could be made.
    virtual bool makePrivateFolder(char* path, uint32_t size) = 0;
    // Removes the folder `path` when it is empty and no link.
    virtual bool removeFolder(const char* path) = 0;
    // True when `path` (a trailing separator is ignored) is itself a symbolic
    // link, junction or other entry that leads somewhere else.
    virtual bool isLink(const char* path) = 0;
    // True when something that is not a folder (a file, a device) has the
    // name `path`; a link to a folder counts as a folder.
    virtual bool isFile(const char* path) = 0;

    // The system's text for the last failure of a call above on this thread,
    // NUL-terminated in `text` (`size` bytes).
    virtual void lastErrorText(char* text, uint32_t size) = 0;
    // The last failure of a call above on this thread came from another
    // program holding the file: running it, or having it open without
    // sharing (a sharing or lock violation). Never on the host.
    virtual bool lastFailureInUse() = 0;
    // Asks the system to move the file `from` onto `to`, replacing it, when
    // it next starts; false when that cannot be arranged (it needs an
    // administrator's rights). Never on the host.
    virtual bool replaceAtRestart(const char* from, const char* to) = 0;

    // A zero-initialised memory block, or nullptr when none is available.
    virtual void* obtainBlock(uint32_t size) = 0;
    virtual void releaseBlock(void* block) = 0;
};

// Hands every call on to another file layer: the base of the layers that
// stand in front of the platform's and change a call or two.
class ForwardingFiles : public PackageFiles {
public:
    explicit ForwardingFiles(PackageFiles& files) : files_(files) {}

    FileHandle openForReading(const char* name) override { return files_.openForReading(name); }
    FileHandle createForWriting(const char* name) override { return files_.createForWriting(name); }
    FileHandle createNew(const char* name) override { return files_.createNew(name); }
    void close(FileHandle file) override { files_.close(file); }
    bool fileSize(FileHandle file, uint64_t& size) override { return files_.fileSize(file, size); }
    bool seek(FileHandle file, uint32_t offset) override { return files_.seek(file, offset); }
    bool read(FileHandle file, void* buffer, uint32_t count, uint32_t& done) override {
        return files_.read(file, buffer, count, done);
    }
    bool write(FileHandle file, const void* buffer, uint32_t count, uint32_t& done) override {
        return files_.write(file, buffer, count, done);
    }
    bool lockRange(FileHandle file, uint32_t offset, uint32_t size) override {
        return files_.lockRange(file, offset, size);
    }
    bool unlockRange(FileHandle file, uint32_t offset, uint32_t size) override {
        return files_.unlockRange(file, offset, size);
    }
    bool deleteFile(const char* name) override { return files_.deleteFile(name); }
    bool currentDirectory(char* buffer, uint32_t size) override { return files_.currentDirectory(buffer, size); }
    bool setCurrentDirectory(const char* path) override { return files_.setCurrentDirectory(path); }
    bool normalizePath(char* path, uint32_t size) override { return files_.normalizePath(path, size); }
    bool createDirectory(const char* path) override { return files_.createDirectory(path); }
    bool makePrivateFolder(char* path, uint32_t size) override { return files_.makePrivateFolder(path, size); }
    bool removeFolder(const char* path) override { return files_.removeFolder(path); }
    bool isLink(const char* path) override { return files_.isLink(path); }
    bool isFile(const char* path) override { return files_.isFile(path); }
    void lastErrorText(char* text, uint32_t size) override { files_.lastErrorText(text, size); }
    bool lastFailureInUse() override { return files_.lastFailureInUse(); }
    bool replaceAtRestart(const char* from, const char* to) override { return files_.replaceAtRestart(from, to); }
    void* obtainBlock(uint32_t size) override { return files_.obtainBlock(size); }
    void releaseBlock(void* block) override { files_.releaseBlock(block); }

protected:
    PackageFiles& files_;
};

// Where the package comes from: the installer's "MYFILE" resource 106, or
// bytes that a tool or a test hands in.
class PackageSource {
public:
    virtual ~PackageSource() = default;
    // Finds and loads the package; false when it is missing.
    virtual bool load(const uint8_t*& bytes, uint32_t& size) = 0;
    // Gives the loaded package back.
    virtual void release() = 0;
};

// A package held in memory by the caller.
class MemoryPackageSource : public PackageSource {
public:
    MemoryPackageSource(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}
    bool load(const uint8_t*& bytes, uint32_t& size) override {
        if (bytes_ == nullptr) return false;
        bytes = bytes_;
        size = size_;
        return true;
    }
    void release() override {}

private:
    const uint8_t* bytes_;
    uint32_t size_;
};

// Decodes one compressed member (method 1) in memory.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual bool decodeMember(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize) = 0;
};

}  // namespace torvinst
