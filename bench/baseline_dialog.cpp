// The start-up baseline: shows Yrrn's main dialog from Yrrn's own resources,
// linked in, and does nothing else; Esc or IDCANCEL ends it.
#include <windows.h>

#include <commctrl.h>

#include "ui/resource.h"

namespace {

INT_PTR CALLBACK BaselineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        ::EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The list views and up-downs are common controls, as in Yrrn.
  ::InitCommonControls();
  const INT_PTR result =
      ::DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_YRRN_DIALOG), nullptr, &BaselineProc, 0);
  return result == -1 ? 1 : 0;
}
