// The editor window as a player first sees it: built from its template,
// initialised, titled and narrowed to the basic panel.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/party_offsets.h"
#include "testsupport/shown_texts.h"
#include "testsupport/sjis.h"
#include "ui/about_dlg.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"
#include "ui/tests/main_dialog_controls.h"

namespace {

using namespace dialog_layout;

// The class a window of the kind has once made.
const char* WindowClass(ControlClass kind) {
  switch (kind) {
    case ControlClass::kButton:
      return "Button";
    case ControlClass::kEdit:
      return "Edit";
    case ControlClass::kStatic:
      return "Static";
    case ControlClass::kComboBox:
      return "ComboBox";
    case ControlClass::kListView:
      return "SysListView32";
    case ControlClass::kUpDown:
      return "msctls_updown32";
  }
  return "?";
}

std::vector<HWND> Children(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// The left edge, in dialog units, of the extended panel: its group box, the
// rightmost of the template's group boxes.
int ExtendedPanelLeft() {
  int left = -1;
  for (const TemplateControl& c : kMainControls) {
    if (c.style == kGroupBox && c.x > left) left = c.x;
  }
  return left;
}

// The order in which the dialog is first painted and its combos first get a
// string, from hooks on this thread: sent messages (a paint forced by
// RedrawWindow) and those the loop takes from the queue (a paint it makes).
struct FirstEvents {
  int next = 0;
  int paint = -1;
  int comboString = -1;
};
FirstEvents* firstEvents = nullptr;

void NoteMessage(HWND window, UINT message) {
  if (firstEvents == nullptr) return;
  if (message == WM_PAINT && firstEvents->paint < 0 && GetAncestor(window, GA_ROOT) == window &&
      GetDlgItem(window, IDC_LIST_SAVE) != nullptr) {
    firstEvents->paint = firstEvents->next++;
  }
  if ((message == CB_ADDSTRING || message == CB_INSERTSTRING) && firstEvents->comboString < 0) {
    firstEvents->comboString = firstEvents->next++;
  }
}

LRESULT CALLBACK SentHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    NoteMessage(sent->hwnd, sent->message);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK TakenHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const MSG* taken = reinterpret_cast<const MSG*>(lParam);
    NoteMessage(taken->hwnd, taken->message);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(EditorWindow, IsDrawnBeforeItsHiddenPanelIsFilled) {
  GameFolder game;
  FirstEvents events;
  firstEvents = &events;
  HHOOK sent = SetWindowsHookExA(WH_CALLWNDPROC, &SentHook, nullptr, GetCurrentThreadId());
  HHOOK taken = SetWindowsHookExA(WH_GETMESSAGE, &TakenHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(sent, nullptr);
  ASSERT_NE(taken, nullptr);
  WithEditor([](HWND window, CSaveEditorDlg&) {
    EXPECT_GT(SendDlgItemMessageA(window, IDC_COMBO_STAGE, CB_GETCOUNT, 0, 0), 0);
  });
  UnhookWindowsHookEx(sent);
  UnhookWindowsHookEx(taken);
  firstEvents = nullptr;
  ASSERT_GE(events.paint, 0) << "the window was never painted";
  ASSERT_GE(events.comboString, 0) << "no combo got a string";
  EXPECT_LT(events.paint, events.comboString);
}

TEST(EditorWindow, ControlsAreThoseOfTheTemplate) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    const std::vector<HWND> children = Children(window);
    ASSERT_EQ(children.size(), std::size(kMainControls));
    for (std::size_t i = 0; i < children.size(); ++i) {
      const TemplateControl& c = kMainControls[i];
      SCOPED_TRACE(testing::Message() << "control " << i + 1 << " id " << c.id);
      HWND child = children[i];
      char className[64] = {};
      GetClassNameA(child, className, sizeof className);
      EXPECT_STREQ(className, WindowClass(c.kind));
      EXPECT_EQ(GetDlgCtrlID(child), c.id);
      // The dialog manager turns a border into a sunken edge, and moves the
      // default push-button style to the button with the focus.
      // A combo's scroll bar belongs to its list.
      DWORD expected = c.style & ~WS_BORDER;
      if (c.kind == ControlClass::kComboBox) expected &= ~WS_VSCROLL;
      // The compact view hides what takes input in the extended panel
      // (EachViewShowsItsControlsWholeInsideTheClientArea).
      if (c.x >= ExtendedPanelLeft()) expected &= ~WS_VISIBLE;
      if (expected & BS_DEFPUSHBUTTON) expected &= ~BS_DEFPUSHBUTTON;
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
      EXPECT_EQ(style & expected, expected) << std::hex << style;
      if (c.style & WS_BORDER) {
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_EXSTYLE));
        EXPECT_TRUE((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE)) << std::hex << exStyle;
      }
      if (c.kind == ControlClass::kEdit || c.kind == ControlClass::kComboBox) {
        EXPECT_EQ(style & (ES_NUMBER | CBS_SORT), c.style & (ES_NUMBER | CBS_SORT));
      }
      if (c.text != nullptr && c.kind != ControlClass::kListView) {
        EXPECT_EQ(GetText(child), Sjis(c.text));
      }
      // Up-downs sit at their buddies' right edge and closed combos are
      // shorter than their lists; everything else is where the template puts it.
      // An icon static takes the icon's size.
      if (c.kind != ControlClass::kUpDown && c.kind != ControlClass::kComboBox &&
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
            i + 1 < children.size() && kMainControls[i + 1].kind == ControlClass::kUpDown;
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
    EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(window, IDC_EDIT_MONEY), GWL_STYLE) & ES_NUMBER, 0);
  });
}

