// Points the optimiser cannot see through, at no cost in instructions.
#pragma once

#include <type_traits>

// Marks a kernel's procedure that must stay a real call with its parameters
// wherever it is called from, also when the whole program is optimised at
// once (link-time optimisation): the compiler may neither inline it nor make
// a specialised copy of it for known arguments. As for the published
// benchmarks built with their calls kept, the callers may still use what the
// compiler knows of the callee's register and memory use; forbidding that too
// (noipa) costs the callers register saves and reloads that the published
// programs do not make, and made Dhrystone 25% slower than its yardstick.
#if __has_attribute(noclone)
#define KORVANTI_REAL_CALL __attribute__((noinline, noclone))
#else
#define KORVANTI_REAL_CALL __attribute__((noinline))  // a compiler that makes no such copies
#endif

namespace korvanti {

// Emits no instruction, but the compiler must assume that any memory may be
// read and written here: every value stored before it is really stored, and
// nothing known about memory before it is used after it. The kernels put it
// between the set-up and the loop of a measured section, and after the loop,
// so that no loop is folded from known start values and no result is dropped
// because later code overwrites it.
inline void OptimizationBarrier() {
    __asm__ __volatile__("" ::: "memory");
}

// Emits no instruction, but the compiler must assume that `value` was read
// and changed here: a statement whose result passes through it is evaluated
// on its own and not merged symbolically with the statements around it, and a
// start value passed through it is not known to the code after it. Floating
// values stay in their SSE register (in memory on a processor without SSE2).
template <typename T>
inline void OpaqueValue(T& value) {
    if constexpr (std::is_floating_point_v<T>) {
#ifdef __SSE2__
        __asm__ __volatile__("" : "+x"(value));
#else
        __asm__ __volatile__("" : "+m"(value));
#endif
    } else {
        __asm__ __volatile__("" : "+r"(value));
    }
}

// Emits no instruction, but the compiler must assume that the memory `block`
// points to is read and written here: what was stored into it before is
// kept, and nothing is known of its contents after it.
inline void OpaqueBlock(void* block) {
    __asm__ __volatile__("" : : "r"(block) : "memory");
}

// OpaqueValue for each of `values`.
template <typename... T>
inline void OpaqueValues(T&... values) {
    (OpaqueValue(values), ...);
}

// Emits no instruction, but the compiler must assume that `value` is read
// here: a result that the kernel discards is still computed.
template <typename T>
inline void KeepValue(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
#ifdef __SSE2__
        __asm__ __volatile__("" : : "x"(value));
#else
        __asm__ __volatile__("" : : "m"(value));
#endif
    } else {
        __asm__ __volatile__("" : : "r"(value));
    }
}

// KeepValue for each of `values`.
template <typename... T>
inline void KeepValues(const T&... values) {
    (KeepValue(values), ...);
}

}  // namespace korvanti
