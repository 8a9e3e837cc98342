// Tells a window when the files of a folder change, without polling: a
// thread of its own waits on the system's change notifications and posts a
// message for each change. All the work stays on the window's thread.
//
// Under Wine the watched folder, the current directory, can go away and
// come back (restoring a backup): Linux programs may delete or rename it,
// and any program a folder above it. Its notification then never comes
// again, also once a folder of that name is made anew, and nothing fails.
// So the thread also watches the names of the parent's subfolders: when the
// folder at the path is no longer the one watched it posts kEnded and
// stops. Alive() checks the same on demand, for where no notification tells
// (a folder above it renamed). On Windows neither can happen: a current
// directory cannot be deleted or renamed.
#pragma once

#include <windows.h>

class FolderWatch {
 public:
  // The message's wParam.
  enum Event : WPARAM {
    kChanged = 0,  // the folder's files changed
    kEnded = 1,    // the folder is gone or another took its place; nothing more comes
  };

  FolderWatch() = default;
  ~FolderWatch() { Stop(); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches the names, sizes and write times of the folder's files (not its
  // subfolders) and posts message to window after each change. folder is a
  // full path. False, watching nothing, where the folder cannot be watched
  // (some network folders) or is not there. Stops an earlier watch first.
  bool Start(const wchar_t* folder, HWND window, UINT message);
  // The same for the current directory, of any length: under Wine it may
  // be longer than MAX_PATH, which the W functions take only after \\?\.
  bool Start(HWND window, UINT message);
  // Ends the thread and waits for it; nothing is posted afterwards.
  void Stop();
  // Between a Start that worked and Stop; also once the watch has ended.
  bool watching() const { return thread_ != nullptr; }
  // Watching, the thread still waits, and the folder at the path is still
  // the one watched. A few calls to the system, no wait.
  bool Alive() const;

 private:
  struct Identity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
  };

  // Takes path, from new[].
  bool Begin(wchar_t* path, HWND window, UINT message);
  bool SameFolder() const;
  static bool ReadIdentity(HANDLE folder, Identity* identity);
  static DWORD WINAPI Run(void* self);

  wchar_t* path_ = nullptr;
  // Held open, sharing everything, so that no folder made later can be given
  // its number while it is watched.
  HANDLE folder_ = INVALID_HANDLE_VALUE;
  Identity identity_;
  bool identified_ = false;
  HANDLE change_ = INVALID_HANDLE_VALUE;
  HANDLE parentChange_ = INVALID_HANDLE_VALUE;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  HWND window_ = nullptr;
  UINT message_ = 0;
};
