// Wrappers of a dialog's controls, bound with DDX_Control: each member is
// one message through CWnd::SendMessage, its text in UTF-16. The only part
// of the layer that needs the common controls.
#pragma once

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include "framework/window.h"

class CEdit : public CWnd {
 public:
  // The selection's first character and the one after its last; equal for a caret.
  void GetSel(int& start, int& end) const;
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, start, end); }
};

class CButton : public CWnd {};

class CListCtrl : public CWnd {
 public:
  DWORD GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  }
  // Replaces all extended styles; returns the previous ones.
  DWORD SetExtendedStyle(DWORD styles) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles));
  }
  // Returns the new column's index, or -1.
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
  // Inserts a row with its text only; returns its index, or -1.
  int InsertItem(int item, const char* text);
  BOOL SetItemText(int item, int subItem, const char* text);
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS, 0, 0)); }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK, 0, 0)); }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT, 0, 0)); }
  // The first row after item (-1: from the start) with the flags (LVNI_...), or -1.
  int GetNextItem(int item, UINT flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), flags));
  }
  // Item -1 is every row.
  BOOL SetItemState(int item, UINT state, UINT mask);
  // Returns the previous hot item.
  int SetHotItem(int item) { return static_cast<int>(SendMessage(LVM_SETHOTITEM, item, 0)); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX, 0, 0)); }
  // The rows wholly visible at once.
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE, 0, 0)); }
  // Scrolls the list, if need be, until the row is in view.
  BOOL EnsureVisible(int item, BOOL partialOK) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, item, partialOK));
  }
};

class CSpinButtonCtrl : public CWnd {
 public:
  void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELONG(upper, lower)); }
};

class CComboBox : public CWnd {
 public:
  // Returns the new item's index, or CB_ERR / CB_ERRSPACE.
  int AddString(const char* text);
  int SetCurSel(int item) { return static_cast<int>(SendMessage(CB_SETCURSEL, item, 0)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0)); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE, 0, 0)); }
};
