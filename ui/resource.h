// Resource ids shared by yrrn.rc and the dialog code. Plain #defines only:
// windres reads this file too.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialogs, strings and the icon.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_YRRN_DIALOG 102
#define IDR_MAINFRAME 128

// Command of the about item in the system menu; its low four bits are clear,
// as the system reserves them.
#define IDM_ABOUTBOX 0x0010
#define IDM_UNDO 0x0020

// Basic-data panel.
#define IDC_LIST_SAVE 1001
#define IDC_EDIT_SEARCH 1002
#define IDC_EDIT_MONEY 1003
#define IDC_EDIT_LEVEL 1004
#define IDC_BUTTON_EXTEND 1008
#define IDC_BUTTON_WRITE_BASIC 1009
#define IDC_SPIN_SEARCH 1012
#define IDC_SPIN_MONEY 1013
#define IDC_SPIN_LEVEL 1014

// Extended-data panel.
#define IDC_LIST_MEMBER 1017
#define IDC_COMBO_CHARACTER 1018
#define IDC_BUTTON_WRITE_EXTENDED 1019
#define IDC_COMBO_CLASS 1020
#define IDC_COMBO_ATTRIBUTE 1021
#define IDC_EDIT_MOVE 1022
#define IDC_SPIN_MOVE 1023
#define IDC_EDIT_JUMP 1024
#define IDC_SPIN_JUMP 1025
#define IDC_EDIT_MEMBER_LEVEL 1026
#define IDC_SPIN_MEMBER_LEVEL 1027
// The skill ids are not consecutive: 1032 and 1037 lie between them.
#define IDC_COMBO_SKILL1 1029
#define IDC_COMBO_SKILL2 1030
#define IDC_COMBO_SKILL3 1031
#define IDC_COMBO_SKILL4 1033
#define IDC_COMBO_SKILL5 1034
#define IDC_COMBO_SKILL6 1035
#define IDC_COMBO_SKILL7 1036
#define IDC_COMBO_STAGE 1037
#define IDC_COMBO_SKILL8 1038
