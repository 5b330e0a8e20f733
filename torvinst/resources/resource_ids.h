// Ids of torvinst's resources, shared by the resource script and the code.
// Plain #defines: the resource compiler reads this file too.
#pragma once

#define TV_IDR_PACKAGE 106   /* the package, of resource type "MYFILE" */
#define TV_IDR_UNINSTALLER 107 /* the uninstaller program, of resource type "MYFILE" */
#define TV_IDI_INSTALLER 108 /* icon group: 32 x 32 and 16 x 16 */
#define TV_IDD_INSTALL 110   /* the install dialog */

/* Controls of the install dialog besides Install (IDOK) and Cancel (IDCANCEL). */
#define TV_IDC_FOLDER 1000
#define TV_IDC_DESKTOP 1002
#define TV_IDC_BROWSE 1003
#define TV_IDC_PROGRESS 1004
