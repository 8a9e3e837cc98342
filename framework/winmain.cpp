// The program's entry point, linked into the executable only: test programs
// keep their own main.
#include "framework/framework.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  AfxWinInit(instance);
  // No message loop of our own: the program's work is the modal dialog that
  // InitInstance runs, and it returns FALSE when that has closed.
  app->InitInstance();
  return app->ExitInstance();
}
