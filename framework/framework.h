// The program's own thin application and dialog layer over Win32: an
// application object, a modal dialog with data exchange and message maps, and
// control wrappers that are one SendMessageA each. Every text is a narrow
// Shift-JIS string; only the "A" functions are used. Nothing here allocates.
#pragma once

#ifdef UNICODE
#error "Yrrn uses the narrow (A) Win32 functions only; do not define UNICODE."
#endif

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#define afx_msg

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CCmdTarget;
class CWnd;
class CDialog;
class CDataExchange;
class CFont;
class CDC;

// ---------------------------------------------------------------------------
// Message maps: a static table per class, chained to its base class's table
// and searched by the one dispatch point (CDialog's dialog procedure). Each
// entry names a thunk that unpacks the message for one handler signature.

// Returns what the dialog procedure returns for the message.
using AFX_THUNK = INT_PTR (*)(CCmdTarget* target, const MSG& msg);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_...
  UINT nCode;     // notification code for WM_COMMAND and WM_NOTIFY, else 0
  UINT nID;       // control or command id for WM_COMMAND and WM_NOTIFY, else 0
  AFX_THUNK pfn;  // nullptr ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // nullptr at the root
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The first entry of the class's map or of a base's map that matches msg, or
// nullptr.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, const MSG& msg);

namespace afx_thunk {

template <class T>
struct MemberOf;
template <class C, class R, class... Args>
struct MemberOf<R (C::*)(Args...)> {
  using type = C;
};

template <auto F>
auto* Target(CCmdTarget* target) {
  return static_cast<typename MemberOf<decltype(F)>::type*>(target);
}

// void Handler(): WM_COMMAND entries and WM_PAINT.
template <auto F>
INT_PTR Plain(CCmdTarget* target, const MSG&) {
  (Target<F>(target)->*F)();
  return TRUE;
}

// void Handler(NMHDR*, LRESULT*): the result goes back through DWLP_MSGRESULT.
template <auto F>
INT_PTR Notify(CCmdTarget* target, const MSG& msg) {
  LRESULT result = 0;
  (Target<F>(target)->*F)(reinterpret_cast<NMHDR*>(msg.lParam), &result);
  ::SetWindowLongPtrA(msg.hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

// void OnSysCommand(UINT nID, LPARAM lParam).
template <auto F>
INT_PTR SysCommand(CCmdTarget* target, const MSG& msg) {
  (Target<F>(target)->*F)(static_cast<UINT>(msg.wParam), msg.lParam);
  return TRUE;
}

// HCURSOR OnQueryDragIcon(): a dialog procedure returns this value directly.
template <auto F>
INT_PTR QueryDragIcon(CCmdTarget* target, const MSG&) {
  return reinterpret_cast<INT_PTR>((Target<F>(target)->*F)());
}

}  // namespace afx_thunk

// clang-format off
// In the class declaration.
#define DECLARE_MESSAGE_MAP()                                                    \
 protected:                                                                      \
  static const AFX_MSGMAP* GetThisMessageMap();                                  \
                                                                                 \
 public:                                                                         \
  const AFX_MSGMAP* GetMessageMap() const override;                              \
                                                                                 \
 protected:

// In the .cpp: BEGIN_MESSAGE_MAP(CMyDlg, CDialog) entries... END_MESSAGE_MAP()
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                              \
    using ThisClass [[maybe_unused]] = theClass;                                 \
    using TheBaseClass = baseClass;                                              \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                        \
      {0, 0, 0, nullptr}};                                                       \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};   \
    return &map;                                                                 \
  }

// Entries (ON_COMMAND has BN_CLICKED's code 0, so it takes a button of its id
// too). Handler signatures:
//   ON_COMMAND, ON_BN_CLICKED   void Handler()
//   ON_NOTIFY                   void Handler(NMHDR* header, LRESULT* result)
//   ON_WM_SYSCOMMAND            void OnSysCommand(UINT nID, LPARAM lParam)
//   ON_WM_PAINT                 void OnPaint()
//   ON_WM_QUERYDRAGICON         HCURSOR OnQueryDragIcon()
#define ON_COMMAND(id, memberFxn)                                                \
  {WM_COMMAND, 0, static_cast<UINT>(id), &::afx_thunk::Plain<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn)                                             \
  {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), &::afx_thunk::Plain<memberFxn>},
#define ON_NOTIFY(code, id, memberFxn)                                           \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), &::afx_thunk::Notify<memberFxn>},
#define ON_WM_SYSCOMMAND()                                                       \
  {WM_SYSCOMMAND, 0, 0, &::afx_thunk::SysCommand<&ThisClass::OnSysCommand>},
#define ON_WM_PAINT()                                                            \
  {WM_PAINT, 0, 0, &::afx_thunk::Plain<&ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON()                                                    \
  {WM_QUERYDRAGICON, 0, 0, &::afx_thunk::QueryDragIcon<&ThisClass::OnQueryDragIcon>},
// clang-format on

// The root of every message map.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  virtual const AFX_MSGMAP* GetMessageMap() const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};

// ---------------------------------------------------------------------------
// GDI wrappers.

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

  HDC m_hDC = nullptr;
};

// BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC();

  HWND m_hWnd;
  PAINTSTRUCT m_ps;
};

class CFont {
 public:
  CFont() = default;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  ~CFont();

  // pointSize in tenths of a point; the height follows the DC's vertical
  // resolution (the screen's without a DC). DEFAULT_CHARSET, every other
  // attribute zero. A second call replaces (and deletes) the first font.
  BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
  void DeleteObject();

  operator HFONT() const { return m_hObject; }

  HFONT m_hObject = nullptr;
};

