// The control and window wrappers against the real controls of the test
// dialog, and the GDI wrappers. What the controls hold is read back in
// UTF-16 and compared with the compiler's UTF-16 of the text: the wrappers
// take Shift-JIS and must hand the system the same characters whatever its
// code page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/tests/test_dialog.h"

namespace {

// Hands the body to a new TestDialog, runs it modally and returns DoModal's result. The tests
// compare that with kFallbackResult, so a run that ends with another value fails the test even if
// the checks in the body passed.
int RunWith(TestDialog::Body body) {
  TestDialog dialog(body);
  return static_cast<int>(dialog.DoModal());
}

// The cell's text as the list view gives it.
std::wstring CellText(const CListCtrl& list, int item, int subItem) {
  // The row goes in wParam; the column, the buffer and its size go in the structure. The size
  // counts the terminator, so at most 63 units of text come back. The zeroed buffer reads as empty
  // if the message writes nothing.
  wchar_t text[64] = {};
  LVITEMW cell = {};
  cell.iSubItem = subItem;
  cell.pszText = text;
  cell.cchTextMax = 64;
  list.SendMessage(LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&cell));
  return text;
}

int ItemCount(const CListCtrl& list) {
  return static_cast<int>(list.SendMessage(LVM_GETITEMCOUNT));
}

// Fills a list through the wrappers and reads it back with raw messages, so a wrapper's mistake
// cannot be hidden by the same mistake in a matching getter.
TEST(ListCtrlTest, ColumnsRowsAndTexts) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              CListCtrl& list = d.m_list;
              EXPECT_EQ(list.InsertColumn(0, "データ名", LVCFMT_LEFT, 92), 0);
              EXPECT_EQ(list.InsertColumn(1, "ステージ", LVCFMT_CENTER, 93), 1);
              // The two widths differ by one pixel, so columns given each other's width would
              // show.
              EXPECT_EQ(list.SendMessage(LVM_GETCOLUMNWIDTH, 0), 92);
              EXPECT_EQ(list.SendMessage(LVM_GETCOLUMNWIDTH, 1), 93);
              struct {
                int column;
                const wchar_t* heading;
                int format;
              } const columns[] = {{0, L"データ名", LVCFMT_LEFT}, {1, L"ステージ", LVCFMT_CENTER}};
              for (const auto& c : columns) {
                wchar_t heading[32] = {};
                LVCOLUMNW column = {};
                column.mask = LVCF_TEXT | LVCF_FMT;
                column.pszText = heading;
                column.cchTextMax = 32;
                // A failed ASSERT returns from this lambda only. The rest of the body is skipped,
                // but control goes back to the dialog, not out of the test.
                ASSERT_TRUE(
                    list.SendMessage(LVM_GETCOLUMNW, c.column, reinterpret_cast<LPARAM>(&column)));
                EXPECT_STREQ(heading, c.heading);
                // The format can carry other bits beside the alignment, so only the justify bits
                // are compared.
                EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, c.format);
              }

              EXPECT_EQ(list.InsertItem(0, "party001.dat"), 0);
              EXPECT_EQ(list.InsertItem(1, "パーティ２"), 1);
              // In Shift-JIS the second byte of both ソ and 表 is 0x5C, the code of the ASCII
              // backslash, so code that walks the text byte by byte would damage it.
              EXPECT_TRUE(list.SetItemText(0, 1, "ソ表の塔"));
              EXPECT_EQ(ItemCount(list), 2);
              struct {
                int item, subItem;
                const wchar_t* text;
              } const cells[] = {
                  {0, 0, L"party001.dat"}, {0, 1, L"ソ表の塔"}, {1, 0, L"パーティ２"}, {1, 1, L""}};
              // Row 1 was given no text in column 1, so its last cell has to read back as empty.
              for (const auto& c : cells) {
                EXPECT_EQ(CellText(list, c.item, c.subItem), c.text) << c.item << "," << c.subItem;
              }

              // SetHotItem returns the row that was hot before. The second call therefore gives 1,
              // the row set here; this first call's return is not checked.
              list.SetHotItem(1);
              EXPECT_EQ(list.SendMessage(LVM_GETHOTITEM), 1);
              EXPECT_EQ(list.SetHotItem(0), 1);
              EXPECT_EQ(list.SendMessage(LVM_GETHOTITEM), 0);

              EXPECT_TRUE(list.DeleteAllItems());
              EXPECT_EQ(ItemCount(list), 0);
            }),
            kFallbackResult);
}

