// The setting in the current user's registry.
#pragma once
#include "icon_level.h"

namespace qulevel {

class Win32SettingRegistry : public SettingRegistry {
public:
    long queryIconBpp(char* buffer, uint32_t& size) override;
    long setIconBpp(const char* text, uint32_t size) override;
};

}  // namespace qulevel
