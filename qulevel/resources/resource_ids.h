// Ids of qulevel's resources, shared by the resource script and the code.
// Plain #defines: the resource compiler reads this file too.
#pragma once

#define QL_IDI_LEVEL 10            // icon group: six images
#define QL_IDD_LEVEL 77            // LevelDialog: the check box, OK and Cancel
#define QL_IDD_PALETTE_NOTICE 78   // PaletteNotice: how to raise the display's colours
#define QL_IDC_ALL_COLORS 1001     // "Show icons using all possible colors."
#define QL_IDS_RESTART 3           // the restart message after a change
