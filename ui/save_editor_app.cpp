#include "ui/save_editor_app.h"

#include <commctrl.h>

#include "ui/main_window.h"
#include "ui/save_editor_dlg.h"

CSaveEditorApp theApp;

BEGIN_MESSAGE_MAP(CSaveEditorApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CSaveEditorApp::CSaveEditorApp() = default;

CSaveEditorApp::~CSaveEditorApp() = default;

BOOL CSaveEditorApp::InitInstance() {
  InitCommonControls();
  CWinApp::InitInstance();
  AfxEnableControlContainer();

  // Discovery and the catalogue build run in the constructor, before the
  // window exists; declining to look for the game ends the process there.
  CSaveEditorDlg dlg;
  m_nExitStatus = RunMainWindow(*this, dlg);
  return FALSE;
}

int CSaveEditorApp::ExitInstance() { return m_nExitStatus; }
