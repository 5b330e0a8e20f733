#include "resource_package_win32.h"

#include <windows.h>

#include "resource_ids.h"

namespace torvinst {

bool Win32ResourcePackage::load(const uint8_t*& bytes, uint32_t& size) {
    HMODULE module = static_cast<HMODULE>(module_);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(TV_IDR_PACKAGE), "MYFILE");
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return false;
    const void* data = LockResource(loaded);
    if (data == nullptr) return false;
    bytes = static_cast<const uint8_t*>(data);
    size = SizeofResource(module, found);
    return true;
}

void Win32ResourcePackage::release() {
    // Resources of a loaded module stay mapped with it; nothing to give back.
}

}  // namespace torvinst
