// The controls of the editor's dialog template, in creation order, written
// down from the dialog layout, not from yrrn.rc: the resource test compares
// the compiled template with it, the window tests what the running window
// made of it. Kept apart for what the template cannot tell of itself: its
// texts here are UTF-8, so a yrrn.rc read in another code page (or saved in
// one) fails; the classes say which must be stored as ordinals; and a place
// or style changed by mistake in yrrn.rc shows.
#pragma once

#include <windows.h>
// windows.h first: the common control header needs its types.
#include <commctrl.h>

#include "ui/resource.h"

namespace dialog_layout {

enum class ControlClass { kButton, kEdit, kStatic, kComboBox, kListView, kUpDown };

struct TemplateControl {
  ControlClass kind;
  int id;
  const char* text;  // UTF-8; nullptr for the icon, which names resource IDR_MAINFRAME
  short x, y, cx, cy;
  DWORD style;
  DWORD exStyle;
};

inline constexpr char kRightsNotice[] = "(C) 2026 Yrrn developers";

// Style sets of the layout; each control also has WS_CHILD and WS_VISIBLE.
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kListStyle =
    kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_ALIGNLEFT;
inline constexpr DWORD kNumberEdit =
    kChild | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL | ES_NUMBER;
inline constexpr DWORD kNumberEditGroup = kNumberEdit | WS_GROUP;
inline constexpr DWORD kTextEditGroup =
    kChild | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL;
inline constexpr DWORD kUpDownStyle =
    kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
inline constexpr DWORD kUpDownPlain = kUpDownStyle | UDS_NOTHOUSANDS;
inline constexpr DWORD kPushButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
inline constexpr DWORD kDropDownList = kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
inline constexpr DWORD kLabel = kChild | WS_GROUP | SS_CENTER;
inline constexpr DWORD kLabelNoPrefix = kLabel | SS_NOPREFIX;
inline constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
inline constexpr DWORD kIcon = kChild | SS_ICON;

// clang-format off
inline constexpr TemplateControl kMainControls[] = {
    {ControlClass::kListView, IDC_LIST_SAVE, "", 20, 30, 125, 180, kListStyle, WS_EX_STATICEDGE},
    {ControlClass::kEdit, IDC_EDIT_SEARCH, "", 20, 230, 25, 15, kNumberEdit, 0},
    {ControlClass::kUpDown, IDC_SPIN_SEARCH, "", 35, 230, 10, 15, kUpDownStyle, 0},
    {ControlClass::kEdit, IDC_EDIT_MONEY, "", 55, 230, 55, 15, kTextEditGroup, 0},
    {ControlClass::kUpDown, IDC_SPIN_MONEY, "", 100, 230, 10, 15, kUpDownPlain, 0},
    {ControlClass::kEdit, IDC_EDIT_LEVEL, "", 120, 230, 25, 14, kNumberEditGroup, 0},
    {ControlClass::kUpDown, IDC_SPIN_LEVEL, "", 135, 230, 10, 15, kUpDownPlain, 0},
    {ControlClass::kButton, IDC_BUTTON_WRITE_BASIC, u8"書き込み", 20, 260, 50, 15, kPushButton, 0},
    {ControlClass::kButton, IDC_BUTTON_EXTEND, u8"拡張", 90, 260, 55, 15, kPushButton, 0},
    {ControlClass::kListView, IDC_LIST_MEMBER, "", 175, 30, 85, 120, kListStyle, WS_EX_STATICEDGE},
    {ControlClass::kComboBox, IDC_COMBO_CHARACTER, "", 175, 170, 85, 100, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_CLASS, "", 175, 200, 85, 100, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_ATTRIBUTE, "", 175, 230, 85, 70, kDropDownList, 0},
    {ControlClass::kEdit, IDC_EDIT_MEMBER_LEVEL, "", 270, 30, 25, 15, kNumberEdit, 0},
    {ControlClass::kUpDown, IDC_SPIN_MEMBER_LEVEL, "", 285, 30, 10, 15, kUpDownStyle, 0},
    {ControlClass::kEdit, IDC_EDIT_MOVE, "", 305, 30, 25, 15, kNumberEdit, 0},
    {ControlClass::kUpDown, IDC_SPIN_MOVE, "", 320, 30, 10, 15, kUpDownPlain, 0},
    {ControlClass::kEdit, IDC_EDIT_JUMP, "", 340, 30, 25, 15, kNumberEdit, 0},
    {ControlClass::kUpDown, IDC_SPIN_JUMP, "", 355, 30, 10, 15, kUpDownPlain, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL1, "", 270, 70, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL2, "", 270, 85, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL3, "", 270, 100, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL4, "", 270, 115, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL5, "", 270, 130, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL6, "", 270, 145, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL7, "", 270, 160, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_SKILL8, "", 270, 175, 95, 160, kDropDownList, 0},
    {ControlClass::kComboBox, IDC_COMBO_STAGE, "", 270, 210, 95, 150, kDropDownList, 0},
    {ControlClass::kButton, IDC_BUTTON_WRITE_EXTENDED, u8"書き込み", 175, 260, 55, 15, kPushButton, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"セーブデータ選択", 20, 20, 125, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"探索", 20, 220, 25, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"所持金", 55, 220, 55, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"レベル", 120, 220, 25, 10, kLabel, 0},
    {ControlClass::kButton, IDC_STATIC, u8"基本データ", 10, 5, 145, 285, kGroupBox, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"メンバー選択", 175, 20, 80, 10, kLabel, 0},
    {ControlClass::kButton, IDC_STATIC, u8"拡張データ", 165, 5, 210, 285, kGroupBox, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"キャラクター", 175, 160, 85, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"クラス", 175, 190, 85, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"属性", 175, 220, 85, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"移動", 305, 20, 25, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"ジャンプ", 341, 20, 25, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"レベル", 270, 20, 25, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"スキル", 270, 60, 95, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"ステージ", 270, 200, 95, 10, kLabel, 0},
    {ControlClass::kStatic, IDC_STATIC, nullptr, 305, 230, 20, 20, kIcon, 0},
    {ControlClass::kStatic, IDC_STATIC, u8"ゆらりん Version 1.00", 261, 255, 105, 8, kLabelNoPrefix, 0},
    {ControlClass::kStatic, IDC_STATIC, kRightsNotice, 245, 270, 125, 10, kLabel, 0},
};
// clang-format on

}  // namespace dialog_layout
