#include "stack_placement.h"

namespace korvanti {

__attribute__((noinline)) int CallWithStackAtPageStart(int (*body)(void* context), void* context) {
    // Everything between this frame and the page boundary below it is set
    // aside, and a little more so that the gap is never empty: body's frame
    // then begins at the same offset below that boundary on every call. The
    // write keeps the compiler from dropping the gap.
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    volatile char* const gap =
        static_cast<volatile char*>(__builtin_alloca(here % kStackPageBytes + 64));
    gap[0] = 0;
    return body(context);
}

}  // namespace korvanti
