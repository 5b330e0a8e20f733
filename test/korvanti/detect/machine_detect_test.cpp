/*
 * Tests machine detection on scripted inputs instead of the live system. DetectDescription gets a
 * SystemFacts double and a letter-to-folder function, and the test checks which texts and drives
 * it fills and which it leaves alone. The text builders for caches, RAM, os-release files, Windows
 * versions and storage descriptors are run on fixed inputs. CpuBrand and CpuCaches are driven
 * through each kind of CPUID leaf by a function that answers from a global table. Each processor
 * test must clear that table before filling it.
 */
#include "machine_detect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "processor_identity.h"

namespace korvanti {
namespace {

// Answers DetectDescription from its public fields. Every DriveModel query is recorded in asked as
// "letter=folder ", with "-" for a null folder, so a test can check which drives were asked and in
// what order. Drive F never yields a model.
class FakeFacts : public SystemFacts {
public:
    std::string CpuName() override { return cpu; }
    std::vector<CacheInfo> Caches() override { return caches; }
    uint64_t RamBytes() override { return ram; }
    std::string OsName() override { return os; }
    std::string DriveModel(char letter, const char* folder) override {
        asked += std::string(1, letter) + "=" + (folder != nullptr ? folder : "-") + " ";
        return letter == 'F' ? "" : "Disk of " + std::string(1, letter);
    }
    std::string cpu = "  Some\tProcessor   9000 ";
    // Listed out of order, L2 before L1d, so the expected text shows CacheText sorting them. 1 <<
    // 20 bytes prints as 1 MB and 48 << 10 as 48 kB.
    std::vector<CacheInfo> caches = {{2, 'u', 1 << 20}, {1, 'd', 48 << 10}};
    // 8 << 30 bytes divided by 2^20 gives the 8192 MB that RamText writes.
    uint64_t ram = 8ull << 30;
    std::string os = "Some OS 1.0";
    std::string asked;
};

// Only E has a folder of its own, so only E's DriveModel query carries a path.
const char* FolderOf(char letter) { return letter == 'E' ? "/mnt/e" : nullptr; }

TEST(DetectDescription, FillsOnlyEmptyTextsCleanedAndCut) {
    MachineDescription machine{};
    StoreText(machine.texts[kOs], "typed by the user");
    StoreText(machine.texts[kBrand], "");
    FakeFacts facts;
    facts.os = "ignored: the user's text stays";
    // The 80 extra characters push the cleaned name past the 63 characters the text keeps.
    facts.cpu += std::string(80, 'x');
    bool drives[26] = {};
    DetectDescription(machine, facts, drives, FolderOf);
    // The tab and runs of spaces collapse to single spaces and the ends are trimmed before the cut
    // to 63 characters.
    EXPECT_EQ(std::string(machine.texts[kCpu]), ("Some Processor 9000 " + std::string(80, 'x')).substr(0, 63));
    EXPECT_EQ(std::string(machine.texts[kCacheSize]), "L1d 48 kB, L2 1 MB");
    EXPECT_EQ(std::string(machine.texts[kRamSize]), "8192 MB");
    // The OS text already held something, so the facts' OS name was not used.
    EXPECT_EQ(std::string(machine.texts[kOs]), "typed by the user");
    // Texts the system does not tell stay empty.
    for (int text : {kBrand, kModel, kMotherboard, kInternalClock, kExternalClock, kCacheType, kRamType, kRamSpeed}) {
        EXPECT_EQ(machine.texts[text][0], '\0') << text;
    }

    // Nothing told: nothing filled.
    MachineDescription blank{};
    // A whitespace-only CPU name, no caches, zero RAM and an empty OS name must leave the
    // structure byte for byte equal to a value-initialized one.
    FakeFacts silent;
    silent.cpu = " \t ";
    silent.caches.clear();
    silent.ram = 0;
    silent.os = "";
    DetectDescription(blank, silent, drives, FolderOf);
    const MachineDescription empty{};
    EXPECT_EQ(std::memcmp(&blank, &empty, sizeof blank), 0);
}

TEST(DetectDescription, TickedDrivesGetTheirModelWhereTheHardDiskIsEmpty) {
    MachineDescription machine{};
    DescribeDrive(machine, DriveIndex('C'), &DriveEntry::harddisk, "typed");          // kept
    DescribeDrive(machine, DriveIndex('D'), &DriveEntry::controller, "SATA");         // harddisk empty
    DescribeDrive(machine, DriveIndex('E'), &DriveEntry::harddisk, "forgotten");      // not in use: empty
    ForgetDrive(machine, DriveIndex('E'));
    bool drives[26] = {};
    for (char letter : {'C', 'D', 'E', 'F'}) {
        drives[letter - 'A'] = true;
    }
    FakeFacts facts;
    DetectDescription(machine, facts, drives, FolderOf);
    // C is left out because its hard disk text was not empty. The others are asked in letter
    // order, and E carries its folder from FolderOf.
    EXPECT_EQ(facts.asked, "D=- E=/mnt/e F=- ");
    EXPECT_STREQ(machine.drives[DriveIndex('C')].harddisk, "typed");
    EXPECT_STREQ(machine.drives[DriveIndex('D')].harddisk, "Disk of D");
    EXPECT_STREQ(machine.drives[DriveIndex('D')].controller, "SATA");
    EXPECT_TRUE(DriveInUse(machine, DriveIndex('E')));
    EXPECT_STREQ(machine.drives[DriveIndex('E')].harddisk, "Disk of E");
    // No model to be read: the drive stays undescribed.
    EXPECT_FALSE(DriveInUse(machine, DriveIndex('F')));
    // G was never ticked, so it is neither asked nor described.
    EXPECT_FALSE(DriveInUse(machine, DriveIndex('G')));
}

TEST(DetectTexts, CachesRamAndCleaning) {
    // Entries come out by level, with data before instruction. In these cases a whole number of
    // megabytes is written in MB and anything else in kB.
    EXPECT_EQ(CacheText({{3, 'u', 32u << 20}, {1, 'i', 32 << 10}, {2, 'u', 512 << 10}, {1, 'd', 48 << 10}}),
              "L1d 48 kB, L1i 32 kB, L2 512 kB, L3 32 MB");
    EXPECT_EQ(CacheText({{2, 'u', 1536 << 10}, {1, 'd', 0}}), "L2 1536 kB");  // 1.5 MB in kB; size 0 left out
    EXPECT_EQ(CacheText({}), "");
    EXPECT_EQ(RamText(0), "");
    // 24683572 kB is 24105.05 MB, which shows as 24105.
    EXPECT_EQ(RamText((24683572ull << 10)), "24105 MB");
    // Line breaks, tabs and the bytes 0x01 and 0x7f leave only single spaces between words, with
    // both ends trimmed.
    EXPECT_EQ(CleanText("\r\n a\x01\x7f b\t\tc  "), "a b c");
    EXPECT_EQ(CleanText("\xe9t\xe9"), "\xe9t\xe9");  // bytes above 127 are characters
}

TEST(DetectTexts, OsReleaseNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted \\ kept'\n", "Single quoted \\ kept"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"\n", "Say \"hi\" \\ $HOME"},
        {"PRETTY_NAME=Unquoted\n", "Unquoted"},
        {"NAME=Arch\nVERSION=\"rolling\"\n", "Arch rolling"},
        {"NAME=\"Unterminated\n", "Unterminated"},
        {"# comment\n\ngarbage\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OsReleaseName(c.first), c.second) << c.first;
    }
    // The release name comes first, then the kernel name and release joined by a space. An empty
    // part drops out together with its separator.
    EXPECT_EQ(UnixOsText("Debian GNU/Linux 12 (bookworm)", "Linux", "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    EXPECT_EQ(UnixOsText("", "Linux", "6.1.0"), "Linux 6.1.0");
    EXPECT_EQ(UnixOsText("Debian", "", ""), "Debian");
}

TEST(DetectTexts, WindowsVersions) {
    // Going by the expected texts, the fields are: major, minor and build numbers, a server flag,
    // product name, display version, service pack and Wine version.
    const struct {
        WindowsVersion version;
        const char* text;
    } cases[] = {
        {{10, 0, 22631, false, "Windows 10 Pro", "23H2", "", ""}, "Windows 11 Pro 23H2 (10.0.22631)"},
        {{10, 0, 19045, false, "Windows 10 Home", "22H2", "", ""}, "Windows 10 Home 22H2 (10.0.19045)"},
        {{10, 0, 26100, true, "Windows Server 2025 Datacenter", "24H2", "", ""},
         "Windows Server 2025 Datacenter 24H2 (10.0.26100)"},
        {{6, 1, 7601, false, "Windows 7 Professional", "", "Service Pack 1", ""},
         "Windows 7 Professional Service Pack 1 (6.1.7601)"},
        {{6, 1, 7601, false, "Microsoft Windows 7", "", "Service Pack 1", "8.0"},
         "Microsoft Windows 7 Service Pack 1 (6.1.7601) on Wine 8.0"},
        {{10, 0, 22000, false, "", "", "", ""}, "Windows (10.0.22000)"},
    };
    // On a client, build 22631 turns "Windows 10" into "Windows 11" while 19045 does not. A server
    // name is left as it is, and an empty product name becomes "Windows".
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsOsText(c.version), c.text);
    }
}

// A device descriptor: 36 bytes of header, then the texts at their offsets.
std::vector<unsigned char> Descriptor(uint32_t vendorOffset, uint32_t productOffset, const std::string& tail,
                                      uint32_t ownSize = 0) {
    std::vector<unsigned char> bytes(36 + tail.size(), 0);
    for (size_t i = 0; i < tail.size(); ++i) {
        bytes[36 + i] = static_cast<unsigned char>(tail[i]);
    }
    auto put = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            bytes[at + b] = static_cast<unsigned char>(v >> (8 * b));
        }
    };
    // Words are little-endian: 36 at byte 0, the size at 4 (the real byte count unless ownSize is
    // given), and the vendor and product offsets at 12 and 16.
    put(0, 36);
    put(4, ownSize != 0 ? ownSize : static_cast<uint32_t>(bytes.size()));
    put(12, vendorOffset);
    put(16, productOffset);
    return bytes;
}

