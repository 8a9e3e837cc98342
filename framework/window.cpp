#include "framework/window.h"

#include <cstring>

#include "framework/app.h"
#include "framework/gdi.h"
#include "win32/cp932.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
  if (text == nullptr) return ::AppendMenuW(m_hMenu, flags, id, nullptr);
  return ::AppendMenuW(m_hMenu, flags, id, WideText(text).c_str());
}

// ---------------------------------------------------------------------------
// CWnd.

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

void CWnd::SetWindowText(const char* text) { ::SetWindowTextW(m_hWnd, WideText(text).c_str()); }

int CWnd::GetWindowText(char* buffer, int size) const {
  if (size <= 0) return 0;
  wchar_t text[kWideTextSize];
  const int length = ::GetWindowTextW(m_hWnd, text, static_cast<int>(kWideTextSize));
  ToSjis(text, length > 0 ? length : 0, buffer, static_cast<std::size_t>(size));
  return static_cast<int>(std::strlen(buffer));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
  return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL revert) {
  m_sysMenu.m_hMenu = ::GetSystemMenu(m_hWnd, revert);
  return m_sysMenu.m_hMenu ? &m_sysMenu : nullptr;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  HFONT handle = font ? font->m_hObject : nullptr;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(handle), MAKELPARAM(redraw, 0));
}

LRESULT CWnd::Default() {
  if (m_pCurrentMsg == nullptr) return 0;
  const MSG& msg = *m_pCurrentMsg;
  // The dialog manager first offers the message to our dialog procedure
  // again; the flag makes it decline, so the manager's own processing runs.
  m_bInDefault = true;
  LRESULT result = ::DefDlgProcW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  m_bInDefault = false;
  return result;
}

// ---------------------------------------------------------------------------
// Data exchange.

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // A later exchange (OnOK's) finds the same control; a second modal run of
  // the dialog binds the new window's control.
  control.m_hWnd = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
}

// ---------------------------------------------------------------------------
// CDialog.

// The default OK and Cancel handling; virtual calls, so overrides apply.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

namespace {

// The innermost modal dialog of the thread, and the one message filter that
// hands it the messages of its loop: the dialog manager's loop offers them
// to WH_MSGFILTER hooks only.
CDialog* modalDialog = nullptr;
HHOOK messageFilter = nullptr;

LRESULT CALLBACK FilterMessage(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && modalDialog != nullptr && modalDialog->m_hWnd != nullptr) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    // A message box's own loop runs here too; its messages are not ours.
    if (msg->hwnd == modalDialog->m_hWnd || ::IsChild(modalDialog->m_hWnd, msg->hwnd)) {
      if (modalDialog->PreTranslateMessage(msg)) return TRUE;
    }
  }
  return ::CallNextHookEx(messageFilter, code, wParam, lParam);
}

}  // namespace

INT_PTR CDialog::DoModal() {
  HWND owner = nullptr;
  if (m_pParentWnd != nullptr) {
    owner = m_pParentWnd->m_hWnd;
  } else if (CWnd* main = AfxGetMainWnd(); main != nullptr && main != this) {
    owner = main->m_hWnd;
  }
  CDialog* const outer = modalDialog;
  modalDialog = this;
  const bool outermost = messageFilter == nullptr;
  if (outermost) {
    messageFilter =
        ::SetWindowsHookExW(WH_MSGFILTER, &FilterMessage, nullptr, ::GetCurrentThreadId());
  }
  // A Unicode dialog: the dialog manager creates the controls with the
  // template's UTF-16 texts instead of converting them to the system's code
  // page, which would turn every Japanese label into "?" elsewhere.
  INT_PTR result = ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (outermost && messageFilter != nullptr) {
    ::UnhookWindowsHookEx(messageFilter);
    messageFilter = nullptr;
  }
  modalDialog = outer;
  m_hWnd = nullptr;
  return result;
}

BOOL CDialog::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::OnSysCommand(UINT, LPARAM) { Default(); }

void CDialog::OnPaint() { Default(); }

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* dialog;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    dialog->m_hWnd = hwnd;
  } else {
    dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  // Messages before WM_INITDIALOG (WM_SETFONT, ...) have no object yet.
  if (dialog == nullptr) return FALSE;
  if (dialog->m_bInDefault) {
    dialog->m_bInDefault = false;
    return FALSE;
  }

  MSG msg = {};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  const MSG* outer = dialog->m_pCurrentMsg;
  dialog->m_pCurrentMsg = &msg;

  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    result = dialog->OnInitDialog();
  } else if (const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(dialog->GetMessageMap(), msg)) {
    result = entry->pfn(dialog, msg);
  } else if (CWinApp* app = AfxGetApp(); message == WM_COMMAND && app != nullptr) {
    // Commands the dialog does not handle go on to the application.
    if (const AFX_MSGMAP_ENTRY* appEntry = AfxFindMessageEntry(app->GetMessageMap(), msg)) {
      result = appEntry->pfn(app, msg);
    }
  }

  dialog->m_pCurrentMsg = outer;
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    dialog->m_hWnd = nullptr;
  }
  return result;
}
