// The editor window as a player first sees it: built from its template,
// initialised, titled and narrowed to the basic panel.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/sjis.h"
#include "ui/about_dlg.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

struct Control {
  const char* className;
  int id;
  const char* text;  // UTF-8
  int x, y, cx, cy;
  DWORD style;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kList =
    kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_ALIGNLEFT;
constexpr DWORD kNumber = kChild | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL | ES_NUMBER;
constexpr DWORD kNumberGroup = kNumber | WS_GROUP;
constexpr DWORD kTextGroup = kChild | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL;
constexpr DWORD kUpDown = kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
constexpr DWORD kUpDownPlain = kUpDown | UDS_NOTHOUSANDS;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kDropDown = kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr DWORD kLabel = kChild | WS_GROUP | SS_CENTER;
constexpr DWORD kLabelNoPrefix = kLabel | SS_NOPREFIX;
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
constexpr DWORD kIcon = kChild | SS_ICON;

const char kLv[] = "SysListView32";
const char kUd[] = "msctls_updown32";

// The window's controls in creation order.
const Control kControls[] = {
    {kLv, 1001, "", 20, 30, 125, 180, kList},
    {"Edit", 1002, "", 20, 230, 25, 15, kNumber},
    {kUd, 1012, "", 35, 230, 10, 15, kUpDown},
    {"Edit", 1003, "", 55, 230, 55, 15, kTextGroup},
    {kUd, 1013, "", 100, 230, 10, 15, kUpDownPlain},
    {"Edit", 1004, "", 120, 230, 25, 14, kNumberGroup},
    {kUd, 1014, "", 135, 230, 10, 15, kUpDownPlain},
    {"Button", 1009, u8"書き込み", 20, 260, 50, 15, kPush},
    {"Button", 1008, u8"拡張", 90, 260, 55, 15, kPush},
    {kLv, 1017, "", 175, 30, 85, 120, kList},
    {"ComboBox", 1018, "", 175, 170, 85, 100, kDropDown},
    {"ComboBox", 1020, "", 175, 200, 85, 100, kDropDown},
    {"ComboBox", 1021, "", 175, 230, 85, 70, kDropDown},
    {"Edit", 1026, "", 270, 30, 25, 15, kNumber},
    {kUd, 1027, "", 285, 30, 10, 15, kUpDown},
    {"Edit", 1022, "", 305, 30, 25, 15, kNumber},
    {kUd, 1023, "", 320, 30, 10, 15, kUpDownPlain},
    {"Edit", 1024, "", 340, 30, 25, 15, kNumber},
    {kUd, 1025, "", 355, 30, 10, 15, kUpDownPlain},
    {"ComboBox", 1029, "", 270, 70, 95, 160, kDropDown},
    {"ComboBox", 1030, "", 270, 85, 95, 160, kDropDown},
    {"ComboBox", 1031, "", 270, 100, 95, 160, kDropDown},
    {"ComboBox", 1033, "", 270, 115, 95, 160, kDropDown},
    {"ComboBox", 1034, "", 270, 130, 95, 160, kDropDown},
    {"ComboBox", 1035, "", 270, 145, 95, 160, kDropDown},
    {"ComboBox", 1036, "", 270, 160, 95, 160, kDropDown},
    {"ComboBox", 1038, "", 270, 175, 95, 160, kDropDown},
    {"ComboBox", 1037, "", 270, 210, 95, 150, kDropDown},
    {"Button", 1019, u8"書き込み", 175, 260, 55, 15, kPush},
    {"Static", -1, u8"セーブデータ選択", 20, 20, 125, 10, kLabel},
    {"Static", -1, u8"探索", 20, 220, 25, 10, kLabel},
    {"Static", -1, u8"所持金", 55, 220, 55, 10, kLabel},
    {"Static", -1, u8"レベル", 120, 220, 25, 10, kLabel},
    {"Button", -1, u8"基本データ", 10, 5, 145, 285, kGroupBox},
    {"Static", -1, u8"メンバー選択", 175, 20, 80, 10, kLabel},
    {"Button", -1, u8"拡張データ", 165, 5, 210, 285, kGroupBox},
    {"Static", -1, u8"キャラクター", 175, 160, 85, 10, kLabel},
    {"Static", -1, u8"クラス", 175, 190, 85, 10, kLabel},
    {"Static", -1, u8"属性", 175, 220, 85, 10, kLabel},
    {"Static", -1, u8"移動", 305, 20, 25, 10, kLabel},
    {"Static", -1, u8"ジャンプ", 341, 20, 25, 10, kLabel},
    {"Static", -1, u8"レベル", 270, 20, 25, 10, kLabel},
    {"Static", -1, u8"スキル", 270, 60, 95, 10, kLabel},
    {"Static", -1, u8"ステージ", 270, 200, 95, 10, kLabel},
    {"Static", -1, nullptr, 305, 230, 20, 20, kIcon},
    {"Static", -1, u8"ゆらりん Version 1.00", 261, 255, 105, 8, kLabelNoPrefix},
    {"Static", -1, nullptr, 245, 270, 125, 10, kLabel},
};

std::vector<HWND> Children(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

TEST(EditorWindow, ControlsAreThoseOfTheTemplate) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    const std::vector<HWND> children = Children(window);
    ASSERT_EQ(children.size(), std::size(kControls));
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Control& c = kControls[i];
      SCOPED_TRACE(testing::Message() << "control " << i + 1 << " id " << c.id);
      HWND child = children[i];
      char className[64] = {};
      GetClassNameA(child, className, sizeof className);
      EXPECT_STREQ(className, c.className);
      EXPECT_EQ(GetDlgCtrlID(child), c.id);
      // The dialog manager turns a border into a sunken edge, and moves the
      // default push-button style to the button with the focus.
      // A combo's scroll bar belongs to its list.
      DWORD expected = c.style & ~WS_BORDER;
      if (std::strcmp(c.className, "ComboBox") == 0) expected &= ~WS_VSCROLL;
      if (expected & BS_DEFPUSHBUTTON) expected &= ~BS_DEFPUSHBUTTON;
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
      EXPECT_EQ(style & expected, expected) << std::hex << style;
      if (c.style & WS_BORDER) {
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_EXSTYLE));
        EXPECT_TRUE((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE)) << std::hex << exStyle;
      }
      if (std::strcmp(c.className, "Edit") == 0 || std::strcmp(c.className, "ComboBox") == 0) {
        EXPECT_EQ(style & (ES_NUMBER | CBS_SORT), c.style & (ES_NUMBER | CBS_SORT));
      }
      if (c.text != nullptr && c.className != std::string(kLv)) {
        EXPECT_EQ(GetText(child), Sjis(c.text));
      }
      // Up-downs sit at their buddies' right edge and closed combos are
      // shorter than their lists; everything else is where the template puts it.
      // An icon static takes the icon's size.
      if (c.className != std::string(kUd) && std::strcmp(c.className, "ComboBox") != 0 &&
          c.style != kIcon) {
        // Position and size are converted from dialog units separately.
        RECT origin = {c.x, c.y, c.cx, c.cy};
        MapDialogRect(window, &origin);
        RECT actual = WindowRect(child);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, origin.left);
        EXPECT_EQ(actual.top, origin.top);
        EXPECT_EQ(actual.bottom - actual.top, origin.bottom);
        // An edit gives up its right part to the up-down that follows it:
        // together they span the edit's template width.
        const bool hasUpDown =
            i + 1 < children.size() && kControls[i + 1].className == std::string(kUd);
        if (hasUpDown) {
          RECT updown = WindowRect(children[i + 1]);
          MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&updown), 2);
          EXPECT_LT(actual.right - actual.left, origin.right);
          EXPECT_LE(updown.left, actual.right);
          EXPECT_GE(updown.right, actual.right);
        } else {
          EXPECT_EQ(actual.right - actual.left, origin.right);
        }
      }
      EXPECT_TRUE(IsWindowEnabled(child));
    }
    const int moneyId = 1003;
    EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(window, moneyId), GWL_STYLE) & ES_NUMBER, 0);
  });
}