TEST(EditorWindow, DataControlsUseTheElevenPointFont) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    const int dataIds[] = {
        IDC_LIST_SAVE,         IDC_EDIT_SEARCH,     IDC_EDIT_MONEY,   IDC_EDIT_LEVEL,
        IDC_LIST_MEMBER,       IDC_COMBO_CHARACTER, IDC_COMBO_CLASS,  IDC_COMBO_ATTRIBUTE,
        IDC_EDIT_MEMBER_LEVEL, IDC_EDIT_MOVE,       IDC_EDIT_JUMP,    IDC_COMBO_SKILL1,
        IDC_COMBO_SKILL2,      IDC_COMBO_SKILL3,    IDC_COMBO_SKILL4, IDC_COMBO_SKILL5,
        IDC_COMBO_SKILL6,      IDC_COMBO_SKILL7,    IDC_COMBO_SKILL8, IDC_COMBO_STAGE};
    HFONT dataFont =
        reinterpret_cast<HFONT>(SendDlgItemMessageA(window, IDC_LIST_SAVE, WM_GETFONT, 0, 0));
    ASSERT_NE(dataFont, nullptr);
    LOGFONTA font = {};
    GetObjectA(dataFont, sizeof font, &font);
    EXPECT_EQ(std::string(font.lfFaceName), "MS Gothic");
    // Eleven points of character height (a negative height) at the screen's
    // resolution, to the nearest pixel: within half a pixel of 11/72 inch.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_LT(font.lfHeight, 0);
    EXPECT_LE(std::abs(-font.lfHeight * 72 - 11 * dpi), 36) << font.lfHeight << " at " << dpi;
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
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
      } else if (std::string(className) != WindowClass(ControlClass::kUpDown) &&
                 (GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
        EXPECT_EQ(used, templateFont) << className << " " << GetDlgCtrlID(child);
      }
    }
    EXPECT_EQ(withDataFont, 20);
  });
}

