// Resource ids of the framework's test program, shared by its .rc and code.
#pragma once

#define IDS_MENU_TEXT 101
#define IDD_TEST 200

#define IDC_LIST 1001
#define IDC_EDIT 1002
#define IDC_BUTTON 1009
#define IDC_SPIN 1012
#define IDC_COMBO 1018
