// Windows and modal dialogs with data exchange. Texts are Shift-JIS; every
// call goes to the W function with the text in UTF-16 (win32/cp932.h), and
// the dialogs are Unicode windows, so that the system never reads the bytes
// in its own code page.
//
// windows.h turns SendMessage, SetWindowText, GetWindowText, LoadIcon and
// AppendMenu into their "A" names; the member functions of those names here
// are renamed alike, consistently wherever this header is included.
#pragma once

#include <windows.h>

#include "framework/message_map.h"

class CFont;

// A handle of a menu this program does not own (the system menu): never
// destroyed here.
class CMenu {
 public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  // Returns the item's previous state, or -1 when there is no such item.
  UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }

  HMENU m_hMenu = nullptr;
};

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;

  // The one way every wrapper talks to its window; a text in lParam is UTF-16.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }

  void SetWindowText(const char* text);
  // Copies the text, cut before a character that does not fit, into buffer
  // and returns its length in bytes.
  int GetWindowText(char* buffer, int size) const;
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  // SW_HIDE, SW_SHOW, ...; returns whether the window was visible before.
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  // Takes the styles of remove out of GWL_STYLE and puts those of add in;
  // returns whether the style changed.
  BOOL ModifyStyle(DWORD remove, DWORD add);
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  // Returns the window that had the focus before.
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  // Returns the icon set before.
  HICON SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  // nullptr when the window has no system menu.
  CMenu* GetSystemMenu(BOOL revert);
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }

  // Default processing of the message being dispatched (the dialog manager's
  // for a dialog); 0 outside a dispatch.
  LRESULT Default();

  HWND m_hWnd = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  friend class CDialog;
  // The message being dispatched to this window, for Default().
  const MSG* m_pCurrentMsg = nullptr;
  // Set while Default() hands the current message to the dialog manager, so
  // that the dialog procedure declines it on the way back.
  bool m_bInDefault = false;
  CMenu m_sysMenu;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
      : m_pDlgWnd(dlgWnd), m_bSaveAndValidate(saveAndValidate) {}

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Binds the wrapper to the dialog's control with this id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Runs the dialog from its template in the application's resources; the
  // owner (the parent, else the main window) is disabled meanwhile.
  virtual INT_PTR DoModal();
  // Base: UpdateData(FALSE), then TRUE (focus to the first tab stop).
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void EndDialog(int result) { ::EndDialog(m_hWnd, result); }
  // Dialog units of the template's font to pixels.
  void MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

  // Base handlers that derived handlers may call for the default behaviour.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();

  // IDOK: UpdateData(TRUE), then EndDialog(IDOK). IDCANCEL: EndDialog(IDCANCEL).
  virtual void OnOK();
  virtual void OnCancel();

  // A message of the modal loop for this dialog or one of its controls,
  // before the dialog manager sees it (keys included); TRUE when handled.
  // Base: FALSE.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The one dialog procedure of every CDialog.
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()
};
