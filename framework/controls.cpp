/*
 * Builds the list, combo box and edit messages that need converted text, a structure or output
 * variables. Each WideText outlives its SendMessage call, so the pointer handed to the control
 * stays valid while the message is handled.
 */
#include "framework/controls.h"

#include "win32/cp932.h"

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  WideText text(heading);
  LVCOLUMNW col = {};
  col.mask = LVCF_FMT | LVCF_TEXT;
  col.fmt = format;
  col.pszText = const_cast<wchar_t*>(text.c_str());
  // Without LVCF_WIDTH the control ignores cx, so -1 leaves the width unspecified.
  if (width != -1) {
    col.mask |= LVCF_WIDTH;
    col.cx = width;
  }
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int item, const char* text) {
  WideText wide(text);
  LVITEMW row = {};
  row.mask = LVIF_TEXT;
  row.iItem = item;
  row.pszText = const_cast<wchar_t*>(wide.c_str());
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

// Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects the row and leaves its
// focus alone.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW change = {};
  change.state = state;
  change.stateMask = mask;
  return static_cast<BOOL>(
      SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  WideText wide(text);
  LVITEMW cell = {};
  cell.mask = LVIF_TEXT;
  cell.iItem = item;
  cell.iSubItem = subItem;
  cell.pszText = const_cast<wchar_t*>(wide.c_str());
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&cell)));
}

int CComboBox::AddString(const char* text) {
  return static_cast<int>(
      SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(text).c_str())));
}

// Takes the positions through the two DWORDs, since the message's return value packs them into 16
// bits each and can't carry one above 65535.
void CEdit::GetSel(int& start, int& end) const {
  DWORD first = 0;
  DWORD after = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&after));
  start = static_cast<int>(first);
  end = static_cast<int>(after);
}