TEST(DetectTexts, StorageDescriptorModelReadsOnlyInsideTheBytes) {
    // The vendor "ATA" is padded with spaces and a NUL up to byte 44, so the product starts at
    // offset 45.
    const std::string texts = std::string("ATA     \0Samsung SSD 860 EVO 500GB  \0", 38);
    const struct {
        std::vector<unsigned char> bytes;
        const char* model;
    } cases[] = {
        {Descriptor(36, 45, texts), "ATA Samsung SSD 860 EVO 500GB"},
        {Descriptor(0, 45, texts), "Samsung SSD 860 EVO 500GB"},                      // no vendor
        {Descriptor(36, 36, std::string("WDC\0", 4)), "WDC"},                          // product starts with it
        {Descriptor(36, 45, texts, 40), ""},                                           // own size ends before
        {Descriptor(36, 9999, texts), "ATA"},                                          // offset outside
        {Descriptor(36, 45, std::string("ATA     \0Model without its NUL", 30)), "ATA"},
        {Descriptor(0xFFFFFFFFu, 0xFFFFFFF0u, texts), ""},
    };
    // A size field of 40 drops even the vendor, whose text needs bytes up to 44. Offsets near 2^32
    // must not wrap around into the buffer.
    for (const auto& c : cases) {
        EXPECT_EQ(StorageDescriptorModel(c.bytes.data(), c.bytes.size()), c.model);
    }
    const std::vector<unsigned char> whole = Descriptor(36, 45, texts);
    for (size_t size = 0; size < 20; ++size) {
        // Fewer than 20 bytes cannot hold the product offset at bytes 16 to 19, so every size
        // below that yields no model.
        EXPECT_EQ(StorageDescriptorModel(whole.data(), size), "") << size;
    }
}

