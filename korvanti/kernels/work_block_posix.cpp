#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "work_block.h"

namespace korvanti {

// Every block is a mapping of its own, preceded by one page that holds the
// mapping's length: the C library's heap would hand a released block's
// pages, already touched, to the next block of a similar size, so that every
// fill after the first would cost less than the first. New anonymous pages
// are zero, so a zeroed block costs nothing more.
void* ObtainSystemBlock(size_t bytes, bool /*zeroed*/) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (bytes > SIZE_MAX - 2 * page) {
        return nullptr;
    }
    const size_t length = page + (bytes + page - 1) / page * page;
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    *static_cast<size_t*>(mapping) = length;
    return static_cast<char*>(mapping) + page;
}

void ReleaseSystemBlock(void* block) {
    if (block == nullptr) {
        return;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = static_cast<char*>(block) - page;
    munmap(mapping, *static_cast<size_t*>(mapping));
}

}  // namespace korvanti
