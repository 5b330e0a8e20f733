// The system on Windows: the registry's name of the processor (the brand
// string where it has none), cpuid for its caches, GlobalMemoryStatusEx for
// the memory,
// RtlGetVersion and the registry for the system, and the storage device
// query for a drive's model.
#include <windows.h>
#include <winioctl.h>

#include <cctype>

#include "processor_identity.h"
#include "system_facts.h"

namespace korvanti {

namespace {

// A string value of a key under HKEY_LOCAL_MACHINE, in the system's code
// page; "" when it is missing or not a string. The 64-bit view is read from
// the 32-bit program too, where the system has one.
std::string MachineString(const char* key, const char* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS) {
        return "";
    }
    char value[512];
    DWORD type = 0;
    DWORD size = sizeof value;
    const LONG status =
        RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return "";
    }
    // The stored bytes need not end with a NUL.
    std::string text(value, size < sizeof value ? size : sizeof value);
    return text.substr(0, text.find('\0'));
}

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

std::string Narrow(const wchar_t* text) {
    char narrow[256];
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return length > 0 ? std::string(narrow) : std::string();
}

class Win32SystemFacts : public SystemFacts {
public:
    std::string CpuName() override {
        const std::string name =
            MachineString("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString");
        return !CleanText(name).empty() ? name : CpuBrand();
    }
    std::vector<CacheInfo> Caches() override { return CpuCaches(); }
    uint64_t RamBytes() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
    }
    std::string OsName() override {
        WindowsVersion version;
        // RtlGetVersion tells the true version; GetVersionEx tells a program
        // without the newest compatibility entries an older one.
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
        const auto rtlGetVersion =
            reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOEXW info{};
        info.dwOSVersionInfoSize = sizeof info;
        if (rtlGetVersion != nullptr && rtlGetVersion(&info) == 0) {
            version.major = info.dwMajorVersion;
            version.minor = info.dwMinorVersion;
            version.build = info.dwBuildNumber;
            version.server = info.wProductType != VER_NT_WORKSTATION;
            version.servicePack = Narrow(info.szCSDVersion);
        }
        version.productName = MachineString(kCurrentVersion, "ProductName");
        version.displayVersion = MachineString(kCurrentVersion, "DisplayVersion");
        if (version.displayVersion.empty()) {
            version.displayVersion = MachineString(kCurrentVersion, "ReleaseId");
        }
        // Wine says which version it is through an export of its own.
        using WineVersionFunction = const char*(CDECL*)();
        const auto wineVersion =
            reinterpret_cast<WineVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
        if (wineVersion != nullptr && wineVersion() != nullptr) {
            version.wineVersion = wineVersion();
        }
        return WindowsOsText(version);
    }
    std::string DriveModel(char letter, const char* folder) override {
        // A folder on another drive ("D:\bench") is asked of that drive.
        if (folder != nullptr && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':') {
            letter = folder[0];
        }
        const char device[] = {'\\', '\\', '.', '\\', letter, ':', '\0'};
        // No access rights beyond querying: no administrator needed.
        const HANDLE handle = CreateFileA(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                          nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return "";
        }
        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageDeviceProperty;
        query.QueryType = PropertyStandardQuery;
        unsigned char descriptor[1024] = {};
        DWORD returned = 0;
        const BOOL ok = DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor,
                                        sizeof descriptor, &returned, nullptr);
        CloseHandle(handle);
        if (!ok || returned > sizeof descriptor) {
            return "";
        }
        return StorageDescriptorModel(descriptor, returned);
    }
};

}  // namespace

SystemFacts& TheSystemFacts() {
    static Win32SystemFacts facts;
    return facts;
}

}  // namespace korvanti
