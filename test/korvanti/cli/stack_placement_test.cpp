#include "stack_placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace korvanti {
namespace {

__attribute__((noinline)) int RecordOffset(void* context) {
    auto& offsets = *static_cast<std::set<uintptr_t>*>(context);
    offsets.insert(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) % kStackPageBytes);
    return 7;
}

// Calls CallWithStackAtPageStart with the stack `extra` bytes deeper, and
// notes where within a page the caller's stack then ends.
__attribute__((noinline)) int CallFromDepth(unsigned extra, std::set<uintptr_t>& offsets,
                                            std::set<uintptr_t>& callerOffsets) {
    volatile char* const filler = static_cast<volatile char*>(__builtin_alloca(extra + 16));
    filler[0] = 1;
    callerOffsets.insert(reinterpret_cast<uintptr_t>(filler) % kStackPageBytes);
    return CallWithStackAtPageStart(RecordOffset, &offsets);
}

TEST(StackPlacement, BodyFrameLiesAtOneOffsetWithinAPageWhateverTheCallersDepth) {
    std::set<uintptr_t> offsets;
    std::set<uintptr_t> callerOffsets;
    for (unsigned extra = 0; extra < 2 * kStackPageBytes; extra += 176) {
        EXPECT_EQ(CallFromDepth(extra, offsets, callerOffsets), 7);
    }
    EXPECT_GT(callerOffsets.size(), 20u);  // the callers did lie at many offsets
    EXPECT_EQ(offsets.size(), 1u);
}

}  // namespace
}  // namespace korvanti