TEST(EditorWindow, DataControlsUseTheElevenPointFont) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    const int dataIds[] = {1001, 1002, 1003, 1004, 1017, 1018, 1020, 1021, 1026, 1022,
                           1024, 1029, 1030, 1031, 1033, 1034, 1035, 1036, 1038, 1037};
    HFONT dataFont = reinterpret_cast<HFONT>(SendDlgItemMessageA(window, 1001, WM_GETFONT, 0, 0));
    ASSERT_NE(dataFont, nullptr);
    LOGFONTA font = {};
    GetObjectA(dataFont, sizeof font, &font);
    EXPECT_EQ(std::string(font.lfFaceName), Sjis(u8"ＭＳ ゴシック"));
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(font.lfHeight, -MulDiv(110, GetDeviceCaps(screen, LOGPIXELSY), 720));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.lfWeight, 0);

    HFONT templateFont = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    EXPECT_NE(templateFont, dataFont);
    int withDataFont = 0;
    for (HWND child : Children(window)) {
      const bool isData = std::find(std::begin(dataIds), std::end(dataIds), GetDlgCtrlID(child)) !=
                          std::end(dataIds);
      HFONT used = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
      char className[64] = {};
      GetClassNameA(child, className, sizeof className);
      if (isData) {
        EXPECT_EQ(used, dataFont) << GetDlgCtrlID(child);
        ++withDataFont;
      } else if (std::string(className) != kUd &&
                 (GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
        EXPECT_EQ(used, templateFont) << className << " " << GetDlgCtrlID(child);
      }
    }
    EXPECT_EQ(withDataFont, 20);
  });
}

