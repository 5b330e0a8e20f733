// The system this program runs on, as "--detect" reads it: implemented per
// platform (system_facts_posix.cpp, system_facts_win32.cpp).
#pragma once
#include <string>

#include "machine_detect.h"

namespace korvanti {

SystemFacts& TheSystemFacts();

#if !defined(_WIN32)
// The model of the block device with the given numbers, read from a sysfs
// tree at `sysRoot` ("/sys"): dev/block/MAJOR:MINOR, its whole disk when it is
// a partition, and that disk's device/model (or device/name). "" when it has
// none.
std::string SysfsBlockModel(const std::string& sysRoot, unsigned major, unsigned minor);
#endif

}  // namespace korvanti
