/*
 * Keeps the pointer to the application object, through which the Afx functions reach its instance
 * handle, name and main window. Constructing a CWinApp registers it, and AfxWinInit then fills in
 * the handle and name. That order matters: with no object registered, AfxWinInit returns without
 * doing anything.
 */
#include "framework/app.h"

#include <cstring>

#include "framework/app_name.h"
#include "framework/window.h"
#include "win32/cp932.h"

namespace {

// The one application object; constant-initialised, so it is set by the
// application's constructor whatever the order of static initialisation.
CWinApp* g_app = nullptr;

}  // namespace

void AppNameFromModulePath(const wchar_t* path, wchar_t* name, std::size_t size) {
  if (size == 0) return;
  const wchar_t* start = path;
  const wchar_t* dot = nullptr;
  const wchar_t* p = path;
  for (; *p != L'\0'; ++p) {
    if (*p == L'\\' || *p == L'/') {
      start = p + 1;
      // Forgets a dot seen in a directory name: C:\v1.2\edit gives "edit", not a name cut at the
      // directory's dot.
      dot = nullptr;
    } else if (*p == L'.') {
      dot = p;
    }
  }
  std::size_t length = static_cast<std::size_t>((dot ? dot : p) - start);
  if (length > size - 1) length = size - 1;
  std::memcpy(name, start, length * sizeof *name);
  name[length] = L'\0';
}

CWinApp::CWinApp() { g_app = this; }

// Clears the pointer only if it still names this object, so a later-constructed one stays
// registered.
CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::OnHelp() {}

void AfxWinInit(HINSTANCE instance) {
  CWinApp* app = g_app;
  if (app == nullptr) return;
  app->m_hInstance = instance;
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
  // A path that doesn't fit returns MAX_PATH, the buffer's size; like a failure, it gives an empty
  // name instead of a cut one.
  if (length == 0 || length >= MAX_PATH) path[0] = L'\0';
  AppNameFromModulePath(path, app->m_szAppName, MAX_PATH);
  app->m_pszAppName = app->m_szAppName;
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxMessageBox(const char* text, UINT type) {
  if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
  CWnd* main = AfxGetMainWnd();
  HWND owner = main ? main->m_hWnd : nullptr;
  return ::MessageBoxW(owner, WideText(text).c_str(), g_app ? g_app->m_pszAppName : nullptr, type);
}

bool AfxLoadString(UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  wchar_t text[kWideTextSize];
  const int length =
      ::LoadStringW(AfxGetInstanceHandle(), id, text, static_cast<int>(kWideTextSize));
  if (length <= 0) {
    buffer[0] = '\0';
    return false;
  }
  ToSjis(text, length, buffer, static_cast<std::size_t>(size));
  return true;
}