// The state of each row, as the list view tells it.
UINT RowState(const CListCtrl& list, int item) {
  // The message answers only with the bits named in lParam, so other state bits cannot upset the
  // comparisons.
  return static_cast<UINT>(list.SendMessage(LVM_GETITEMSTATE, item, LVIS_SELECTED | LVIS_FOCUSED));
}

// Gives two rows different bits and checks after each step that what lies outside the mask, or in
// another row, has not moved.
TEST(ListCtrlTest, ItemStateChangesOnlyTheMaskedBitsOfTheRowOrOfEveryRow) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              CListCtrl& list = d.m_list;
              list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
              for (int i = 0; i < 3; ++i) list.InsertItem(i, "party00x.dat");

              // The second argument is the new state and the third the mask. Selected is asked for
              // but not masked, so only the focus comes on.
              EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_FOCUSED));
              EXPECT_EQ(RowState(list, 1), static_cast<UINT>(LVIS_FOCUSED));
              EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
              EXPECT_EQ(RowState(list, 2), static_cast<UINT>(LVIS_SELECTED));
              // Selecting row 2 leaves the focus on row 1, because LVIS_FOCUSED was not in that
              // call's mask.
              EXPECT_EQ(RowState(list, 1), static_cast<UINT>(LVIS_FOCUSED));
              EXPECT_EQ(RowState(list, 0), 0u);

              // What the editor does when no row is current.
              EXPECT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED));
              // Index -1 stands for every row, and a state of 0 clears both masked bits: row 1
              // loses the focus, row 2 the selection, and row 0 stays clear.
              for (int i = 0; i < 3; ++i) EXPECT_EQ(RowState(list, i), 0u) << i;
            }),
            kFallbackResult);
}

// SetExtendedStyle returns the set it replaces and keeps none of it, so a caller that wants to add
// a style has to pass the old ones too. The set goes from old to old | added to 0, and each return
// value is the step before.
TEST(ListCtrlTest, ExtendedStylesAreReplacedWhole) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              DWORD old = d.m_list.GetExtendedStyle();
              const DWORD added = LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT;
              EXPECT_EQ(d.m_list.SetExtendedStyle(old | added), old);
              EXPECT_EQ(d.m_list.GetExtendedStyle(), old | added);
              EXPECT_EQ(d.m_list.SetExtendedStyle(0), old | added);
              // Read with the raw message, so the final check does not rest on GetExtendedStyle.
              EXPECT_EQ(static_cast<DWORD>(d.m_list.SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)), 0u);
            }),
            kFallbackResult);
}

// One range for the up-down, with both bounds included.
struct RangeCase {
  short lower, upper;
};

// The editor's ranges: search, money, level, movement, jump.
const RangeCase kRanges[] = {{0, 20}, {0, 10000}, {1, 99}, {3, 9}, {2, 8}};

// The case being run. The dialog body captures nothing and so reads it from here; the loop sets it
// before each run.
const RangeCase* g_range = nullptr;

