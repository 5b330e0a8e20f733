// Ids of korvanti's resources, menu commands and dialog controls: the one
// list that the resource script and the code both use. Plain #defines: the
// resource compiler reads this file too.
#pragma once

#define KV_IDI_STOPWATCH 101
#define KV_IDR_MAINMENU 106
#define KV_IDD_DESCRIPTION 108
#define KV_IDB_DESCRIPTION 117
#define KV_IDD_ABOUT 118
#define KV_IDB_CHIP 122
#define KV_IDB_TITLE 123

// Menu 106: File
#define KV_CMD_LOAD 40007
#define KV_CMD_COMPARE 40042
#define KV_CMD_SAVE_AS 40006
#define KV_CMD_EXPORT 40037
#define KV_CMD_PRINT 40008
#define KV_CMD_EXIT 57665
// Test
#define KV_CMD_DHRYSTONES 40039
#define KV_CMD_WHETSTONES 40005
#define KV_CMD_EIGHT_QUEENS 40004
#define KV_CMD_MATRIX_OPERATIONS 40043
#define KV_CMD_NUMBER_CRUNCHING 40040
#define KV_CMD_FLOATING_POINT_UNIT 40036
#define KV_CMD_MEMORY_THROUGHPUT 40002
// Test, Disk throughput: "Drive C" .. "Drive Z" are KV_CMD_DRIVE_C + (letter - 'C')
#define KV_CMD_DRIVE_C 40012
#define KV_CMD_DRIVE_D 40013
#define KV_CMD_DRIVE_E 40014
#define KV_CMD_DRIVE_F 40015
#define KV_CMD_DRIVE_G 40016
#define KV_CMD_DRIVE_H 40017
#define KV_CMD_DRIVE_I 40018
#define KV_CMD_DRIVE_J 40019
#define KV_CMD_DRIVE_K 40020
#define KV_CMD_DRIVE_L 40021
#define KV_CMD_DRIVE_M 40022
#define KV_CMD_DRIVE_N 40023
#define KV_CMD_DRIVE_O 40024
#define KV_CMD_DRIVE_P 40025
#define KV_CMD_DRIVE_Q 40026
#define KV_CMD_DRIVE_R 40027
#define KV_CMD_DRIVE_S 40028
#define KV_CMD_DRIVE_T 40029
#define KV_CMD_DRIVE_U 40030
#define KV_CMD_DRIVE_V 40031
#define KV_CMD_DRIVE_W 40032
#define KV_CMD_DRIVE_X 40033
#define KV_CMD_DRIVE_Y 40034
#define KV_CMD_DRIVE_Z 40035
#define KV_CMD_RUN_CHECKED_TESTS 40003
// Options
#define KV_CMD_LONG_TESTS 40038
#define KV_CMD_ENTER_DESCRIPTION 40044
#define KV_CMD_SHOW_DESCRIPTION 40045
// Info
#define KV_CMD_HELP 57670
#define KV_CMD_ABOUT 57664

// Dialog 108: the general description boxes
#define KV_IDC_BRAND 1001
#define KV_IDC_MODEL 1000
#define KV_IDC_MOTHERBOARD 1009
#define KV_IDC_CPU 1002
#define KV_IDC_INTERNAL_CLOCK 1003
#define KV_IDC_EXTERNAL_CLOCK 1024
#define KV_IDC_CACHE_SIZE 1004
#define KV_IDC_CACHE_TYPE 1005
#define KV_IDC_RAM_SIZE 1007
#define KV_IDC_RAM_TYPE 1008
#define KV_IDC_RAM_SPEED 1011
#define KV_IDC_OS 1014
// Dialog 108: the drive entry
#define KV_IDC_DRIVE_LETTER 1020
#define KV_IDC_DRIVE_SPIN 1023
#define KV_IDC_DRIVE_DELETE 1026
#define KV_IDC_HARDDISK 1012
#define KV_IDC_CONTROLLER 1013
#define KV_IDC_DRIVER 1010