TEST(EditorWindow, CombosHoldTheirTablesUnsortedWithNothingSelected) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    struct ComboCase {
      int id;
      int count;
      int row;
      const char* text;
    };
    const ComboCase cases[] = {
        {1018, 32, 31, u8"ランディス"},
        {1018, 32, 2, u8"--------"},
        {1020, 7, 6, u8"ファイター(*)"},
        {1021, 6, 5, u8"闇"},
        {1029, 84, 45, u8"ソニックショット"},
        {1038, 84, 83, u8"--------"},
        {1033, 84, 44, u8"殴る（グラップラー）"},
        {1037, 26, 25, u8"エピローグ"},
        {1037, 26, 0, u8"レジッタ"},
    };
    for (const ComboCase& c : cases) {
      HWND combo = GetDlgItem(window, c.id);
      EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), c.count) << c.id;
      char text[64] = {};
      SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(c.row), reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(std::string(text), Sjis(c.text)) << c.id << " row " << c.row;
      EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << c.id;
    }
  });
}

TEST(EditorWindow, ListColumnsFollowTheMeasuredWidths) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    HWND saves = GetDlgItem(window, 1001);
    HWND members = GetDlgItem(window, 1017);
    RECT client;
    GetClientRect(saves, &client);
    const int w = client.right;
    EXPECT_EQ(SendMessageA(saves, LVM_GETCOLUMNWIDTH, 0, 0), w / 2 - 8);
    EXPECT_EQ(SendMessageA(saves, LVM_GETCOLUMNWIDTH, 1, 0), w / 2 - 7);
    GetClientRect(members, &client);
    EXPECT_EQ(SendMessageA(members, LVM_GETCOLUMNWIDTH, 0, 0), client.right);

    struct Heading {
      HWND list;
      int column;
      const char* text;
      int format;
    };
    const Heading headings[] = {{saves, 0, u8"データ名", LVCFMT_CENTER},
                                {saves, 1, u8"ステージ", LVCFMT_LEFT},
                                {members, 0, u8"メンバー名", LVCFMT_LEFT}};
    for (const Heading& h : headings) {
      char text[64] = {};
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT | LVCF_FMT;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      ASSERT_TRUE(SendMessageA(h.list, LVM_GETCOLUMNA, static_cast<WPARAM>(h.column),
                               reinterpret_cast<LPARAM>(&column)));
      EXPECT_EQ(std::string(text), Sjis(h.text));
      // The list view draws its first column left-aligned whatever it is asked.
      if (h.column > 0) {
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, h.format);
      }
    }
    EXPECT_FALSE(SendMessageA(saves, LVM_GETCOLUMNWIDTH, 2, 0));
    const DWORD extended =
        static_cast<DWORD>(SendMessageA(saves, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT));
    EXPECT_EQ(extended & (LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE),
              0u);
  });
}

TEST(EditorWindow, SpinRangesMatchTheWriteLimits) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    struct Range {
      int id, low, high;
    };
    const Range ranges[] = {{1012, 0, 20}, {1013, 0, 10000}, {1014, 1, 99},
                            {1027, 1, 99}, {1023, 3, 9},     {1025, 2, 8}};
    for (const Range& r : ranges) {
      int low = -1, high = -1;
      SendDlgItemMessageA(window, r.id, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                          reinterpret_cast<LPARAM>(&high));
      EXPECT_EQ(low, r.low) << r.id;
      EXPECT_EQ(high, r.high) << r.id;
    }
  });
}

// A dialog procedure that handles nothing. A function, not a lambda: on
// 32-bit Windows a DLGPROC is stdcall (CALLBACK), which a lambda is not.
INT_PTR CALLBACK HandleNothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(EditorWindow, TitleAndCompactWidthKeepTheTemplatePlacement) {
  GameFolder game;
  // The window the dialog manager makes from the bare template.
  HWND reference = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_YRRN_DIALOG),
                                      nullptr, HandleNothing, 0);
  ASSERT_NE(reference, nullptr);
  const RECT templateRect = WindowRect(reference);
  DestroyWindow(reference);

  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    const std::string title = GetText(window);
    EXPECT_EQ(title, Sjis(u8"ゆらりん－Ver 1.00"));
    EXPECT_NE(title.find("\x81\x7C"), std::string::npos);  // the full-width dash
    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, 295);
    EXPECT_GT(templateRect.right - templateRect.left, 295);
    EXPECT_EQ(rect.left, templateRect.left);
    EXPECT_EQ(rect.top, templateRect.top);
    EXPECT_EQ(rect.bottom - rect.top, templateRect.bottom - templateRect.top);
    EXPECT_FALSE(dlg.extended());
    EXPECT_EQ(GetText(window, 1008), Sjis(u8"拡張"));
    EXPECT_EQ(GetFocus(), GetDlgItem(window, 1001));
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0),
              SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
  });
}

