#include "ui/main_window.h"

namespace {

const char kCannotOpenWindow[] = "ゆらりんのウィンドウを開けませんでした.";

}  // namespace

int RunMainWindow(CWinApp& app, CDialog& window) {
  app.m_pMainWnd = &window;
  const INT_PTR result = window.DoModal();
  app.m_pMainWnd = nullptr;
  // Without a word the player would not know that the program ran at all.
  if (result == -1) {
    AfxMessageBox(kCannotOpenWindow, MB_OK | MB_ICONSTOP);
    return kNoWindowStatus;
  }
  return 0;
}
