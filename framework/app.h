// The application object and the layer's global functions.
#pragma once

#include <windows.h>

#include "framework/message_map.h"

class CWnd;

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
  HICON LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

  // The standard help command; there is no help file, so it shows nothing.
  afx_msg void OnHelp();

  HINSTANCE m_hInstance = nullptr;
  // The executable's file name without extension, once AfxWinInit has run:
  // UTF-16 as the system gives it, so that any name shows whole.
  const wchar_t* m_pszAppName = nullptr;
  CWnd* m_pMainWnd = nullptr;

 private:
  wchar_t m_szAppName[MAX_PATH] = {};
  friend void AfxWinInit(HINSTANCE instance);
};

// What the entry point does before InitInstance: sets the application's
// m_hInstance and m_pszAppName (from GetModuleFileNameW).
void AfxWinInit(HINSTANCE instance);

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
CWnd* AfxGetMainWnd();
// No-op: no dialog of this program hosts an ActiveX control.
inline void AfxEnableControlContainer() {}
// Caption: the application's name. Exclamation icon when type names none.
// Owner: the main window when it has a window.
int AfxMessageBox(const char* text, UINT type = MB_OK);
// String resource id of the application into buffer, in Shift-JIS (cut
// before a character that does not fit into size bytes); false, with an
// empty buffer, when the string is missing or empty.
bool AfxLoadString(UINT id, char* buffer, int size);