// Both fonts the window draws with have a glyph for every character of the
// texts, on the tests' prefix as on a player's: no text is shown as boxes.
TEST(EditorWindow, ItsFontsHaveTheJapaneseGlyphs) {
  GameFolder game;
  WithEditor([](HWND window, CSaveEditorDlg&) {
    const wchar_t sample[] = L"ゆらりん－セーブデータ選択ジャンプ探索所持金殴る（グラップラー）";
    const int length = static_cast<int>(std::size(sample)) - 1;
    HDC dc = GetDC(window);
    for (HWND owner : {window, GetDlgItem(window, IDC_LIST_SAVE)}) {
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(owner, WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr);
      HGDIOBJ before = SelectObject(dc, font);
      WORD glyphs[std::size(sample)] = {};
      ASSERT_EQ(GetGlyphIndicesW(dc, sample, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS),
                static_cast<DWORD>(length));
      for (int i = 0; i < length; ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "character " << i;
      SelectObject(dc, before);
    }
    ReleaseDC(window, dc);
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
        {IDC_COMBO_CHARACTER, 32, 31, u8"ランディス"},
        {IDC_COMBO_CHARACTER, 32, 2, u8"--------"},
        {IDC_COMBO_CLASS, 7, 6, u8"ファイター(*)"},
        {IDC_COMBO_ATTRIBUTE, 6, 5, u8"闇"},
        {IDC_COMBO_SKILL1, 84, 45, u8"ソニックショット"},
        {IDC_COMBO_SKILL8, 84, 83, u8"--------"},
        {IDC_COMBO_SKILL4, 84, 44, u8"殴る（グラップラー）"},
        {IDC_COMBO_STAGE, 26, 25, u8"エピローグ"},
        {IDC_COMBO_STAGE, 26, 0, u8"レジッタ"},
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
    HWND saves = GetDlgItem(window, IDC_LIST_SAVE);
    HWND members = GetDlgItem(window, IDC_LIST_MEMBER);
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
    const Range ranges[] = {{IDC_SPIN_SEARCH, 0, 20}, {IDC_SPIN_MONEY, 0, 10000},
                            {IDC_SPIN_LEVEL, 1, 99},  {IDC_SPIN_MEMBER_LEVEL, 1, 99},
                            {IDC_SPIN_MOVE, 3, 9},    {IDC_SPIN_JUMP, 2, 8}};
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
    EXPECT_EQ(title, kWindowTitle);
    EXPECT_NE(title.find("\x81\x7C"), std::string::npos);  // the full-width dash
    const RECT rect = WindowRect(window);
    EXPECT_LT(rect.right - rect.left, templateRect.right - templateRect.left);
    EXPECT_EQ(rect.left, templateRect.left);
    EXPECT_EQ(rect.top, templateRect.top);
    EXPECT_EQ(rect.bottom - rect.top, templateRect.bottom - templateRect.top);
    EXPECT_FALSE(dlg.extended());
    EXPECT_EQ(GetText(window, IDC_BUTTON_EXTEND), Sjis(u8"拡張"));
    EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_LIST_SAVE));
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0),
              SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
  });
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Each view shows its controls whole, whatever the font and the scale: each
// of its controls is visible and lies inside the client area, and the
// compact view shows nothing of the extended panel, which begins at its
// group box. At 96 DPI, under the tests' fonts, the windows are the 295 and
// 680 pixels the layout was drawn for.
TEST(EditorWindow, EachViewShowsItsControlsWholeInsideTheClientArea) {
  const int panelLeft = ExtendedPanelLeft();
  ASSERT_GT(panelLeft, 0);
  GameFolder game;
  HWND reference = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_YRRN_DIALOG),
                                      nullptr, HandleNothing, 0);
  ASSERT_NE(reference, nullptr);
  RECT templateClient;
  GetClientRect(reference, &templateClient);
  DestroyWindow(reference);

  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    const std::vector<HWND> children = Children(window);
    ASSERT_EQ(children.size(), std::size(kMainControls));
    for (const bool expanded : {false, true}) {
      SCOPED_TRACE(expanded ? "expanded view" : "compact view");
      if (dlg.extended() != expanded) ClickButton(window, IDC_BUTTON_EXTEND);
      ASSERT_EQ(dlg.extended(), expanded);
      RECT client;
      GetClientRect(window, &client);
      for (std::size_t i = 0; i < children.size(); ++i) {
        const TemplateControl& c = kMainControls[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1 << " id " << c.id);
        RECT r = WindowRect(children[i]);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        if (expanded || c.x < panelLeft) {
          EXPECT_TRUE(IsWindowVisible(children[i]));
          EXPECT_GE(r.left, 0);
          EXPECT_GE(r.top, 0);
          EXPECT_LE(r.right, client.right);
          EXPECT_LE(r.bottom, client.bottom);
        } else {
          EXPECT_GE(r.left, client.right) << "a strip of the extended panel shows";
        }
      }
      if (expanded) {
        EXPECT_EQ(client.right, templateClient.right);
      }
      if (ScreenDpi() == 96) {
        EXPECT_EQ(WindowWidth(window), expanded ? 680 : 295);
      }
    }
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
    EXPECT_EQ(GetMenuItemID(menu, count - 2), static_cast<UINT>(IDM_ABOUTBOX));
    GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(std::string(text), Sjis(u8"元に戻す\tCtrl+Z"));
    EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_UNDO));
    EXPECT_TRUE(GetMenuState(menu, IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED);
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
    // The system keeps the low four bits of a command for itself.
    const Case cases[] = {
        {IDM_ABOUTBOX, VK_ESCAPE}, {IDM_ABOUTBOX | 0xF, VK_RETURN}, {IDM_ABOUTBOX, VK_RETURN}};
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
  // Too short to be a save.
  game.WriteSave("party003.dat", PartyBytes(expected_layout::kLayoutSize - 1).bytes);
  game.MakeSaveFolder("party004.dat");
  game.WriteSave("party005.dat", PartyBytes().Stage(25).bytes);
  // Each ? is one character of the long name, on every system: party06.dat
  // stays out (real Windows' own search would let a ? before the dot match
  // none, and its short names match copies of saves; the list keeps neither).
  game.WriteSave("party06.dat", PartyBytes().Stage(1).bytes);
  WithEditor([](HWND window, CSaveEditorDlg& dlg) {
    HWND list = GetDlgItem(window, IDC_LIST_SAVE);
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
    EXPECT_EQ(SendMessageA(GetDlgItem(window, IDC_LIST_MEMBER), LVM_GETITEMCOUNT, 0, 0), 0);
  });
}

