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

namespace {

// The folder browser's DLLs are loaded only when it opens: a start in the
// game's folder never needs them, and loading them delays the window. They
// come from the system folder by full path, never from the current folder,
// and stay loaded.
HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path[length++] = L'\\';
  for (; *name != L'\0'; ++name) {
    if (length + 1 >= MAX_PATH) return nullptr;
    path[length++] = *name;
  }
  path[length] = L'\0';
  return LoadLibraryW(path);
}

template <class Function>
bool Find(HMODULE module, const char* name, Function* function) {
  FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
  // Through the generic function type, which a cast may reach without a warning.
  *function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
  return found != nullptr;
}

struct BrowserFunctions {
  HRESULT(WINAPI* oleInitialize)(LPVOID) = nullptr;
  void(WINAPI* oleUninitialize)() = nullptr;
  void(WINAPI* coTaskMemFree)(LPVOID) = nullptr;
  PIDLIST_ABSOLUTE(WINAPI* browseForFolder)(LPBROWSEINFOW) = nullptr;
  BOOL(WINAPI* getPathFromIDList)(PCIDLIST_ABSOLUTE, LPWSTR) = nullptr;

  bool Load() {
    HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    return Find(ole, "OleInitialize", &oleInitialize) &&
           Find(ole, "OleUninitialize", &oleUninitialize) &&
           Find(ole, "CoTaskMemFree", &coTaskMemFree) &&
           Find(shell, "SHBrowseForFolderW", &browseForFolder) &&
           Find(shell, "SHGetPathFromIDListW", &getPathFromIDList);
  }
};

}  // namespace

bool Win32StartupPlatform::ChooseFolder(const char* title) {
  // Without the shell there is no browser: as if it was cancelled, and the
  // question comes again.
  BrowserFunctions shell;
  if (!shell.Load()) return false;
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
  const HRESULT ole = shell.oleInitialize(nullptr);
  PIDLIST_ABSOLUTE chosen = shell.browseForFolder(&info);
  if (chosen == nullptr) {
    if (SUCCEEDED(ole)) shell.oleUninitialize();
    return false;
  }
  // The path goes from the shell to the current directory in UTF-16: a
  // folder named in any language is entered as it is.
  wchar_t path[MAX_PATH] = {};
  if (shell.getPathFromIDList(chosen, path)) SetCurrentDirectoryW(path);
  shell.coTaskMemFree(chosen);
  if (SUCCEEDED(ole)) shell.oleUninitialize();
  return true;
}

bool Win32StartupPlatform::EnterFolder(const char* name) {
  return SetCurrentDirectoryW(WideText(name).c_str()) != FALSE;
}

void Win32StartupPlatform::Exit(int status) { std::exit(status); }
