// Reads any bytes as an uninstall list. A list that is accepted holds only
// entries the uninstaller may act on, and what it writes back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text_paths.h"
#include "uninstall_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    torvinst::UninstallList list;
    torvinst::ListProblem problem;
    if (!torvinst::readList(bytes, list, problem)) return 0;
    for (const std::string& name : list.files)
        if (!torvinst::isInsideName(name)) std::abort();
    for (const std::string& path : list.links)
        if (!torvinst::isFullPath(path)) std::abort();
    const std::string written = torvinst::formatList(list);
    torvinst::UninstallList again;
    if (!torvinst::readList(written, again, problem) || torvinst::formatList(again) != written) std::abort();
    return 0;
}