// Sets each range through the wrapper and reads it back with UDM_GETRANGE32, which writes the two
// bounds to separate variables. Lower and upper differ in every case, so bounds passed in the
// wrong order would fail.
TEST(SpinButtonCtrlTest, RangeReadsBackBoundForBound) {
  for (const RangeCase& c : kRanges) {
    // The upper bounds are all different, so this number is enough to tell which case failed.
    SCOPED_TRACE(c.upper);
    g_range = &c;
    EXPECT_EQ(RunWith([](TestDialog& d) {
                d.m_spin.SetRange(g_range->lower, g_range->upper);
                // No case has -1 as a bound, so a variable the message left unwritten cannot pass
                // for a result.
                int lower = -1;
                int upper = -1;
                d.m_spin.SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                                     reinterpret_cast<LPARAM>(&upper));
                EXPECT_EQ(lower, g_range->lower);
                EXPECT_EQ(upper, g_range->upper);
              }),
              kFallbackResult);
  }
}

// Adds items that are not in sorted order. A sorting combo box would put アックス before ソード, and
// AddString would then return 0 for it instead of 1.
TEST(ComboBoxTest, ItemsKeepTheirOrderAndSelection) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              CComboBox& combo = d.m_combo;
              const char* const items[] = {"ソード", "アックス", "表"};
              const wchar_t* const shown[] = {L"ソード", L"アックス", L"表"};
              for (int i = 0; i < 3; ++i) EXPECT_EQ(combo.AddString(items[i]), i);
              EXPECT_EQ(combo.SendMessage(CB_GETCOUNT), 3);
              for (int i = 0; i < 3; ++i) {
                wchar_t text[32] = {};
                // CB_GETLBTEXT takes no buffer size, so the length is checked first. It leaves out
                // the terminator, hence less than 32 and not equal to it.
                ASSERT_LT(combo.SendMessage(CB_GETLBTEXTLEN, i), 32);
                combo.SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                EXPECT_STREQ(text, shown[i]);
              }
              // Each way checked against the control itself: the row it
              // shows, the row it was given.
              EXPECT_EQ(combo.SetCurSel(2), 2);
              // This read comes back through the wrapper in Shift-JIS, so it is compared with the
              // narrow literal.
              char selected[32] = {};
              combo.GetWindowText(selected, sizeof selected);
              EXPECT_STREQ(selected, "表");
              combo.SendMessage(CB_SETCURSEL, 1);
              EXPECT_EQ(combo.GetCurSel(), 1);
              // The panels show no row this way.
              combo.SetCurSel(-1);
              // CB_ERR here means that no row is selected. CB_SETCURSEL also answers CB_ERR when
              // -1 clears the selection, so a return value could not tell success from failure and
              // the control's state is read instead.
              EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), CB_ERR);
            }),
            kFallbackResult);
}

