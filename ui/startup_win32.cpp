#include "ui/startup_win32.h"

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include "framework/framework.h"

bool Win32StartupPlatform::EntryExists(const char* name) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(name, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool Win32StartupPlatform::AskYesNo(const char* question) {
  return AfxMessageBox(question, MB_YESNO) != IDNO;
}

bool Win32StartupPlatform::BrowseForFolder(const char* title, char* path, std::size_t size) {
  // The shell writes up to MAX_PATH bytes into both buffers.
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = nullptr;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = nullptr;
  info.lParam = 0;
  // The new dialog style needs OLE on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (chosen == nullptr) {
    if (SUCCEEDED(ole)) OleUninitialize();
    return false;
  }
  char chosenPath[MAX_PATH] = {};
  const BOOL converted = SHGetPathFromIDListA(chosen, chosenPath);
  CoTaskMemFree(chosen);
  if (SUCCEEDED(ole)) OleUninitialize();
  if (size > 0) {
    path[0] = '\0';
    if (converted) {
      std::strncpy(path, chosenPath, size - 1);
      path[size - 1] = '\0';
    }
  }
  return true;
}

bool Win32StartupPlatform::SetCurrentDir(const char* path) {
  return SetCurrentDirectoryA(path) != FALSE;
}

bool Win32StartupPlatform::GetCurrentDir(char* path, std::size_t size) {
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), path);
  // A result of size or more is the length the path would need.
  return length > 0 && length < size;
}

void Win32StartupPlatform::Exit(int status) { std::exit(status); }