TEST(EditorWindow, SystemMenuEndsWithTheAboutItemAndAGreyedUndo) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    HMENU menu = GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 3);
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(count - 2), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(std::string(text), Sjis(u8"バージョン情報 Yrrn(&A)..."));
    EXPECT_EQ(GetMenuItemID(menu, count - 2), 0x10u);
    GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(std::string(text), Sjis(u8"元に戻す\tCtrl+Z"));
    EXPECT_EQ(GetMenuItemID(menu, count - 1), 0x20u);
    EXPECT_TRUE(GetMenuState(menu, 0x20, MF_BYCOMMAND) & MF_GRAYED);
    MENUITEMINFOA separator = {};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, static_cast<UINT>(count - 3), TRUE, &separator);
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
  });
}

TEST(EditorWindow, AboutCommandsOpenTheAboutBoxWhichEscAndEnterClose) {
  GameFolder game;
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    struct Case {
      WPARAM command;
      int key;
    };
    const Case cases[] = {{0x10, VK_ESCAPE}, {0x1F, VK_RETURN}, {0x10, VK_RETURN}};
    for (const Case& c : cases) {
      boxes.AnswerKey(c.key);
      SendMessageA(window, WM_SYSCOMMAND, c.command, 0);
      const std::vector<BoxSeen> seen = boxes.Take();
      ASSERT_EQ(seen.size(), 1u) << c.command;
      EXPECT_EQ(seen[0].caption, Sjis(u8"バージョン情報 Yrrn"));
      EXPECT_FALSE(seen[0].isMessageBox);
      EXPECT_FALSE(seen[0].ownerEnabled) << "the main window must wait for the box";
      EXPECT_TRUE(IsWindowEnabled(window));
    }
    // Other system commands keep their own meaning: no box opens.
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(boxes.Take().empty());
  });
}

TEST(EditorWindow, SaveListShowsEveryPartyFileWithItsStage) {
  GameFolder game;
  game.WriteSave("party001.dat", PartyBytes().Stage(3).bytes);
  game.WriteSave("PARTY002.DAT", PartyBytes().Stage(7).bytes);
  game.WriteSave("party003.dat", PartyBytes(1908).bytes);  // too short to be a save
  game.MakeSaveFolder("party004.dat");
  game.WriteSave("party005.dat", PartyBytes().Stage(25).bytes);
  game.WriteSave("party06.dat", PartyBytes().Stage(1).bytes);  // not a party file name
  WithEditor([](HWND window, CSaveEditorDlg& dlg) {
    HWND list = GetDlgItem(window, 1001);
    struct Row {
      const char* name;
      const char* stage;
    };
    const Row rows[] = {{"party001.dat", u8"ダラント"},
                        {"PARTY002.DAT", u8"グランダ"},
                        {"party003.dat", ""},
                        {"party004.dat", ""},
                        {"party005.dat", u8"エピローグ"}};
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(std::size(rows)));
    ASSERT_EQ(dlg.catalogue().count, static_cast<int>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
      EXPECT_EQ(ListText(window, IDC_LIST_SAVE, i), rows[i].name);
      EXPECT_EQ(ListText(window, IDC_LIST_SAVE, i, 1), Sjis(rows[i].stage)) << i;
      EXPECT_FALSE(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED));
    }
    EXPECT_EQ(dlg.currentSaveRow(), -1);
    EXPECT_EQ(dlg.currentMemberRow(), -1);
    EXPECT_EQ(SendMessageA(GetDlgItem(window, 1017), LVM_GETITEMCOUNT, 0, 0), 0);
  });
}

TEST(EditorWindow, OneSaveFileIsListedAndNoneLeavesTheListEmpty) {
  for (int files : {0, 1}) {
    GameFolder game;
    if (files == 1) game.WriteSave("party001.dat", PartyBytes().Stage(0).bytes);
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      EXPECT_EQ(SendDlgItemMessageA(window, 1001, LVM_GETITEMCOUNT, 0, 0), files);
    });
  }
}

}  // namespace

namespace {

TEST(EditorWindow, MinimisedWindowPaintsAndDragsTheApplicationIcon) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    const LRESULT icon = SendMessageA(window, WM_GETICON, ICON_BIG, 0);
    EXPECT_EQ(SendMessageA(window, WM_QUERYDRAGICON, 0, 0), icon);
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window));
    // Painting while minimised must validate the window, or it would be
    // asked to paint for ever.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
  });
}

}  // namespace
