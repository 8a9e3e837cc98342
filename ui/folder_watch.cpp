#include "ui/folder_watch.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kWatched =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the folder only to read what it is, refusing no one any sharing. A
// folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
HANDLE OpenFolder(const wchar_t* path) {
  return ::CreateFileW(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

wchar_t* Joined(const wchar_t* prefix, const wchar_t* rest) {
  const size_t prefixLength = std::wcslen(prefix);
  const size_t restLength = std::wcslen(rest);
  wchar_t* const joined = new wchar_t[prefixLength + restLength + 1];
  std::memcpy(joined, prefix, prefixLength * sizeof(wchar_t));
  std::memcpy(joined + prefixLength, rest, (restLength + 1) * sizeof(wchar_t));
  return joined;
}

// The current directory with \\?\ before it (\\?\UNC\ for \\server\share),
// so that its length does not matter; null where there is none. (new[], not
// std::wstring: that would bring the C++ library's string code, and imports
// with it, into the released program.)
wchar_t* CurrentFolder() {
  for (;;) {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return nullptr;
    wchar_t* const current = new wchar_t[size];
    const DWORD length = ::GetCurrentDirectoryW(size, current);
    if (length == 0) {
      delete[] current;
      return nullptr;
    }
    if (length >= size) {  // another thread changed it between the calls
      delete[] current;
      continue;
    }
    wchar_t* folder;
    if (std::wcsncmp(current, L"\\\\?\\", 4) == 0 || std::wcsncmp(current, L"\\\\.\\", 4) == 0) {
      folder = Joined(L"", current);
    } else if (std::wcsncmp(current, L"\\\\", 2) == 0) {
      folder = Joined(L"\\\\?\\UNC\\", current + 2);
    } else {
      folder = Joined(L"\\\\?\\", current);
    }
    delete[] current;
    return folder;
  }
}

// The folder that holds path, as a new path; null for a root. A drive's root
// keeps its backslash. For a share's root the result names no folder, and
// watching it fails.
wchar_t* ParentOf(const wchar_t* path) {
  const wchar_t* const last = std::wcsrchr(path, L'\\');
  if (last == nullptr || last[1] == L'\0' || last == path) return nullptr;
  size_t length = static_cast<size_t>(last - path);
  if (path[length - 1] == L':') ++length;
  wchar_t* const parent = new wchar_t[length + 1];
  std::memcpy(parent, path, length * sizeof(wchar_t));
  parent[length] = L'\0';
  return parent;
}

}  // namespace

bool FolderWatch::Start(const wchar_t* folder, HWND window, UINT message) {
  return Begin(Joined(L"", folder), window, message);
}

bool FolderWatch::Start(HWND window, UINT message) {
  Stop();
  wchar_t* const folder = CurrentFolder();
  return folder != nullptr && Begin(folder, window, message);
}

bool FolderWatch::Begin(wchar_t* path, HWND window, UINT message) {
  Stop();
  path_ = path;
  window_ = window;
  message_ = message;
  change_ = ::FindFirstChangeNotificationW(path_, FALSE, kWatched);
  if (change_ == INVALID_HANDLE_VALUE) {
    Stop();
    return false;
  }
  folder_ = OpenFolder(path_);
  identified_ = ReadIdentity(folder_, &identity_);
  // Without the parent's watch (a share's root, a parent that may not be
  // read) only Alive() sees the folder go.
  if (wchar_t* const parent = ParentOf(path_)) {
    parentChange_ = ::FindFirstChangeNotificationW(parent, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
    delete[] parent;
  }
  stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // CreateThread, not std::thread: the release build's thread model has none.
  if (stop_ != nullptr) thread_ = ::CreateThread(nullptr, 0, &FolderWatch::Run, this, 0, nullptr);
  if (thread_ == nullptr) {
    Stop();
    return false;
  }
  return true;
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
  const HANDLE changes[] = {change_, parentChange_};
  for (HANDLE change : changes) {
    if (change != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(change);
  }
  change_ = parentChange_ = INVALID_HANDLE_VALUE;
  if (folder_ != INVALID_HANDLE_VALUE) {
    ::CloseHandle(folder_);
    folder_ = INVALID_HANDLE_VALUE;
  }
  identified_ = false;
  delete[] path_;
  path_ = nullptr;
}

bool FolderWatch::Alive() const {
  return thread_ != nullptr && ::WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT && SameFolder();
}

bool FolderWatch::ReadIdentity(HANDLE folder, Identity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (folder == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(folder, &information)) {
    return false;
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->indexHigh = information.nFileIndexHigh;
  identity->indexLow = information.nFileIndexLow;
  return true;
}

// The path names a folder, the one watched where its identity could be read.
// (The handle held tells nothing: under Wine it reads the same after its
// folder was deleted.)
bool FolderWatch::SameFolder() const {
  const HANDLE folder = OpenFolder(path_);
  if (folder == INVALID_HANDLE_VALUE) return false;
  Identity now;
  const bool read = ReadIdentity(folder, &now);
  ::CloseHandle(folder);
  if (!identified_) return true;
  return read && now.volume == identity_.volume && now.indexHigh == identity_.indexHigh &&
         now.indexLow == identity_.indexLow;
}

// Only posts and waits again: the window reads the folder on its own thread.
// Any failure ends the watch with kEnded, so that the window can start it
// again.
DWORD WINAPI FolderWatch::Run(void* self) {
  const FolderWatch& watch = *static_cast<FolderWatch*>(self);
  const HANDLE handles[3] = {watch.stop_, watch.change_, watch.parentChange_};
  const DWORD count = watch.parentChange_ != INVALID_HANDLE_VALUE ? 3 : 2;
  for (;;) {
    const DWORD woken = ::WaitForMultipleObjects(count, handles, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) return 0;
    bool going = false;
    if (woken == WAIT_OBJECT_0 + 1) {
      ::PostMessageW(watch.window_, watch.message_, kChanged, 0);
      going = ::FindNextChangeNotification(watch.change_) != FALSE;
    } else if (woken == WAIT_OBJECT_0 + 2) {
      // A subfolder of the parent came, went or was renamed: perhaps this one.
      going = watch.SameFolder() && ::FindNextChangeNotification(watch.parentChange_) != FALSE;
    }
    if (!going) {
      ::PostMessageW(watch.window_, watch.message_, kEnded, 0);
      return 0;
    }
  }
}
