// A windowed program on the framework's entry point: it reports what
// InitInstance found, returns FALSE, and ends with ExitInstance's status.
#include <cstdio>

#include "framework/framework.h"

class ProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    std::printf("app=%ls instance=%s object=%s\n", m_pszAppName ? m_pszAppName : L"(none)",
                m_hInstance == ::GetModuleHandleA(nullptr) ? "ok" : "wrong",
                AfxGetApp() == this ? "ok" : "wrong");
    std::fflush(stdout);
    return FALSE;
  }
  int ExitInstance() override { return 5; }
};

ProbeApp theApp;