// The steps share one window, and each leaves it fit for the next: the button is enabled again and
// the window is restored at the end.
TEST(WndTest, TextGeometryAndState) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              const char* title = "ためし窓－Ver 2.00";
              d.SetWindowText(title);
              wchar_t wide[64] = {};
              ::GetWindowTextW(d.m_hWnd, wide, 64);
              EXPECT_STREQ(wide, L"ためし窓－Ver 2.00");
              char text[64] = {};
              // Five double-byte characters and eight ASCII ones.
              EXPECT_EQ(d.GetWindowText(text, sizeof text), 18);
              EXPECT_STREQ(text, title);
              // Cut before a character, never inside one.
              std::memset(text, 'x', sizeof text);
              // The size of 4 includes the terminator, which leaves three bytes. た takes two of
              // them, and し would need two more, so the copy stops at 2.
              EXPECT_EQ(d.GetWindowText(text, 4), 2);
              EXPECT_STREQ(text, "た");
              // The size given is the size used.
              d.SetWindowText("Ver 1.00");
              std::memset(text, 'x', sizeof text);
              EXPECT_EQ(d.GetWindowText(text, 4), 3);
              EXPECT_STREQ(text, "Ver");
              // "Ver" and its terminator fill the four bytes at index 0 to 3. Index 4 is the first
              // byte past the given size and must still hold the filler from memset.
              EXPECT_EQ(text[4], 'x');

              RECT before = {};
              d.GetWindowRect(&before);
              // MoveWindow takes a width and a height, not a right and bottom edge, so the old
              // height is worked out from the rectangle. Only the width changes.
              d.MoveWindow(before.left, before.top, 295, before.bottom - before.top, TRUE);
              RECT after = {};
              d.GetWindowRect(&after);
              EXPECT_EQ(after.left, before.left);
              EXPECT_EQ(after.top, before.top);
              EXPECT_EQ(after.right - after.left, 295);
              EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
              RECT client = {};
              d.GetClientRect(&client);
              // Client coordinates start at the client area's own corner, so left is 0 and right
              // is the client width. The window's frame makes that less than 295.
              EXPECT_EQ(client.left, 0);
              EXPECT_GT(client.right, 0);
              EXPECT_LT(client.right, 295);

              d.m_button.EnableWindow(FALSE);
              EXPECT_FALSE(::IsWindowEnabled(d.m_button.m_hWnd));
              // The edit is checked as well, to show that only the button was disabled and not its
              // sibling.
              EXPECT_TRUE(::IsWindowEnabled(d.m_edit.m_hWnd));
              d.m_button.EnableWindow(TRUE);
              EXPECT_TRUE(::IsWindowEnabled(d.m_button.m_hWnd));

              ::ShowWindow(d.m_hWnd, SW_SHOW);
              d.m_edit.SetFocus();
              EXPECT_EQ(::GetFocus(), d.m_edit.m_hWnd);
              EXPECT_FALSE(d.IsIconic());
              ::ShowWindow(d.m_hWnd, SW_MINIMIZE);
              EXPECT_TRUE(d.IsIconic());
              ::ShowWindow(d.m_hWnd, SW_RESTORE);
              EXPECT_FALSE(d.IsIconic());
            }),
            kFallbackResult);
}

// Checks ModifyStyle and ShowWindow by their return values and by the state of the windows
// themselves.
TEST(WndTest, StyleAndVisibility) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              // Asks the window afresh on each call, so the comparisons do not depend on what
              // ModifyStyle reports.
              auto style = [&]() {
                return static_cast<DWORD>(::GetWindowLongPtrW(d.m_list.m_hWnd, GWL_STYLE));
              };
              const DWORD before = style();
              // The steps below need this starting point: the tab stop set and LVS_SHOWSELALWAYS
              // clear. Otherwise the first ModifyStyle would have nothing to change and would not
              // return TRUE.
              ASSERT_EQ(before & (LVS_SHOWSELALWAYS | WS_TABSTOP), static_cast<DWORD>(WS_TABSTOP));
              EXPECT_TRUE(d.m_list.ModifyStyle(0, LVS_SHOWSELALWAYS));
              EXPECT_EQ(style(), before | LVS_SHOWSELALWAYS);
              // The style is already there, so nothing changes and the result is FALSE.
              EXPECT_FALSE(d.m_list.ModifyStyle(0, LVS_SHOWSELALWAYS));
              // Out, then in: a style named in both stays.
              EXPECT_TRUE(d.m_list.ModifyStyle(LVS_SHOWSELALWAYS | WS_TABSTOP, WS_TABSTOP));
              // Both styles were taken out and only WS_TABSTOP was put back, which is the starting
              // set again.
              EXPECT_EQ(style(), before);
              EXPECT_TRUE(d.m_list.ModifyStyle(WS_TABSTOP, 0));
              EXPECT_EQ(style(), before & ~WS_TABSTOP);

              ::ShowWindow(d.m_hWnd, SW_SHOW);
              // IsWindowVisible is true only if the parent is visible too, so the dialog had to be
              // shown before its controls could be tested.
              ASSERT_TRUE(::IsWindowVisible(d.m_button.m_hWnd));
              // ShowWindow tells whether the window was visible before the call, not whether the
              // call worked: TRUE when hiding the shown button, FALSE when showing the hidden one.
              EXPECT_TRUE(d.m_button.ShowWindow(SW_HIDE));
              EXPECT_FALSE(::IsWindowVisible(d.m_button.m_hWnd));
              EXPECT_TRUE(::IsWindowVisible(d.m_edit.m_hWnd));
              EXPECT_FALSE(d.m_button.ShowWindow(SW_SHOW));
              EXPECT_TRUE(::IsWindowVisible(d.m_button.m_hWnd));
            }),
            kFallbackResult);
}

