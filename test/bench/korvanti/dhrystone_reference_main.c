/* The main loop of the published Dhrystone 2.1 program, kept as that program
 * is written: plain C, the globals and the two records on the heap, the
 * procedures in the other file (dhrystone_reference_procs.c), and the loop's
 * locals handed over after the loop, where the published program prints
 * them. The kernel benchmark builds both files with the kernels' compiler at
 * -O2 with the calls kept (-fno-inline -fno-ipa-cp -fno-ipa-sra), the
 * published program's own measurement, and compares its time per run with
 * RunDhrystone's. */
#include <stdlib.h>
#include <string.h>

#include "dhrystone_reference.h"
#include "dhrystone_reference_shared.h"

void ReferenceDhrystone(int runs)
{
	int int1Loc = 0, int2Loc = 0, int3Loc = 0;
	char chIndex;
	ref_ident enumLoc = ident1;
	ref_str30 str1Loc, str2Loc;
	int runIndex;

	ref_nextPtrGlob = (ref_record *)malloc(sizeof(ref_record));
	ref_ptrGlob = (ref_record *)malloc(sizeof(ref_record));
	ref_ptrGlob->next = ref_nextPtrGlob;
	ref_ptrGlob->discr = ident1;
	ref_ptrGlob->enumComp = ident3;
	ref_ptrGlob->intComp = 40;
	strcpy(ref_ptrGlob->strComp, "DHRYSTONE PROGRAM, SOME STRING");
	strcpy(str1Loc, "DHRYSTONE PROGRAM, 1'ST STRING");
	ref_arr2Glob[8][7] = 10;

	for (runIndex = 1; runIndex <= runs; ++runIndex) {
		ref_proc5();
		ref_proc4();
		int1Loc = 2;
		int2Loc = 3;
		strcpy(str2Loc, "DHRYSTONE PROGRAM, 2'ND STRING");
		enumLoc = ident2;
		ref_boolGlob = !ref_func2(str1Loc, str2Loc);
		while (int1Loc < int2Loc) {
			int3Loc = 5 * int1Loc - int2Loc;
			ref_proc7(int1Loc, int2Loc, &int3Loc);
			int1Loc += 1;
		}
		ref_proc8(ref_arr1Glob, ref_arr2Glob, int1Loc, int3Loc);
		ref_proc1(ref_ptrGlob);
		for (chIndex = 'A'; chIndex <= ref_ch2Glob; ++chIndex) {
			if (enumLoc == ref_func1(chIndex, 'C')) {
				ref_proc6(ident1, &enumLoc);
				strcpy(str2Loc, "DHRYSTONE PROGRAM, 3'RD STRING");
				int2Loc = runIndex;
				ref_intGlob = runIndex;
			}
		}
		int2Loc = int2Loc * int1Loc;
		int1Loc = int2Loc / int3Loc;
		int2Loc = 7 * (int2Loc - int3Loc) - int1Loc;
		ref_proc2(&int1Loc);
	}

	reference_dhrystone_report(int1Loc, int2Loc, int3Loc, (int)enumLoc, str1Loc, str2Loc);
	free(ref_ptrGlob);
	free(ref_nextPtrGlob);
}
