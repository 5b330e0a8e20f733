// Dhrystone 2.1 synthetic integer benchmark: the test behind "Dhrystones".
#pragma once
#include <cstdint>

#include "optimization_barrier.h"

namespace korvanti {

// Runs the Dhrystone loop `runs` times between two clock stamps and returns
// whole runs per millisecond (0 when no time could be measured).
uint32_t RunDhrystone(int32_t runs);

namespace dhrystone {

// The work a run credits: one run per loop. The score counts runs in a
// double, but the loop's index must pass the count, so the count stays below
// the largest 32-bit value as every test's does.
constexpr int32_t kWorkPerLoop = 1;

enum Ident : int32_t { Ident1 = 0, Ident2 = 1, Ident3 = 2, Ident4 = 3, Ident5 = 4 };

using Str30 = char[31];

struct Record {
    Record* next;
    Ident discr;
    Ident enumComp;
    int32_t intComp;
    Str30 strComp;
};

// The program-wide globals of the benchmark (defined with the procedures).
extern Record* ptrGlob;
extern Record* nextPtrGlob;
extern int32_t intGlob;
extern bool boolGlob;
extern char ch1Glob;
extern char ch2Glob;
extern int32_t arr1Glob[50];
extern int32_t arr2Glob[50][50];

// The procedures and functions. Each is a real call with its parameters, from
// the main loop and from one another (Proc1 calls Proc3, Proc6 and Proc7,
// Proc3 calls Proc7, Proc6 calls Func3, Func2 calls Func1): they live in a
// translation unit of their own, and KORVANTI_REAL_CALL keeps the compiler
// from folding one into another there or at link time.
KORVANTI_REAL_CALL void Proc1(Record* ptrValPar);
KORVANTI_REAL_CALL void Proc2(int32_t* intParRef);
KORVANTI_REAL_CALL void Proc3(Record** ptrRefPar);
KORVANTI_REAL_CALL void Proc4();
KORVANTI_REAL_CALL void Proc5();
KORVANTI_REAL_CALL void Proc6(Ident enumValPar, Ident* enumRefPar);
KORVANTI_REAL_CALL void Proc7(int32_t int1ParVal, int32_t int2ParVal, int32_t* intParRef);
KORVANTI_REAL_CALL void Proc8(int32_t arr1Par[50], int32_t arr2Par[50][50], int32_t int1ParVal,
                              int32_t int2ParVal);
KORVANTI_REAL_CALL Ident Func1(char ch1ParVal, char ch2ParVal);
KORVANTI_REAL_CALL bool Func2(const char* str1ParRef, const char* str2ParRef);
KORVANTI_REAL_CALL bool Func3(Ident enumParVal);

// The main loop's locals as they stood after the last run of the latest call,
// kept after the timed loop so that its results are live, as the published
// program keeps them for its closing report.
struct LoopLocals {
    int32_t int1;
    int32_t int2;
    int32_t int3;
    Ident enumLoc;
    Str30 str1;
    Str30 str2;
    Ident globDiscr, globEnumComp;
    int32_t globIntComp;
    Ident nextDiscr, nextEnumComp;
    int32_t nextIntComp;
};
extern LoopLocals lastLocals;

}  // namespace dhrystone
}  // namespace korvanti