// The colours in the rectangle of a list's row as drawn on screen: one when
// nothing was drawn there.
int ColoursInRow(HWND list, int row) {
  RECT rect = {LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(&rect)))
    return 0;
  HDC dc = GetDC(list);
  std::vector<COLORREF> colours;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
  }
  ReleaseDC(list, dc);
  return static_cast<int>(colours.size());
}

// The list is filled with its drawing held back; it must be drawn after.
TEST(EditorWindow, SaveListIsDrawnWithItsRows) {
  GameFolder game;
  game.WriteSave("party001.dat", PartyBytes().Stage(3).bytes);
  game.WriteSave("party002.dat", PartyBytes().Stage(7).bytes);
  WithEditor([](HWND window, CSaveEditorDlg&) {
    HWND list = GetDlgItem(window, IDC_LIST_SAVE);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_GT(ColoursInRow(list, 0), 1);
    EXPECT_GT(ColoursInRow(list, 1), 1);
  });
}

// The pixels of a rectangle of the screen, as the player sees them.
std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ before = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const DWORD* quads = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i) {
      const DWORD q = quads[i];
      pixels.push_back(RGB((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF));
    }
    SelectObject(memory, before);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The share of a list row's pixels on screen that have the colour; the row
// as far as it lies inside the list's client area.
double ShareOfRowIn(HWND list, int row, COLORREF colour) {
  RECT rect = {LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(&rect)))
    return 0;
  RECT client;
  GetClientRect(list, &client);
  if (!IntersectRect(&rect, &rect, &client)) return 0;
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  const std::vector<COLORREF> pixels = ScreenPixels(rect);
  if (pixels.empty()) return 0;
  return static_cast<double>(std::count(pixels.begin(), pixels.end(), colour)) /
         static_cast<double>(pixels.size());
}

