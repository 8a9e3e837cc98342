// Tells a window when the files of a folder change, without polling: a
// thread of its own waits on the system's change notification and posts a
// message for each change. All the work stays on the window's thread.
#pragma once

#include <windows.h>

class FolderWatch {
 public:
  // The wParam of the message when the watch has ended by itself.
  static constexpr WPARAM kEnded = 1;

  FolderWatch() = default;
  ~FolderWatch() { Stop(); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches the folder's names, sizes and write times (not its subfolders)
  // and posts message to window after each change. False, watching nothing,
  // where the folder cannot be watched (some network folders).
  bool Start(const wchar_t* folder, HWND window, UINT message);
  // The same for the current directory.
  bool Start(HWND window, UINT message);
  // Ends the thread and waits for it; nothing is posted afterwards.
  void Stop();
  bool watching() const { return thread_ != nullptr; }

 private:
  static DWORD WINAPI Run(void* self);

  HANDLE change_ = INVALID_HANDLE_VALUE;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  HWND window_ = nullptr;
  UINT message_ = 0;
};