TEST(WndTest, IconsAndFont) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              HICON big = ::LoadIconA(nullptr, IDI_APPLICATION);
              HICON small = ::LoadIconA(nullptr, IDI_QUESTION);
              // The big and the small icon are separate slots. The second call returns null
              // although a big icon is already set.
              EXPECT_EQ(d.SetIcon(big, TRUE), nullptr);
              EXPECT_EQ(d.SetIcon(small, FALSE), nullptr);
              EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_BIG)), big);
              EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_SMALL)), small);
              // SetIcon returns the icon it replaces, here the big one set above.
              EXPECT_EQ(d.SetIcon(small, TRUE), big);

              CFont font;
              ASSERT_TRUE(font.CreatePointFont(110, "ＭＳ ゴシック"));
              // WM_SETFONT does not pass ownership: the CFont still deletes its handle when the
              // lambda ends. The list's earlier font is kept here so that it can be put back
              // first.
              WPARAM templateFont = d.m_list.SendMessage(WM_GETFONT);
              d.m_list.SetFont(&font);
              EXPECT_EQ(reinterpret_cast<HFONT>(d.m_list.SendMessage(WM_GETFONT)), font.m_hObject);
              // Back to the template's font before this one is deleted.
              d.m_list.SendMessage(WM_SETFONT, templateFont, FALSE);
            }),
            kFallbackResult);
}

TEST(WndTest, SystemMenuTakesAppendedItems) {
  EXPECT_EQ(RunWith([](TestDialog& d) {
              CMenu* menu = d.GetSystemMenu(FALSE);
              ASSERT_NE(menu, nullptr);
              // With FALSE, GetSystemMenu gives the window's own copy of the menu, and a later
              // call returns the same handle.
              EXPECT_EQ(menu->m_hMenu, ::GetSystemMenu(d.m_hWnd, FALSE));
              // Taken before anything is appended, so it is also the position of the first new
              // item: the separator lands at count and the text item at count + 1.
              int count = ::GetMenuItemCount(menu->m_hMenu);
              ASSERT_GT(count, 0);
              const char* text = "バージョン情報 Yrrn(&A)...";
              EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
              // An id in the system menu keeps its low four bits clear, because Windows uses them
              // itself in WM_SYSCOMMAND, and stays below 0xF000, where the system's own commands
              // begin. 0x0010 meets both rules.
              EXPECT_TRUE(menu->AppendMenu(MF_STRING, 0x0010, text));
              ASSERT_EQ(::GetMenuItemCount(menu->m_hMenu), count + 2);
              EXPECT_TRUE(::GetMenuState(menu->m_hMenu, count, MF_BYPOSITION) & MF_SEPARATOR);
              EXPECT_EQ(::GetMenuItemID(menu->m_hMenu, count + 1), 0x0010u);
              wchar_t item[64] = {};
              ::GetMenuStringW(menu->m_hMenu, count + 1, item, 64, MF_BYPOSITION);
              EXPECT_STREQ(item, L"バージョン情報 Yrrn(&A)...");
            }),
            kFallbackResult);
}

// Returns the screen's vertical resolution, the one that font heights depend on. GetDC with null
// gives a DC for the whole screen, which has to be released again.
int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

// The height is pointTenths * 96 / 720, rounded to the nearest pixel, with 720 tenths of a point
// to the inch. For 110 that is 14.67, so 15; for 100 it is 13.33, so 13.
struct FontCase {
  int pointTenths;
  const char* face;          // null: none given, an empty face
  const wchar_t* shownFace;  // the face as the font holds it
  BYTE charSet;
  int height;  // character height in pixels at 96 dpi, worked out by hand
};

