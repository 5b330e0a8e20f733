/*
 * Builds a small sysfs tree in a temporary folder and checks how SysfsBlockModel turns a block
 * device's major and minor numbers into a model text. Device creates a device folder under
 * devices/ and links dev/block/MAJOR:MINOR to it. The test then places model, name, vendor and
 * partition files to cover each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "system_facts.h"
#include "test_folder.h"

namespace korvanti {
namespace {

namespace fs = std::filesystem;
using testing::WriteWhole;

// A small sysfs tree: dev/block/MAJOR:MINOR links into devices/.
class SysfsTree : public ::testing::Test {
protected:
    std::string Root() const { return folder.path().string(); }
    // The device folder `path` under devices/, linked as MAJOR:MINOR.
    fs::path Device(const std::string& numbers, const std::string& path) {
        const fs::path device = folder.path() / "devices" / path;
        fs::create_directories(device);
        fs::create_directories(folder.path() / "dev" / "block");
        // The target is relative to dev/block, two levels up to the root, so the link holds
        // wherever the temporary folder lies.
        fs::create_symlink(fs::path("../..") / "devices" / path, folder.path() / "dev" / "block" / numbers);
        return device;
    }
    testing::TestFolder folder{"kv-sysfs-"};
};

TEST_F(SysfsTree, APartitionIsTheWholeDisksModelAndADeviceWithoutOneHasNone) {
    const fs::path sda = Device("8:0", "pci0/ata1/host0/block/sda");
    fs::create_directories(sda / "device");
    WriteWhole(sda / "device" / "model", "Samsung SSD 860  \n");
    const fs::path sda1 = Device("8:1", "pci0/ata1/host0/block/sda/sda1");
    WriteWhole(sda1 / "partition", "1\n");
    const fs::path nvme = Device("259:0", "pci0/nvme/nvme0/nvme0n1");
    fs::create_directories(nvme / "device");
    WriteWhole(nvme / "device" / "model", "WD Blue SN570 1TB\n");
    const fs::path mmc = Device("179:0", "mmc/mmcblk0");
    fs::create_directories(mmc / "device");
    WriteWhole(mmc / "device" / "name", "SD32G\n");
    const fs::path vda = Device("254:0", "pci0/virtio1/block/vda");
    fs::create_directories(vda / "device");
    WriteWhole(vda / "device" / "vendor", "0x1af4\n");

    // sda1 has only a partition file, so its model comes from the whole disk sda above it, with
    // the trailing spaces and newline trimmed.
    EXPECT_EQ(SysfsBlockModel(Root(), 8, 1), "Samsung SSD 860");
    EXPECT_EQ(SysfsBlockModel(Root(), 8, 0), "Samsung SSD 860");
    EXPECT_EQ(SysfsBlockModel(Root(), 259, 0), "WD Blue SN570 1TB");
    // An MMC card supplies a name file where the other disks have a model file.
    EXPECT_EQ(SysfsBlockModel(Root(), 179, 0), "SD32G");
    // A device folder with only a vendor file yields no model.
    EXPECT_EQ(SysfsBlockModel(Root(), 254, 0), "");
    EXPECT_EQ(SysfsBlockModel(Root(), 0, 42), "");  // a file system without a device
}

}  // namespace
}  // namespace korvanti