// While the player types a number, the rows it goes to stay highlighted in
// the highlight colour, not the faint one of a list without the focus: the
// save's row in both views, the member's in the expanded one.
TEST(EditorWindow, CurrentRowsStayHighlightedWhileAnEditHasTheFocus) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  ASSERT_NE(highlight, GetSysColor(COLOR_WINDOW));
  ASSERT_NE(highlight, GetSysColor(COLOR_3DFACE));
  GameFolder game;
  game.WriteSave("party001.dat",
                 PartyBytes(2048, 1).Stage(3).Member(0, 1).Member(1, 3).Member(2, 6).bytes);
  game.WriteSave("party002.dat", PartyBytes(2048, 2).Stage(7).Member(0, 6).Member(1, 1).bytes);
  game.WriteSave("party003.dat", PartyBytes(2048, 3).Stage(9).Member(0, 3).bytes);
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    HWND saves = GetDlgItem(window, IDC_LIST_SAVE);
    HWND members = GetDlgItem(window, IDC_LIST_MEMBER);
    struct Case {
      bool expanded;
      int saveRow;
      int memberRow;  // -1: the member list is out of view
      int editId;
    };
    const Case cases[] = {{false, 1, -1, IDC_EDIT_MONEY},
                          {false, 2, -1, IDC_EDIT_LEVEL},
                          {true, 0, 1, IDC_EDIT_MEMBER_LEVEL},
                          {true, 0, 2, IDC_EDIT_JUMP},
                          {true, 1, 0, IDC_EDIT_MOVE}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.expanded ? "expanded" : "compact") << " view, save "
                                      << c.saveRow << ", member " << c.memberRow);
      if (dlg.extended() != c.expanded) ClickButton(window, IDC_BUTTON_EXTEND);
      ClickListRow(window, IDC_LIST_SAVE, c.saveRow);
      if (c.memberRow >= 0) ClickListRow(window, IDC_LIST_MEMBER, c.memberRow);
      HWND edit = GetDlgItem(window, c.editId);
      SetFocus(edit);
      ASSERT_EQ(GetFocus(), edit);
      // Each list drawn anew, as it is when uncovered.
      for (HWND list : {saves, members}) {
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      }
      Pump();
      struct Shown {
        HWND list;
        int current;
      };
      std::vector<Shown> shown = {{saves, c.saveRow}};
      if (c.memberRow >= 0) shown.push_back({members, c.memberRow});
      for (const Shown& s : shown) {
        const int rows = static_cast<int>(SendMessageA(s.list, LVM_GETITEMCOUNT, 0, 0));
        ASSERT_GT(rows, s.current);
        for (int row = 0; row < rows; ++row) {
          const double share = ShareOfRowIn(s.list, row, highlight);
          if (row == s.current) {
            // The text and the row's margin take the rest.
            EXPECT_GT(share, 0.5) << "list " << GetDlgCtrlID(s.list) << " row " << row;
          } else {
            EXPECT_EQ(share, 0.0) << "list " << GetDlgCtrlID(s.list) << " row " << row;
          }
        }
      }
      EXPECT_EQ(GetFocus(), edit);
    }
  });
}