const FontCase kFonts[] = {
    {110, "ＭＳ ゴシック", L"ＭＳ ゴシック", DEFAULT_CHARSET, 15},   // 14.67: rounded, not cut
    {90, "MS UI Gothic", L"MS UI Gothic", DEFAULT_CHARSET, 12},      // 12 exactly
    {80, "MS UI Gothic", L"MS UI Gothic", SHIFTJIS_CHARSET, 11},     // 10.67
    {100, nullptr, L"", DEFAULT_CHARSET, 13},                        // 13.33
    {120, "ＭＳ ゴシック", L"ＭＳ ゴシック", SHIFTJIS_CHARSET, 16},  // 16 exactly
};

TEST(FontTest, PointFontHasTheFaceAndTheCharacterHeightOfItsPoints) {
  // The test prefix's resolution, for which the window widths are laid out.
  ASSERT_EQ(ScreenDpi(), 96) << "the heights below are worked out for 96 dpi";
  // A DC made compatible with null matches the screen, so it has the same 96 dpi. The heights in
  // the table therefore hold for the round with this DC as well as for the one with a null DC.
  CDC memory;
  memory.m_hDC = ::CreateCompatibleDC(nullptr);
  for (CDC* dc : {static_cast<CDC*>(nullptr), &memory}) {
    for (const FontCase& c : kFonts) {
      SCOPED_TRACE(testing::Message() << (dc ? "memory DC, " : "screen, ") << c.pointTenths);
      CFont font;
      // These cases leave out the last argument and so also check that it defaults to
      // DEFAULT_CHARSET.
      if (c.charSet == DEFAULT_CHARSET) {
        ASSERT_TRUE(font.CreatePointFont(c.pointTenths, c.face, dc));
      } else {
        ASSERT_TRUE(font.CreatePointFont(c.pointTenths, c.face, dc, c.charSet));
      }
      LOGFONTW attributes = {};
      // GetObjectW returns the number of bytes it stored, so anything but the full size means the
      // fields below cannot be relied on.
      ASSERT_EQ(::GetObjectW(font.m_hObject, sizeof attributes, &attributes),
                static_cast<int>(sizeof attributes));
      EXPECT_STREQ(attributes.lfFaceName, c.shownFace);
      // Negative: the character height, without the internal leading.
      EXPECT_EQ(attributes.lfHeight, -c.height);
      EXPECT_EQ(attributes.lfCharSet, c.charSet);
      // The remaining attributes stay zero. For width and weight that leaves the choice to the
      // font mapper.
      EXPECT_EQ(attributes.lfWidth, 0);
      EXPECT_EQ(attributes.lfWeight, 0);
      EXPECT_EQ(attributes.lfItalic, 0);
      EXPECT_EQ(attributes.lfQuality, 0);
      EXPECT_EQ(attributes.lfPitchAndFamily, 0);
    }
  }
  ::DeleteDC(memory.m_hDC);
}

TEST(FontTest, FontObjectDeletesWhatItCreated) {
  // Declared outside the block so that the handle's value can still be tested once the CFont is
  // gone.
  HFONT second = nullptr;
  {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "MS UI Gothic"));
    HFONT first = font.m_hObject;
    EXPECT_EQ(::GetObjectType(first), static_cast<DWORD>(OBJ_FONT));
    // A second create on the same object has to delete the font it held, or the first handle would
    // leak.
    ASSERT_TRUE(font.CreatePointFont(110, "ＭＳ ゴシック"));
    second = font.m_hObject;
    EXPECT_NE(second, first);
    // GetObjectType answers 0 for a handle that no longer names a GDI object, which is how the
    // deletion is seen.
    EXPECT_EQ(::GetObjectType(first), 0u);
    EXPECT_EQ(::GetObjectType(second), static_cast<DWORD>(OBJ_FONT));
  }
  // The end of the block ran the destructor, which must have deleted the second font.
  EXPECT_EQ(::GetObjectType(second), 0u);
}

}  // namespace
