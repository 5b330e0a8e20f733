// Where within a memory page korvanti-cli's stack lies.
#pragma once
#include <cstdint>

namespace korvanti {

// The page the stack placement works to: the x86 page of 4 KiB.
constexpr uintptr_t kStackPageBytes = 4096;

// Calls body(context) with the stack moved down to the same offset within a
// 4 KiB page on every call, whatever the caller's depth, and returns what
// body returns.
//
// The tests keep their locals on the stack, and where within a page a
// program's stack begins changes from start to start (address
// randomisation, the size of the environment). The kernels' stack data then
// meet their global data at other offsets in the processor's caches: on the
// build machine that alone moved Dhrystone by up to 14% between two starts
// of korvanti-cli, while starts with the same offset agreed within 1%.
int CallWithStackAtPageStart(int (*body)(void* context), void* context);

}  // namespace korvanti
