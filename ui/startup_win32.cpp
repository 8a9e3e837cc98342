#include "ui/startup_win32.h"

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstdlib>

#include "framework/framework.h"
#include "win32/cp932.h"

bool Win32StartupPlatform::EntryExists(const char* name) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WideText(name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool Win32StartupPlatform::AskYesNo(const char* question) {
  return AfxMessageBox(question, MB_YESNO) != IDNO;
}

bool Win32StartupPlatform::ChooseFolder(const char* title) {
  const WideText wideTitle(title);
  // The shell writes up to MAX_PATH characters into both buffers.
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = nullptr;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = wideTitle.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = nullptr;
  info.lParam = 0;
  // The new dialog style needs OLE on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) {
    if (SUCCEEDED(ole)) OleUninitialize();
    return false;
  }
  // The path goes from the shell to the current directory in UTF-16: a
  // folder named in any language is entered as it is.
  wchar_t path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(chosen, path)) SetCurrentDirectoryW(path);
  CoTaskMemFree(chosen);
  if (SUCCEEDED(ole)) OleUninitialize();
  return true;
}

bool Win32StartupPlatform::EnterFolder(const char* name) {
  return SetCurrentDirectoryW(WideText(name).c_str()) != FALSE;
}

void Win32StartupPlatform::Exit(int status) { std::exit(status); }
