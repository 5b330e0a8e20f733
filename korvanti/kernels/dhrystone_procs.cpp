// The procedures and functions of the Dhrystone 2.1 program. They live apart
// from the main loop (dhrystone.cpp) so that every call stays a real call.
#include <cstring>

#include "dhrystone.h"

namespace korvanti {
namespace dhrystone {

// Defined here beside the procedures that use them; RunDhrystone resets the scalars and creates
// the records on each call.
Record* ptrGlob = nullptr;
Record* nextPtrGlob = nullptr;
int32_t intGlob = 0;
bool boolGlob = false;
char ch1Glob = ' ';
char ch2Glob = ' ';
// Static storage, so both arrays start zeroed.
int32_t arr1Glob[50];
int32_t arr2Glob[50][50];

void Proc1(Record* ptrValPar) {
    Record* nextRecord = ptrValPar->next;
    *ptrValPar->next = *ptrGlob;
    ptrValPar->intComp = 5;
    nextRecord->intComp = ptrValPar->intComp;
    nextRecord->next = ptrValPar->next;
    Proc3(&nextRecord->next);
    // RunDhrystone set discr to Ident1, and the copy above carries it over, so this branch is
    // taken.
    if (nextRecord->discr == Ident1) {
        nextRecord->intComp = 6;
        Proc6(ptrValPar->enumComp, &nextRecord->enumComp);
        nextRecord->next = ptrGlob->next;
        // Proc7(6, 10, …) stores 10 + 6 + 2 = 18.
        Proc7(nextRecord->intComp, 10, &nextRecord->intComp);
    } else {
        *ptrValPar = *ptrValPar->next;
    }
}

void Proc2(int32_t* intParRef) {
    int32_t intLoc = *intParRef + 10;
    Ident enumLoc = Ident2;
    do {
        // The loop ends only on a pass where ch1Glob is 'A'; Proc5 sets it to that at the start of
        // each run.
        if (ch1Glob == 'A') {
            intLoc -= 1;
            *intParRef = intLoc - intGlob;
            enumLoc = Ident1;
        }
    } while (enumLoc != Ident1);
}

void Proc3(Record** ptrRefPar) {
    if (ptrGlob != nullptr) {
        *ptrRefPar = ptrGlob->next;
    }
    // Stores intGlob + 12, which is 17 while Proc8 leaves intGlob at 5.
    Proc7(10, intGlob, &ptrGlob->intComp);
}

void Proc4() {
    bool boolLoc = ch1Glob == 'A';
    // Uses a bitwise OR on the two bools, so both sides are always evaluated.
    boolGlob = boolLoc | boolGlob;
    ch2Glob = 'B';
}

void Proc5() {
    ch1Glob = 'A';
    boolGlob = false;
}

void Proc6(Ident enumValPar, Ident* enumRefPar) {
    *enumRefPar = enumValPar;
    // Func3 is true only for Ident3; for any other value the result is first set to Ident4, and
    // the switch below may then replace it.
    if (!Func3(enumValPar)) {
        *enumRefPar = Ident4;
    }
    switch (enumValPar) {
        case Ident1:
            *enumRefPar = Ident1;
            break;
        case Ident2:
            *enumRefPar = intGlob > 100 ? Ident1 : Ident4;
            break;
        case Ident3:
            *enumRefPar = Ident2;
            break;
        case Ident4:
            break;
        case Ident5:
            *enumRefPar = Ident3;
            break;
    }
}

void Proc7(int32_t int1ParVal, int32_t int2ParVal, int32_t* intParRef) {
    int32_t intLoc = int1ParVal + 2;
    *intParRef = int2ParVal + intLoc;
}

void Proc8(int32_t arr1Par[50], int32_t arr2Par[50][50], int32_t int1ParVal, int32_t int2ParVal) {
    // From the main loop int1ParVal is 3, so intLoc is 8. The writes touch arr1[8], arr1[9],
    // arr1[38], arr2[8][8..9], arr2[8][7] and arr2[28][8]; intLoc + 30 stays within 50 only while
    // int1ParVal is 14 or less.
    int32_t intLoc = int1ParVal + 5;
    arr1Par[intLoc] = int2ParVal;
    arr1Par[intLoc + 1] = arr1Par[intLoc];
    arr1Par[intLoc + 30] = intLoc;
    for (int32_t intIndex = intLoc; intIndex <= intLoc + 1; ++intIndex) {
        arr2Par[intLoc][intIndex] = intLoc;
    }
    arr2Par[intLoc][intLoc - 1] += 1;
    arr2Par[intLoc + 20][intLoc] = arr1Par[intLoc];
    intGlob = 5;
}

Ident Func1(char ch1ParVal, char ch2ParVal) {
    char ch1Loc = ch1ParVal;
    char ch2Loc = ch1Loc;
    // Returns Ident1 whenever the two characters differ; only a match writes ch1Glob.
    if (ch2Loc != ch2ParVal) {
        return Ident1;
    }
    ch1Glob = ch1Loc;
    return Ident2;
}

bool Func2(const char* str1ParRef, const char* str2ParRef) {
    int32_t intLoc = 2;
    char chLoc = 'A';
    // The loop ends only once Func1 reports different characters. With the strings the main loop
    // passes, index 2 of the first and index 3 of the second differ, so there is one pass.
    while (intLoc <= 2) {
        if (Func1(str1ParRef[intLoc], str2ParRef[intLoc + 1]) == Ident1) {
            chLoc = 'A';
            intLoc += 1;
        }
    }
    if (chLoc >= 'W' && chLoc < 'Z') {
        intLoc = 7;
    }
    if (chLoc == 'R') {
        return true;
    }
    // The main loop's strings first differ at '1' against '2', so the first is smaller, false is
    // returned and intGlob stays unchanged.
    if (std::strcmp(str1ParRef, str2ParRef) > 0) {
        intLoc += 7;
        intGlob = intLoc;
        return true;
    }
    return false;
}

bool Func3(Ident enumParVal) {
    Ident enumLoc = enumParVal;
    return enumLoc == Ident3;
}

}  // namespace dhrystone
}  // namespace korvanti
