// The mathematics library that Whetstone and the Floating point unit call:
// the system's. On Linux that is glibc's libm through <cmath>. On Windows it
// is the system's C runtime, msvcrt.dll: MinGW's <cmath> would otherwise link
// its own static replacements of sin, cos, exp, log and pow (and more), so
// that on Windows a score would measure MinGW's library rather than the
// system's, every call a real call into it.
// msvcrt.dll has no log2: there the base-10 logarithm is its log10.
#pragma once
#include <cmath>

#if defined(_WIN32)
#define KORVANTI_SYSTEM_MATH_NAME "msvcrt.dll"
// msvcrt.dll's functions under names of their own (the assembler names are
// the library's), imported: each call goes through the import table entry
// __imp_NAME, which the loader fills with msvcrt.dll's function.
#define KORVANTI_IMPORTED(type, name, parameters) \
    extern "C" __declspec(dllimport) type korvanti_msvcrt_##name parameters __asm__(#name)
KORVANTI_IMPORTED(double, sin, (double));
KORVANTI_IMPORTED(double, cos, (double));
KORVANTI_IMPORTED(double, atan, (double));
KORVANTI_IMPORTED(double, exp, (double));
KORVANTI_IMPORTED(double, log, (double));
KORVANTI_IMPORTED(double, log10, (double));
KORVANTI_IMPORTED(double, pow, (double, double));
KORVANTI_IMPORTED(double, sqrt, (double));
KORVANTI_IMPORTED(double, tan, (double));
KORVANTI_IMPORTED(double, tanh, (double));
KORVANTI_IMPORTED(double, frexp, (double, int*));
KORVANTI_IMPORTED(double, _j0, (double));
KORVANTI_IMPORTED(double, _j1, (double));
KORVANTI_IMPORTED(double, _jn, (int, double));
#undef KORVANTI_IMPORTED
#define KORVANTI_SYSTEM_MATH(name, windowsName) korvanti_msvcrt_##windowsName
#else
#define KORVANTI_SYSTEM_MATH_NAME "glibc libm"
// The Bessel functions of the first kind: glibc has them as j0, j1 and jn;
// the strict C++ headers do not declare them.
extern "C" double j0(double x) noexcept;
extern "C" double j1(double x) noexcept;
extern "C" double jn(int n, double x) noexcept;
#define KORVANTI_SYSTEM_MATH(name, windowsName) name
#endif

namespace korvanti::system_math {

// The library the functions below come from, for what a result file or the
// JSON says of the build.
constexpr const char* kLibrary = KORVANTI_SYSTEM_MATH_NAME;

inline double Sin(double x) { return KORVANTI_SYSTEM_MATH(std::sin, sin)(x); }
inline double Cos(double x) { return KORVANTI_SYSTEM_MATH(std::cos, cos)(x); }
inline double Atan(double x) { return KORVANTI_SYSTEM_MATH(std::atan, atan)(x); }
inline double Exp(double x) { return KORVANTI_SYSTEM_MATH(std::exp, exp)(x); }
inline double Log(double x) { return KORVANTI_SYSTEM_MATH(std::log, log)(x); }
inline double Pow(double x, double y) { return KORVANTI_SYSTEM_MATH(std::pow, pow)(x, y); }
inline double Tan(double x) { return KORVANTI_SYSTEM_MATH(std::tan, tan)(x); }
inline double Tanh(double x) { return KORVANTI_SYSTEM_MATH(std::tanh, tanh)(x); }
inline double Frexp(double x, int* exponent) { return KORVANTI_SYSTEM_MATH(std::frexp, frexp)(x, exponent); }
inline double J0(double x) { return KORVANTI_SYSTEM_MATH(j0, _j0)(x); }
inline double J1(double x) { return KORVANTI_SYSTEM_MATH(j1, _j1)(x); }
inline double Jn(int n, double x) { return KORVANTI_SYSTEM_MATH(jn, _jn)(n, x); }
// The Floating point unit's square root, a real call of the library (the
// file is built with -fno-builtin-sqrt). Whetstone's std::sqrt stays the
// processor's square-root instruction on every build, as the compiler emits
// it for the published program too.
inline double Sqrt(double x) { return KORVANTI_SYSTEM_MATH(std::sqrt, sqrt)(x); }

// log10(|x|) of the Floating point unit's step 7: log10(2) x log2(|x|) with
// glibc; msvcrt.dll has no log2, so on Windows its log10. The two can differ
// in the last bit.
inline double Log10(double x) {
#if defined(_WIN32)
    return korvanti_msvcrt_log10(x);
#else
    return 0.301029995663981195213738894724493027 * std::log2(x);
#endif
}

}  // namespace korvanti::system_math
