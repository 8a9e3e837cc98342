#include "ui/folder_watch.h"

namespace {

constexpr DWORD kWatched =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

}  // namespace

bool FolderWatch::Start(const wchar_t* folder, HWND window, UINT message) {
  Stop();
  window_ = window;
  message_ = message;
  change_ = ::FindFirstChangeNotificationW(folder, FALSE, kWatched);
  if (change_ == INVALID_HANDLE_VALUE) return false;
  stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // CreateThread, not std::thread: the release build's thread model has none.
  if (stop_ != nullptr) thread_ = ::CreateThread(nullptr, 0, &FolderWatch::Run, this, 0, nullptr);
  if (thread_ == nullptr) {
    Stop();
    return false;
  }
  return true;
}

bool FolderWatch::Start(HWND window, UINT message) {
  wchar_t folder[MAX_PATH];
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return false;
  return Start(folder, window, message);
}

void FolderWatch::Stop() {
  if (thread_ != nullptr) {
    ::SetEvent(stop_);
    ::WaitForSingleObject(thread_, INFINITE);
    ::CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (stop_ != nullptr) {
    ::CloseHandle(stop_);
    stop_ = nullptr;
  }
  if (change_ != INVALID_HANDLE_VALUE) {
    ::FindCloseChangeNotification(change_);
    change_ = INVALID_HANDLE_VALUE;
  }
}

// Only posts and waits again: the window reads the folder on its own thread.
DWORD WINAPI FolderWatch::Run(void* self) {
  FolderWatch& watch = *static_cast<FolderWatch*>(self);
  const HANDLE handles[2] = {watch.stop_, watch.change_};
  for (;;) {
    const DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) return 0;
    if (woken != WAIT_OBJECT_0 + 1 || !::FindNextChangeNotification(watch.change_)) {
      ::PostMessageW(watch.window_, watch.message_, kEnded, 0);
      return 0;
    }
    ::PostMessageW(watch.window_, watch.message_, 0, 0);
  }
}