// A handle of a menu this program does not own (the system menu): never
// destroyed here.
class CMenu {
 public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU GetSafeHmenu() const { return m_hMenu; }
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
    return ::AppendMenuA(m_hMenu, flags, id, text);
  }
  // Returns the item's previous state, or -1 when there is no such item.
  UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }

  HMENU m_hMenu = nullptr;
};

// ---------------------------------------------------------------------------
// Windows.
//
// windows.h turns SendMessage, SetWindowText, GetWindowText, LoadIcon and
// AppendMenu into their "A" names; the member functions of those names here
// are renamed alike, consistently wherever this header is included.

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

  void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
  int GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  // Returns the window that had the focus before.
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  // Returns the icon set before.
  HICON SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  // nullptr when the window has no system menu.
  CMenu* GetSystemMenu(BOOL revert);
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void SetFont(CFont* font, BOOL redraw = TRUE);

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

// ---------------------------------------------------------------------------
// Data exchange.

class CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
      : m_pDlgWnd(dlgWnd), m_bSaveAndValidate(saveAndValidate) {}

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Binds the wrapper to the dialog's control with this id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// ---------------------------------------------------------------------------
// Modal dialogs.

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

// Controls: wrappers of the dialog's controls, bound with DDX_Control.

class CEdit : public CWnd {};

class CButton : public CWnd {};

class CListCtrl : public CWnd {
 public:
  DWORD GetExtendedStyle() const {
    return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  }
  // Replaces all extended styles; returns the previous ones.
  DWORD SetExtendedStyle(DWORD styles) {
    return static_cast<DWORD>(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles));
  }
  // Returns the new column's index, or -1.
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
  // Inserts a row with its text only; returns its index, or -1.
  int InsertItem(int item, const char* text);
  BOOL SetItemText(int item, int subItem, const char* text);
  // Returns the text's length.
  int GetItemText(int item, int subItem, char* buffer, int size) const;
  BOOL DeleteAllItems() { return static_cast<BOOL>(Send(LVM_DELETEALLITEMS, 0, 0)); }
  int GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }
  int GetSelectionMark() const { return static_cast<int>(Send(LVM_GETSELECTIONMARK, 0, 0)); }
  // Item -1 is every row.
  BOOL SetItemState(int item, UINT state, UINT mask);
  // Returns the previous hot item.
  int SetHotItem(int item) { return static_cast<int>(Send(LVM_SETHOTITEM, item, 0)); }
  int GetHotItem() const { return static_cast<int>(Send(LVM_GETHOTITEM, 0, 0)); }
  int GetColumnWidth(int column) const {
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, column, 0));
  }

 private:
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
};

class CSpinButtonCtrl : public CWnd {
 public:
  void SetRange(short lower, short upper) {
    ::SendMessageA(m_hWnd, UDM_SETRANGE, 0, MAKELONG(upper, lower));
  }
  // Upper bound in the low word, lower bound in the high word.
  DWORD GetRange() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, UDM_GETRANGE, 0, 0)); }
  void GetRange(int& lower, int& upper) const {
    DWORD range = GetRange();
    lower = static_cast<short>(HIWORD(range));
    upper = static_cast<short>(LOWORD(range));
  }
  // Returns the previous position.
  int SetPos32(int pos) { return static_cast<int>(::SendMessageA(m_hWnd, UDM_SETPOS32, 0, pos)); }
  int GetPos32(BOOL* error = nullptr) const {
    return static_cast<int>(
        ::SendMessageA(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
  }
};

class CComboBox : public CWnd {
 public:
  // Returns the new item's index, or CB_ERR / CB_ERRSPACE.
  int AddString(const char* text) {
    return static_cast<int>(
        ::SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  int SetCurSel(int item) {
    return static_cast<int>(::SendMessageA(m_hWnd, CB_SETCURSEL, item, 0));
  }
  int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
  int GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
  // buffer must hold GetLBTextLen(item) + 1 bytes.
  int GetLBText(int item, char* buffer) const {
    return static_cast<int>(
        ::SendMessageA(m_hWnd, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(buffer)));
  }
  int GetLBTextLen(int item) const {
    return static_cast<int>(::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, item, 0));
  }
};

// ---------------------------------------------------------------------------
// The application.

class CWinApp : public CCmdTarget {
 public:
  // Constructed once, as a global object; the entry point finds it.
  CWinApp();
  ~CWinApp() override;

  // Base: TRUE. The entry point ends the process when it returns.
  virtual BOOL InitInstance();
  // Base: 0. Called by the entry point after InitInstance; the process ends
  // with its result as the exit status.
  virtual int ExitInstance();
  HICON LoadIcon(UINT id) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(id)); }

  // The standard help command; there is no help file, so it shows nothing.
  afx_msg void OnHelp();

  HINSTANCE m_hInstance = nullptr;
  // The executable's file name without extension, once AfxWinInit has run.
  const char* m_pszAppName = nullptr;
  CWnd* m_pMainWnd = nullptr;

 private:
  char m_szAppName[MAX_PATH] = {};
  friend void AfxWinInit(HINSTANCE instance);
};

// What the entry point does before InitInstance: sets the application's
// m_hInstance and m_pszAppName (from GetModuleFileNameA).
void AfxWinInit(HINSTANCE instance);

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
CWnd* AfxGetMainWnd();
// No-op: no dialog of this program hosts an ActiveX control.
inline void AfxEnableControlContainer() {}
// Caption: the application's name. Exclamation icon when type names none.
// Owner: the main window when it has a window.
int AfxMessageBox(const char* text, UINT type = MB_OK);
// String resource id of the application into buffer (truncated to size - 1
// bytes); false, with an empty buffer, when the string is missing or empty.
bool AfxLoadString(UINT id, char* buffer, int size);
