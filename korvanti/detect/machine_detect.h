// "--detect": this computer's description filled from what the system tells
// about it. The decisions (which texts, how they read, cut to 63 characters,
// only texts still empty) are made here; the system is reached through
// SystemFacts, which each platform implements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "description_store.h"

namespace korvanti {

// One cache of a processor core.
struct CacheInfo {
    int level;      // 1, 2, 3, ...
    char kind;      // 'd' data, 'i' instruction, 'u' unified
    uint64_t bytes;
};

// What the system tells; an empty text, an empty list or 0 where it does not.
class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    // The processor's brand string.
    virtual std::string CpuName() = 0;
    virtual std::vector<CacheInfo> Caches() = 0;
    // The memory the operating system manages, in bytes.
    virtual uint64_t RamBytes() = 0;
    // The operating system's name and version.
    virtual std::string OsName() = 0;
    // The model of the device that holds drive `letter`, or `folder` when the
    // drive stands for a folder (nullptr: the drive itself, or the current
    // folder where drives are not letters).
    virtual std::string DriveModel(char letter, const char* folder) = 0;
};

// The folder that stands for a drive letter, nullptr for none.
using DriveFolderLookup = const char* (*)(char letter);

// Fills the texts of `machine` that are empty: CPU, cache size, RAM size, OS,
// and the hard disk of every drive whose flag in `drives` (by letter - 'A')
// is set; a drive not in use counts as empty and is put in use. Texts the
// system does not tell stay empty.
void DetectDescription(MachineDescription& machine, SystemFacts& facts, const bool (&drives)[26],
                       DriveFolderLookup folderOf);

// A text from the system as one line of a description: control characters
// become blanks, runs of blanks one blank, none at either end.
std::string CleanText(const std::string& text);

// "L1d 48 kB, L1i 32 kB, L2 1 MB, L3 32 MB": by level, then data,
// instruction, unified; whole MB where the size is a multiple of one.
std::string CacheText(std::vector<CacheInfo> caches);

// "24105 MB": whole megabytes (2^20 bytes); "" for 0.
std::string RamText(uint64_t bytes);

// The name in an os-release file: PRETTY_NAME, else NAME and VERSION; values
// may be quoted ('...' or "...") with backslash escapes. "" when it has none.
std::string OsReleaseName(const std::string& fileText);

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64": the distribution's
// name, then the kernel's name and release.
std::string UnixOsText(const std::string& distribution, const std::string& kernel, const std::string& release);

// What the Windows build reads of the system's version.
struct WindowsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    bool server = false;
    std::string productName;    // the registry's ProductName ("Windows 10 Pro")
    std::string displayVersion; // the registry's DisplayVersion or ReleaseId ("22H2")
    std::string servicePack;    // "Service Pack 1", or ""
    std::string wineVersion;    // the version of Wine it runs on, or ""
};
// "Windows 11 Pro 23H2 (10.0.22631)", "Windows 7 Professional Service Pack 1
// (6.1.7601)", "... on Wine 8.0".
std::string WindowsOsText(const WindowsVersion& version);

// The model in the bytes a storage device query returns (a device descriptor:
// sizes, then offsets of NUL-ended vendor and product texts). Offsets outside
// the bytes, or texts without their NUL inside them, are not read.
std::string StorageDescriptorModel(const unsigned char* bytes, size_t size);

}  // namespace korvanti
