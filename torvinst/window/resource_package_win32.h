// The package the installer carries: its custom resource of type "MYFILE"
// and id TV_IDR_PACKAGE.
#pragma once
#include "package_platform.h"

namespace torvinst {

// The package resource of a module (the program itself when `module` is null).
class Win32ResourcePackage : public PackageSource {
public:
    explicit Win32ResourcePackage(void* module = nullptr) : module_(module) {}
    bool load(const uint8_t*& bytes, uint32_t& size) override;
    void release() override;

private:
    void* module_;
};

}  // namespace torvinst