// What the controls of the extended panel hold: edit texts, combo rows, the
// member list's selected row, spin positions.
std::vector<std::string> ExtendedPanelValues(const std::vector<HWND>& children) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const TemplateControl& c = kMainControls[i];
    if (c.x < ExtendedPanelLeft()) continue;
    HWND child = children[i];
    switch (c.kind) {
      case ControlClass::kEdit:
        values.push_back(GetText(child));
        break;
      case ControlClass::kComboBox:
        values.push_back(std::to_string(SendMessageA(child, CB_GETCURSEL, 0, 0)));
        break;
      case ControlClass::kListView:
        values.push_back(std::to_string(
            SendMessageA(child, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
        break;
      case ControlClass::kUpDown:
        values.push_back(std::to_string(SendMessageA(child, UDM_GETPOS32, 0, 0)));
        break;
      default:
        break;
    }
  }
  return values;
}

// In the compact view Tab and the arrow keys stay among the controls on
// screen: the focus never goes to the extended panel, out of the window, and
// no value there changes. In the expanded view Tab reaches every control of
// the panel that takes it.
TEST(EditorWindow, TabAndTheArrowsReachOnlyTheControlsOfTheViewOnScreen) {
  GameFolder game;
  game.WriteSave("party001.dat", PartyBytes()
                                     .Stage(3)
                                     .Member(0, 1, 2, 3, 40, 6, 5)
                                     .Member(1, 3, 6, 6, 12, 3, 2)
                                     .Skill(0, 0, 5)
                                     .bytes);
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    const std::vector<HWND> children = Children(window);
    ASSERT_EQ(children.size(), std::size(kMainControls));
    // The template's entry of a window, or nullptr.
    auto entryOf = [&](HWND control) -> const TemplateControl* {
      const auto at = std::find(children.begin(), children.end(), control);
      return at == children.end() ? nullptr : &kMainControls[at - children.begin()];
    };
    auto inPanel = [&](HWND control) {
      const TemplateControl* c = entryOf(control);
      return c != nullptr && c->x >= ExtendedPanelLeft();
    };
    HWND saves = GetDlgItem(window, IDC_LIST_SAVE);
    // Member 1: the party level, which the compact view steps, is member 0's.
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    ASSERT_EQ(dlg.currentMemberRow(), 1);

    for (const bool expanded : {false, true, false}) {
      SCOPED_TRACE(expanded ? "expanded view" : "compact view");
      if (dlg.extended() != expanded) ClickButton(window, IDC_BUTTON_EXTEND);
      ASSERT_EQ(dlg.extended(), expanded);
      SetFocus(saves);
      // Twice round every control, so that the walk comes back to the start.
      std::vector<HWND> reached;
      for (std::size_t n = 0; n < 2 * children.size(); ++n) {
        HWND focus = GetFocus();
        ASSERT_NE(focus, nullptr);
        PressKey(focus, VK_TAB);
        reached.push_back(GetFocus());
      }
      auto wasReached = [&](HWND control) {
        return std::find(reached.begin(), reached.end(), control) != reached.end();
      };
      EXPECT_TRUE(wasReached(saves));
      EXPECT_TRUE(wasReached(GetDlgItem(window, IDC_BUTTON_EXTEND)));
      if (expanded) {
        for (std::size_t i = 0; i < children.size(); ++i) {
          if (!inPanel(children[i]) || (kMainControls[i].style & WS_TABSTOP) == 0) continue;
          if (!IsWindowEnabled(children[i])) continue;  // the character combo of slot 0
          EXPECT_TRUE(wasReached(children[i])) << "id " << kMainControls[i].id;
        }
        continue;
      }
      EXPECT_TRUE(wasReached(GetDlgItem(window, IDC_EDIT_MONEY)));
      std::vector<HWND> distinct;
      for (HWND focus : reached) {
        if (std::find(distinct.begin(), distinct.end(), focus) == distinct.end()) {
          distinct.push_back(focus);
        }
      }
      std::string strays;
      for (HWND focus : distinct) {
        if (inPanel(focus)) strays += " " + std::to_string(GetDlgCtrlID(focus));
      }
      EXPECT_EQ(strays, "") << "Tab went to these ids of the extended panel";
      // The arrows, from every control Tab reached.
      for (HWND from : distinct) {
        std::string strayed;
        std::string changed;
        for (const int key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) {
          SetFocus(from);
          const std::vector<std::string> before = ExtendedPanelValues(children);
          PressKey(from, key);
          if (inPanel(GetFocus())) strayed += " " + std::to_string(key);
          if (ExtendedPanelValues(children) != before) changed += " " + std::to_string(key);
        }
        EXPECT_EQ(strayed, "") << "keys from id " << GetDlgCtrlID(from)
                               << " that put the focus in the extended panel";
        EXPECT_EQ(changed, "") << "keys from id " << GetDlgCtrlID(from)
                               << " that changed a value of the extended panel";
      }
    }
  });
}

