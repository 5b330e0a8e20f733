/*
 * Turns what the system reports into the one-line texts of a machine description and stores each
 * one only in a field that is still empty. DetectDescription asks SystemFacts for the CPU, the
 * caches, the RAM, the OS and the model of each flagged drive. It passes each answer through
 * CleanText and a formatter (CacheText, RamText), then through FillEmpty or DescribeDrive.
 * OsReleaseName, UnixOsText, WindowsOsText and StorageDescriptorModel work on strings or bytes
 * alone, and the platform facts call them to build their answers.
 */
#include "machine_detect.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace korvanti {

namespace {

// Stores `text` cleaned, when the field is still empty and there is a text.
void FillEmpty(char (&field)[kTextSize], const std::string& text) {
    // The text is cleaned before the empty test, so a text of only blanks or control characters
    // leaves the field empty.
    const std::string clean = CleanText(text);
    if (field[0] == '\0' && !clean.empty()) {
        StoreText(field, clean.c_str());
    }
}

std::string SizeText(uint64_t bytes) {
    constexpr uint64_t kMB = 1024 * 1024;
    char text[32];
    // Whole MB is used only for exact multiples of 1 MB: 1048576 gives "1 MB", while 1572864 gives
    // "1536 kB". Any other size is truncated to kB, so 1500 bytes gives "1 kB".
    if (bytes >= kMB && bytes % kMB == 0) {
        std::snprintf(text, sizeof text, "%" PRIu64 " MB", bytes / kMB);
    } else {
        std::snprintf(text, sizeof text, "%" PRIu64 " kB", bytes / 1024);
    }
    return text;
}

// The value of an os-release line: quotes removed, escapes resolved.
std::string OsReleaseValue(const std::string& raw) {
    if (raw.empty() || (raw[0] != '"' && raw[0] != '\'')) {
        return raw;
    }
    const char quote = raw[0];
    std::string value;
    // Reading stops at the closing quote, or at the end when there is none. Anything after the
    // closing quote is dropped.
    for (size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
        // Only inside double quotes does a backslash take the next character as it is, so "a\"b"
        // gives a"b. A backslash at the very end is kept, and inside single quotes every backslash
        // is kept.
        if (raw[i] == '\\' && quote == '"' && i + 1 < raw.size()) {
            ++i;
        }
        value += raw[i];
    }
    return value;
}

uint32_t ReadLe32(const unsigned char* bytes) {
    // The first byte is the lowest, so bytes 01 00 00 00 give 1.
    return bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

// The NUL-ended text at `offset` of the first `size` bytes, "" when the
// offset is 0 (absent), outside, or the text has no NUL inside.
std::string TextAt(const unsigned char* bytes, size_t size, uint32_t offset) {
    // Offset 0 marks an absent text, and an offset at or past size would point outside the bytes.
    if (offset == 0 || offset >= size) {
        return "";
    }
    // The search is bounded to the size - offset bytes that remain, so it never reads past the
    // buffer.
    const void* end = std::memchr(bytes + offset, '\0', size - offset);
    if (end == nullptr) {
        return "";
    }
    return std::string(reinterpret_cast<const char*>(bytes + offset),
                       static_cast<size_t>(static_cast<const unsigned char*>(end) - (bytes + offset)));
}

}  // namespace

std::string CleanText(const std::string& text) {
    std::string clean;
    bool blank = false;
    // blank is set only once something is kept, so leading blanks vanish. A blank is written only
    // before the next kept character, so trailing ones vanish too: "  a \t b\n" gives "a b". Bytes
    // of 0x80 and above are kept.
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ' ') {
            blank = !clean.empty();
            continue;
        }
        if (blank) {
            clean += ' ';
            blank = false;
        }
        clean += c;
    }
    return clean;
}

std::string CacheText(std::vector<CacheInfo> caches) {
    // Within a level the order is data, then instruction, then any other kind. stable_sort keeps
    // the input order of caches whose level and kind rank match.
    auto order = [](char kind) { return kind == 'd' ? 0 : kind == 'i' ? 1 : 2; };
    std::stable_sort(caches.begin(), caches.end(), [&](const CacheInfo& a, const CacheInfo& b) {
        return a.level != b.level ? a.level < b.level : order(a.kind) < order(b.kind);
    });
    std::string text;
    for (const CacheInfo& cache : caches) {
        // A size of 0 writes nothing, not even its separator.
        if (cache.bytes == 0) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += "L" + std::to_string(cache.level);
        // Unified caches, and any other kind letter, are printed without a letter: "L2 1 MB".
        if (cache.kind == 'd' || cache.kind == 'i') {
            text += cache.kind;
        }
        text += " " + SizeText(cache.bytes);
    }
    return text;
}

