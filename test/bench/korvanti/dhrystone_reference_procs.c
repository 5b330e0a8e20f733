/* The procedures and functions of the published Dhrystone 2.1 program, apart
 * from its main loop (dhrystone_reference_main.c), as it is published. */
#include <string.h>

#include "dhrystone_reference_shared.h"

/* Defines the globals shared with the main loop and the procedures it calls on each run, which
   pass state mostly through those globals. ref_proc5 and ref_proc4 set the character and boolean
   globals at the start of a run, ref_proc8 sets ref_intGlob to 5, and ref_proc1 rewrites the
   records reached from ref_ptrGlob through ref_proc3, ref_proc6 and ref_proc7. Both records must
   be allocated before ref_proc1 or ref_proc3 runs. */
ref_record *ref_ptrGlob;
ref_record *ref_nextPtrGlob;
int ref_intGlob;
int ref_boolGlob;
char ref_ch1Glob;
char ref_ch2Glob;
int ref_arr1Glob[50];
int ref_arr2Glob[50][50];

void ref_proc1(ref_record *ptrValPar)
{
	/* Saved first, because the record copy below overwrites the next record's own next field. */
	ref_record *nextRecord = ptrValPar->next;

	*ptrValPar->next = *ref_ptrGlob;
	ptrValPar->intComp = 5;
	nextRecord->intComp = ptrValPar->intComp;
	nextRecord->next = ptrValPar->next;
	ref_proc3(&nextRecord->next);
	if (nextRecord->discr == ident1) {
		nextRecord->intComp = 6;
		ref_proc6(ptrValPar->enumComp, &nextRecord->enumComp);
		nextRecord->next = ref_ptrGlob->next;
		ref_proc7(nextRecord->intComp, 10, &nextRecord->intComp);
	} else {
		*ptrValPar = *ptrValPar->next;
	}
}

void ref_proc2(int *intParRef)
{
	int intLoc = *intParRef + 10;
	ref_ident enumLoc = ident2;

	/* Ends only once ref_ch1Glob is 'A', as ref_proc5 sets it. Example: *intParRef 3 with
	   ref_intGlob 5 gives 3 + 10 - 1 - 5 = 7. */
	do {
		if (ref_ch1Glob == 'A') {
			intLoc -= 1;
			*intParRef = intLoc - ref_intGlob;
			enumLoc = ident1;
		}
	} while (enumLoc != ident1);
}

void ref_proc3(ref_record **ptrRefPar)
{
	if (ref_ptrGlob != NULL)
		*ptrRefPar = ref_ptrGlob->next;
	ref_proc7(10, ref_intGlob, &ref_ptrGlob->intComp);
}

void ref_proc4(void)
{
	int boolLoc = ref_ch1Glob == 'A';

	ref_boolGlob = boolLoc | ref_boolGlob;
	ref_ch2Glob = 'B';
}

void ref_proc5(void)
{
	ref_ch1Glob = 'A';
	ref_boolGlob = 0;
}

void ref_proc6(ref_ident enumValPar, ref_ident *enumRefPar)
{
	*enumRefPar = enumValPar;
	/* Every enumerator except ident4 is overridden by the switch, so ident4 in gives ident4 out.
	   ident2 with ref_intGlob 5 also gives ident4. */
	if (!ref_func3(enumValPar))
		*enumRefPar = ident4;
	switch (enumValPar) {
	case ident1:
		*enumRefPar = ident1;
		break;
	case ident2:
		*enumRefPar = ref_intGlob > 100 ? ident1 : ident4;
		break;
	case ident3:
		*enumRefPar = ident2;
		break;
	case ident4:
		break;
	case ident5:
		*enumRefPar = ident3;
		break;
	}
}

void ref_proc7(int int1ParVal, int int2ParVal, int *intParRef)
{
	int intLoc = int1ParVal + 2;

	*intParRef = int2ParVal + intLoc;
}

void ref_proc8(int arr1Par[50], int arr2Par[50][50], int int1ParVal, int int2ParVal)
{
	int intLoc = int1ParVal + 5;
	int intIndex;

	/* With int1ParVal 3, intLoc is 8: this touches arr1Par[8], [9], [38] and arr2Par rows 8 and
	   28. Indexes reach intLoc + 30, so int1ParVal must stay within -4 to 14. */
	arr1Par[intLoc] = int2ParVal;
	arr1Par[intLoc + 1] = arr1Par[intLoc];
	arr1Par[intLoc + 30] = intLoc;
	for (intIndex = intLoc; intIndex <= intLoc + 1; ++intIndex)
		arr2Par[intLoc][intIndex] = intLoc;
	arr2Par[intLoc][intLoc - 1] += 1;
	arr2Par[intLoc + 20][intLoc] = arr1Par[intLoc];
	ref_intGlob = 5;
}

ref_ident ref_func1(char ch1ParVal, char ch2ParVal)
{
	char ch1Loc = ch1ParVal;
	char ch2Loc = ch1Loc;

	if (ch2Loc != ch2ParVal)
		return ident1;
	ref_ch1Glob = ch1Loc;
	return ident2;
}

int ref_func2(const char *str1ParRef, const char *str2ParRef)
{
	int intLoc = 2;
	char chLoc = 'A';

	/* Leaves only once ref_func1 sees differing characters. chLoc is only ever 'A', so the two
	   tests after the loop never hold and the result comes from strcmp. */
	while (intLoc <= 2) {
		if (ref_func1(str1ParRef[intLoc], str2ParRef[intLoc + 1]) == ident1) {
			chLoc = 'A';
			intLoc += 1;
		}
	}
	if (chLoc >= 'W' && chLoc < 'Z')
		intLoc = 7;
	if (chLoc == 'R')
		return 1;
	if (strcmp(str1ParRef, str2ParRef) > 0) {
		intLoc += 7;
		ref_intGlob = intLoc;
		return 1;
	}
	return 0;
}

int ref_func3(ref_ident enumParVal)
{
	ref_ident enumLoc = enumParVal;

	return enumLoc == ident3;
}