// A processor that answers from a table; leaves it lacks answer zeros.
std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves;
CpuidRegisters FakeCpuid(uint32_t leaf, uint32_t subleaf) {
    const auto found = leaves.find({leaf, subleaf});
    return found != leaves.end() ? found->second : CpuidRegisters{0, 0, 0, 0};
}

// Packs four characters low byte first, the order in which CPUID registers hold the brand string.
uint32_t Word(const char* four) {
    uint32_t w = 0;
    for (int b = 0; b < 4; ++b) {
        w |= uint32_t{static_cast<unsigned char>(four[b])} << (8 * b);
    }
    return w;
}

TEST(ProcessorIdentity, BrandStringFromTheThreeLeaves) {
    char brand[49] = "      Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";  // padded in front, NULs after
    leaves.clear();
    // With no leaf 0x80000000 the highest extended leaf reads as zero, and no brand comes back.
    EXPECT_EQ(CpuBrand(FakeCpuid), "");
    leaves[{0x80000000u, 0}] = {0x80000008u, 0, 0, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        const char* p = brand + 16 * i;
        // Each of the leaves 0x80000002 to 0x80000004 carries 16 characters across EAX, EBX, ECX
        // and EDX.
        leaves[{0x80000002u + i, 0}] = {Word(p), Word(p + 4), Word(p + 8), Word(p + 12)};
    }
    // The six leading spaces of the brand are trimmed.
    EXPECT_EQ(CpuBrand(FakeCpuid), "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    leaves[{0x80000000u, 0}] = {0x80000003u, 0, 0, 0};  // the third leaf missing
    EXPECT_EQ(CpuBrand(FakeCpuid), "");
}

TEST(ProcessorIdentity, CachesFromEachKindOfLeaf) {
    // Deterministic cache parameters: type and level in EAX; ways, partitions
    // and line size (each minus one) in EBX; sets minus one in ECX.
    const CpuidRegisters l1d = {0x121, 0x01C0003F, 63, 0};      // 8 x 1 x 64 x 64 = 32 kB
    // In EAX, bits 0 to 4 hold the type (1 data, 2 instruction, 3 unified) and bits 5 to 7 hold
    // the level. 0x122 is therefore a level 1 instruction cache.
    const CpuidRegisters l1i = {0x122, 0x01C0003F, 63, 0};
    const CpuidRegisters l2 = {0x143, 0x00C0003F, 1023, 0};     // 4 x 64 x 1024 = 256 kB
    const CpuidRegisters l3 = {0x163, 0x03C0003F, 8191, 0};     // 16 x 64 x 8192 = 8 MB
    // 0x02C0003F >> 22 is 11, so 12 ways: 12 x 64 x 64 = 48 kB.
    const CpuidRegisters amdL1d = {0x121, 0x02C0003F, 63, 0};   // 12 ways: 48 kB

    leaves.clear();
    // Leaf 0 reports 0x16 as the highest standard leaf, which puts leaf 4 in reach. Its subleaves
    // 0 to 3 each describe one cache.
    leaves[{0, 0}] = {0x16, 0, 0, 0};
    leaves[{4, 0}] = l1d;
    leaves[{4, 1}] = l1i;
    leaves[{4, 2}] = l2;
    leaves[{4, 3}] = l3;
    EXPECT_EQ(CacheText(CpuCaches(FakeCpuid)), "L1d 32 kB, L1i 32 kB, L2 256 kB, L3 8 MB");

    // Leaf 4 empty (as on processors that keep the caches among the extended
    // leaves): 0x8000001D.
    leaves.clear();
    // Leaf 0 allows up to 13, but leaf 4 is absent and reads as zeros. The walk therefore turns to
    // 0x8000001D, which the highest extended leaf 0x80000021 puts in reach.
    leaves[{0, 0}] = {13, 0, 0, 0};
    leaves[{0x80000000u, 0}] = {0x80000021u, 0, 0, 0};
    leaves[{0x8000001Du, 0}] = amdL1d;
    leaves[{0x8000001Du, 1}] = l1i;
    leaves[{0x8000001Du, 2}] = {0x143, 0x01C0003F, 2047, 0};  // 8 x 64 x 2048 = 1 MB
    EXPECT_EQ(CacheText(CpuCaches(FakeCpuid)), "L1d 48 kB, L1i 32 kB, L2 1 MB");

    // Neither: the older extended leaves, in kB (L3 in 512 kB units).
    leaves.erase({0x8000001Du, 0});
    // Bits 24 to 31 of ECX and EDX give the L1 data and instruction sizes in kB: 64 each.
    leaves[{0x80000005u, 0}] = {0, 0, 64u << 24, 64u << 24};
    // Bits 16 to 31 of ECX give the L2 size in kB. An EDX of zero means no L3.
    leaves[{0x80000006u, 0}] = {0, 0, 512u << 16, 0};  // no L3
    EXPECT_EQ(CacheText(CpuCaches(FakeCpuid)), "L1d 64 kB, L1i 64 kB, L2 512 kB");
    // Bits 18 to 31 of EDX hold 12, counted in 512 kB units: 6 MB.
    leaves[{0x80000006u, 0}] = {0, 0, 512u << 16, 12u << 18};
    EXPECT_EQ(CacheText(CpuCaches(FakeCpuid)), "L1d 64 kB, L1i 64 kB, L2 512 kB, L3 6 MB");

    leaves.clear();
    // With the table empty every leaf reads as zeros, and the cache list comes back empty.
    EXPECT_TRUE(CpuCaches(FakeCpuid).empty());
}

}  // namespace
}  // namespace korvanti
