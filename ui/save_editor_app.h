#pragma once

#include "framework/framework.h"

// The application: runs the editor window once and ends when it closes.
class CSaveEditorApp : public CWinApp {
 public:
  CSaveEditorApp();
  ~CSaveEditorApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  int m_nExitStatus = 0;
};

extern CSaveEditorApp theApp;
