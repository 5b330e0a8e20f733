// The system on Linux: /proc/cpuinfo for the processor's name (the kernel's
// account, which a virtual machine's may change from the brand string),
// cpuid for its caches, sysconf for the memory, os-release and uname for the
// system, sysfs for the drives' devices.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "processor_identity.h"
#include "system_facts.h"

namespace korvanti {

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first line of a small sysfs file.
std::string FirstLine(const std::string& path) {
    const std::string text = ReadText(path);
    return CleanText(text.substr(0, text.find('\n')));
}

// The processor's name in /proc/cpuinfo: "model name" of the first processor.
std::string CpuinfoModelName() {
    const std::string text = ReadText("/proc/cpuinfo");
    const size_t key = text.find("model name");
    if (key == std::string::npos) {
        return "";
    }
    const size_t colon = text.find(':', key);
    const size_t end = text.find('\n', key);
    if (colon == std::string::npos || colon > end) {
        return "";
    }
    return CleanText(text.substr(colon + 1, end - colon - 1));
}

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

class PosixSystemFacts : public SystemFacts {
public:
    std::string CpuName() override {
        const std::string name = CpuinfoModelName();
        return name.empty() ? CpuBrand() : name;
    }
    std::vector<CacheInfo> Caches() override { return CpuCaches(); }
    uint64_t RamBytes() override {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    }
    std::string OsName() override {
        std::string release = ReadText("/etc/os-release");
        if (release.empty()) {
            release = ReadText("/usr/lib/os-release");
        }
        struct utsname names {};
        if (uname(&names) != 0) {
            return OsReleaseName(release);
        }
        return UnixOsText(OsReleaseName(release), names.sysname, names.release);
    }
    std::string DriveModel(char, const char* folder) override {
        struct stat status {};
        if (stat(folder != nullptr && *folder != '\0' ? folder : ".", &status) != 0) {
            return "";
        }
        return SysfsBlockModel("/sys", major(status.st_dev), minor(status.st_dev));
    }
};

}  // namespace

std::string SysfsBlockModel(const std::string& sysRoot, unsigned major, unsigned minor) {
    std::string device = RealPath(sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    if (device.empty()) {
        return "";
    }
    // A partition's folder lies inside the folder of its whole disk.
    struct stat status {};
    if (stat((device + "/partition").c_str(), &status) == 0) {
        device = device.substr(0, device.rfind('/'));
    }
    for (const char* file : {"/device/model", "/device/name"}) {
        const std::string model = FirstLine(device + file);
        if (!model.empty()) {
            return model;
        }
    }
    return "";
}

SystemFacts& TheSystemFacts() {
    static PosixSystemFacts facts;
    return facts;
}

}  // namespace korvanti
