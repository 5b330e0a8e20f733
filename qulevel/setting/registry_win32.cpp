/*
 * Implements SettingRegistry over HKEY_CURRENT_USER. Each call opens kMetricsKey, performs one
 * value operation, closes the key and returns the registry's status code unchanged.
 */
#include "registry_win32.h"

#include <windows.h>

namespace qulevel {

long Win32SettingRegistry::queryIconBpp(char* buffer, uint32_t& size) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, kMetricsKey, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // A value larger than the buffer makes the query return ERROR_MORE_DATA, which is
    // kValueTooLong.
    DWORD bytes = size;
    status = RegQueryValueExA(key, kIconBppValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS) {
        // `size` changes only on success; on failure the caller still sees the capacity.
        size = bytes;
    }
    return status;
}

long Win32SettingRegistry::setIconBpp(const char* text, uint32_t size) {
    HKEY key = nullptr;
    char keyClass[sizeof kProgramTitle];
    lstrcpynA(keyClass, kProgramTitle, sizeof keyClass);  // the call takes a writable text
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, kMetricsKey, 0, keyClass, REG_OPTION_NON_VOLATILE,
                                  KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The value is stored as REG_SZ with the given size, which includes the NUL when the size
    // comes from writeIconBpp.
    status = RegSetValueExA(key, kIconBppValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
    RegCloseKey(key);
    return status;
}

}  // namespace qulevel
