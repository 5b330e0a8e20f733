/*
 * Routes every work block's allocation and release through one replaceable function pair, the
 * system's by default; a failed allocation becomes std::bad_alloc.
 */
#include "work_block.h"

#include <new>

namespace korvanti {

namespace {

WorkBlockAllocator current = {ObtainSystemBlock, ReleaseSystemBlock};

}  // namespace

void* ObtainWorkBlock(size_t bytes, bool zeroed) {
    void* block = current.obtain(bytes, zeroed);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void ReleaseWorkBlock(void* block) {
    if (block != nullptr) {
        current.release(block);
    }
}

WorkBlockAllocator SetWorkBlockAllocator(WorkBlockAllocator allocator) {
    WorkBlockAllocator previous = current;
    // A half-null pair also restores the system pair, so current never holds a null function.
    if (allocator.obtain == nullptr || allocator.release == nullptr) {
        allocator = {ObtainSystemBlock, ReleaseSystemBlock};
    }
    current = allocator;
    return previous;
}

}  // namespace korvanti
