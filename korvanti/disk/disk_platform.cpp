// The parts of the system platform that are the same everywhere: the probe,
// the drive folders, and what a failure is told as.
#include <cctype>
#include <cstring>
#include <map>

#include "cpu_idle_probe.h"
#include "disk_platform.h"

namespace korvanti {

namespace {
std::map<char, std::string> driveFolders;
}

void SystemDiskPlatform::StartProbe() { StartCpuIdleProbe(); }
void SystemDiskPlatform::StopProbe() { StopCpuIdleProbe(); }

void SystemDiskPlatform::Fail(const std::string& reason) { lastError_ = path_ + ": " + reason; }


SystemDiskPlatform& TheSystemDiskPlatform() {
    static SystemDiskPlatform platform;
    return platform;
}

void SetDriveFolder(char letter, const char* folder) {
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (folder == nullptr || *folder == '\0') {
        driveFolders.erase(key);
    } else {
        driveFolders[key] = folder;
    }
}

const char* DriveFolder(char letter) {
    const auto found = driveFolders.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    return found == driveFolders.end() ? nullptr : found->second.c_str();
}

}  // namespace korvanti