std::string RamText(uint64_t bytes) {
    if (bytes == 0) {
        return "";
    }
    // The division truncates, so 1048575 bytes gives "0 MB". Only exactly 0 gives "".
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string OsReleaseName(const std::string& fileText) {
    std::string pretty, name, version;
    std::istringstream lines(fileText);
    std::string line;
    // A later line with the same key overwrites an earlier one. Keys must match exactly, so "NAME
    // = x" with blanks is not taken.
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = OsReleaseValue(line.substr(equals + 1));
        if (key == "PRETTY_NAME") {
            pretty = value;
        } else if (key == "NAME") {
            name = value;
        } else if (key == "VERSION") {
            version = value;
        }
    }
    if (!pretty.empty()) {
        return pretty;
    }
    // CleanText removes the joining blank when NAME or VERSION is empty, and gives "" when both
    // are.
    return CleanText(name + " " + version);
}

std::string UnixOsText(const std::string& distribution, const std::string& kernel, const std::string& release) {
    const std::string system = CleanText(kernel + " " + release);
    const std::string name = CleanText(distribution);
    // When one part is empty, the other part is returned alone; when both are empty, the result is
    // "".
    if (name.empty() || system.empty()) {
        return name.empty() ? system : name;
    }
    return name + ", " + system;
}

std::string WindowsOsText(const WindowsVersion& version) {
    std::string name = version.productName;
    // Windows 11 keeps "Windows 10" in its product name; its builds tell.
    const size_t ten = name.find("Windows 10");
    // Only the first "Windows 10" is replaced, and only on a workstation with major 10 and build
    // 22000 or above. The 10 characters replaced are exactly that phrase.
    if (ten != std::string::npos && version.major == 10 && version.build >= 22000 && !version.server) {
        name.replace(ten, 10, "Windows 11");
    }
    if (name.empty()) {
        name = "Windows";
    }
    char numbers[48];
    // The numbers are always appended, even as "(0.0.0)" when the version could not be read.
    std::snprintf(numbers, sizeof numbers, "(%" PRIu32 ".%" PRIu32 ".%" PRIu32 ")", version.major, version.minor,
                  version.build);
    std::string text = name;
    for (const std::string& part : {version.displayVersion, version.servicePack, std::string(numbers)}) {
        if (!part.empty()) {
            text += " " + part;
        }
    }
    if (!version.wineVersion.empty()) {
        text += " on Wine " + version.wineVersion;
    }
    // Cleaning also collapses doubled blanks that come from the registry texts.
    return CleanText(text);
}

std::string StorageDescriptorModel(const unsigned char* bytes, size_t size) {
    // Version, Size, four bytes of type and flags, then the offsets of the
    // vendor and product texts.
    constexpr size_t kProductOffsetEnd = 20;
    // The product offset takes bytes 16 to 19, so fewer than 20 bytes cannot hold it.
    if (size < kProductOffsetEnd) {
        return "";
    }
    // The descriptor's own size, where smaller than the bytes, bounds it.
    const uint32_t own = ReadLe32(bytes + 4);
    // The descriptor's own size can only narrow the bound, never widen it. For example, own 100
    // with 1024 bytes gives 100, and an own size below 20 is ignored.
    if (own >= kProductOffsetEnd && own < size) {
        size = own;
    }
    const std::string vendor = CleanText(TextAt(bytes, size, ReadLe32(bytes + 12)));
    const std::string product = CleanText(TextAt(bytes, size, ReadLe32(bytes + 16)));
    // A product that already begins with the vendor is returned alone. An empty product with a
    // vendor gives vendor + " ", which cleaning cuts back to the vendor.
    if (vendor.empty() || product.compare(0, vendor.size(), vendor) == 0) {
        return product;
    }
    return CleanText(vendor + " " + product);
}

void DetectDescription(MachineDescription& machine, SystemFacts& facts, const bool (&drives)[26],
                       DriveFolderLookup folderOf) {
    FillEmpty(machine.texts[kCpu], facts.CpuName());
    FillEmpty(machine.texts[kCacheSize], CacheText(facts.Caches()));
    FillEmpty(machine.texts[kRamSize], RamText(facts.RamBytes()));
    FillEmpty(machine.texts[kOs], facts.OsName());
    for (int drive = 0; drive < kDescribedDriveCount; ++drive) {
        const char letter = DriveLetter(drive);
        // The flags are indexed by letter, not by the index of the described drive.
        if (!drives[letter - 'A']) {
            continue;
        }
        // A drive not in use, or one with an empty hard disk text, is the only case that gets
        // filled.
        const bool empty = !DriveInUse(machine, drive) || machine.drives[drive].harddisk[0] == '\0';
        if (!empty) {
            continue;
        }
        // Without a lookup, DriveModel receives nullptr and asks about the drive itself.
        const std::string model = CleanText(facts.DriveModel(letter, folderOf != nullptr ? folderOf(letter) : nullptr));
        if (!model.empty()) {
            DescribeDrive(machine, drive, &DriveEntry::harddisk, model.c_str());
        }
    }
}

}  // namespace korvanti
