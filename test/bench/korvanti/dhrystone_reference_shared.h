/* The types and globals that the two files of the reference Dhrystone
 * program share, as the published program declares them in its header. */
#ifndef KORVANTI_DHRYSTONE_REFERENCE_SHARED_H
#define KORVANTI_DHRYSTONE_REFERENCE_SHARED_H

typedef enum { ident1, ident2, ident3, ident4, ident5 } ref_ident;

typedef char ref_str30[31];

typedef struct ref_record {
	struct ref_record *next;
	ref_ident discr;
	ref_ident enumComp;
	int intComp;
	ref_str30 strComp;
} ref_record;

extern ref_record *ref_ptrGlob;
extern ref_record *ref_nextPtrGlob;
extern int ref_intGlob;
extern int ref_boolGlob;
extern char ref_ch1Glob;
extern char ref_ch2Glob;
extern int ref_arr1Glob[50];
extern int ref_arr2Glob[50][50];

void ref_proc1(ref_record *ptrValPar);
void ref_proc2(int *intParRef);
void ref_proc3(ref_record **ptrRefPar);
void ref_proc4(void);
void ref_proc5(void);
void ref_proc6(ref_ident enumValPar, ref_ident *enumRefPar);
void ref_proc7(int int1ParVal, int int2ParVal, int *intParRef);
void ref_proc8(int arr1Par[50], int arr2Par[50][50], int int1ParVal, int int2ParVal);
ref_ident ref_func1(char ch1ParVal, char ch2ParVal);
int ref_func2(const char *str1ParRef, const char *str2ParRef);
int ref_func3(ref_ident enumParVal);

#endif
