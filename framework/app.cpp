#include "framework/app.h"

#include <cstring>

#include "framework/app_name.h"
#include "framework/window.h"

namespace {

// The one application object; constant-initialised, so it is set by the
// application's constructor whatever the order of static initialisation.
CWinApp* g_app = nullptr;

}  // namespace

void AppNameFromModulePath(const char* path, char* name, std::size_t size) {
  if (size == 0) return;
  const char* start = path;
  const char* dot = nullptr;
  for (const char* p = path; *p != '\0'; p = ::CharNextA(p)) {
    if (*p == '\\' || *p == '/') {
      start = p + 1;
      dot = nullptr;
    } else if (*p == '.') {
      dot = p;
    }
  }
  std::size_t length = dot ? static_cast<std::size_t>(dot - start) : std::strlen(start);
  if (length > size - 1) length = size - 1;
  std::memcpy(name, start, length);
  name[length] = '\0';
}

CWinApp::CWinApp() { g_app = this; }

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
  char path[MAX_PATH];
  DWORD length = ::GetModuleFileNameA(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) path[0] = '\0';
  AppNameFromModulePath(path, app->m_szAppName, sizeof app->m_szAppName);
  app->m_pszAppName = app->m_szAppName;
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxMessageBox(const char* text, UINT type) {
  if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
  CWnd* main = AfxGetMainWnd();
  HWND owner = main ? main->m_hWnd : nullptr;
  return ::MessageBoxA(owner, text, g_app ? g_app->m_pszAppName : nullptr, type);
}

bool AfxLoadString(UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  if (::LoadStringA(AfxGetInstanceHandle(), id, buffer, size) > 0) return true;
  buffer[0] = '\0';
  return false;
}
