/* The published Dhrystone 2.1 program in its own form and layout, as the
 * yardstick of RunDhrystone (see dhrystone_reference_main.c). */
#ifndef KORVANTI_DHRYSTONE_REFERENCE_H
#define KORVANTI_DHRYSTONE_REFERENCE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Receives the main loop's locals after the loop, where the published
 * program prints them; defined by the user of the reference, out of the
 * reference's sight. */
void reference_dhrystone_report(int int1, int int2, int int3, int enumLoc, const char *str1, const char *str2);

/* Sets up the records and runs the loop body `runs` times, untimed. */
void ReferenceDhrystone(int runs);

#ifdef __cplusplus
}
#endif

#endif