// A save whose name has a character code page 932 lacks is shown as a
// program of that code page shows it, with a '?' in its place, and cannot be
// read; the save whose name has the look-alike letter is never taken for it.
TEST(SaveList, ANameOutsideCodePage932IsListedWithAQuestionMarkAndNotRead) {
  GameFolder game;
  const std::vector<std::uint8_t> accented = PartyBytes(2048, 1).Stage(3).bytes;
  const std::vector<std::uint8_t> plain = PartyBytes(2048, 2).Stage(7).bytes;
  game.WriteSave(u8"party\u00e901.dat", accented);
  game.WriteSave("partye01.dat", plain);
  BoxAnswerer boxes;
  boxes.SetPolicy([](const BoxSeen&) { return IDOK; });
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    HWND list = GetDlgItem(window, IDC_LIST_SAVE);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    int questioned = -1;
    for (int i = 0; i < 2; ++i) {
      const std::string name = ListText(window, IDC_LIST_SAVE, i);
      if (name == "party?01.dat") {
        questioned = i;
        EXPECT_EQ(ListText(window, IDC_LIST_SAVE, i, 1), "");
      } else {
        EXPECT_EQ(name, "partye01.dat");
        EXPECT_EQ(ListText(window, IDC_LIST_SAVE, i, 1), Sjis(u8"グランダ"));
      }
    }
    ASSERT_NE(questioned, -1);
    ClickListRow(window, IDC_LIST_SAVE, questioned);
    const std::vector<BoxSeen> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, Sjis(u8"[party?01.dat]を読み込めませんでした."));
    EXPECT_EQ(dlg.currentSaveRow(), -1);
  });
  EXPECT_EQ(game.ReadSave(u8"party\u00e901.dat"), accented);
  EXPECT_EQ(game.ReadSave("partye01.dat"), plain);
}

TEST(EditorWindow, OneSaveFileIsListedAndNoneLeavesTheListEmpty) {
  for (int files : {0, 1}) {
    GameFolder game;
    if (files == 1) game.WriteSave("party001.dat", PartyBytes().Stage(0).bytes);
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETITEMCOUNT, 0, 0), files);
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

// The template has no minimise box; the window has one, and the system
// menu's Minimise item with it. Minimised by the box's command and restored,
// the window is where it was with what it showed.
TEST(EditorWindow, TheMinimiseBoxMinimisesAndRestoresTheWindowAsItWas) {
  GameFolder game;
  game.WriteSave("party001.dat", PartyBytes().Money(1234).Stage(3).bytes);
  game.WriteSave("party002.dat", PartyBytes().Money(300).bytes);
  WithEditor([](HWND window, CSaveEditorDlg&) {
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZEBOX);
    const UINT item = GetMenuState(GetSystemMenu(window, FALSE), SC_MINIMIZE, MF_BYCOMMAND);
    ASSERT_NE(item, static_cast<UINT>(-1));
    EXPECT_EQ(item & (MF_GRAYED | MF_DISABLED), 0u);

    ClickListRow(window, IDC_LIST_SAVE, 1);
    SetText(window, IDC_EDIT_SEARCH, "7");
    const RECT before = WindowRect(window);
    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_FALSE(IsIconic(window));
    const RECT after = WindowRect(window);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "300");
    EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "7");
    EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                  LVNI_SELECTED),
              1);
  });
}

}  // namespace
