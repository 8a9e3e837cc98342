// The folder watch on its own, under Wine, where the save folder (the
// current directory) can be longer than MAX_PATH and can be deleted or
// renamed and made again, as restoring a backup does. A message-only window
// counts what the watch posts; each wait is for the message, with a bound.
#include "ui/folder_watch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testsupport/temp_folder.h"
#include "testsupport/utf16.h"

namespace {

constexpr UINT kMessage = WM_APP + 7;
// Far beyond what a notification takes, for the slowest emulated 32-bit runs.
constexpr DWORD kPatienceMs = 15000;

// A message-only window that counts the watch's messages by their wParam.
class Listener {
 public:
  Listener() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &Listener::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);  // fails harmlessly for the second listener
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
  }
  ~Listener() { DestroyWindow(window_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  HWND window() const { return window_; }
  int changed() const { return changed_; }
  int ended() const { return ended_; }

  // Handles the thread's messages until done() holds; false once the time
  // is up.
  bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = kPatienceMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      Pump();
      if (done()) return true;
      if (GetTickCount() - start > limitMs) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }

  // Handles them for ms, to show that something does not come.
  void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
  }

 private:
  static constexpr const wchar_t* kClass = L"FolderWatchTestListener";

  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kMessage && self != nullptr) {
      if (wParam == FolderWatch::kChanged) ++self->changed_;
      if (wParam == FolderWatch::kEnded) ++self->ended_;
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  int changed_ = 0;
  int ended_ = 0;
};

// \\?\ before a full path: the W functions then take any length.
std::wstring Literal(const std::wstring& path) { return L"\\\\?\\" + path; }

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(Literal(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteSave(const std::wstring& folder, const wchar_t* name) {
  const HANDLE file = CreateFileW(Literal(folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, "save", 4, &written, nullptr) && written == 4;
  CloseHandle(file);
  return ok;
}

bool MakeFolder(const std::wstring& path) {
  return CreateDirectoryW(Literal(path).c_str(), nullptr) != 0;
}

// The current directory, made current again when the object goes.
class CurrentDirectoryKept {
 public:
  CurrentDirectoryKept() {
    previous_.resize(GetCurrentDirectoryW(0, nullptr));
    previous_.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous_.size()), &previous_[0]));
  }
  ~CurrentDirectoryKept() { SetCurrentDirectoryW(previous_.c_str()); }
  CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
  CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;

 private:
  std::wstring previous_;
};

// A game folder below a temporary folder, with the save folder inside it the
// current directory; long puts the save folder past MAX_PATH.
struct SaveFolder {
  explicit SaveFolder(bool long_) : base("folder_watch") {
    game = Wide(base.path());
    if (long_) {
      while (game.size() < MAX_PATH + 40) {
        game += L"\\folder-deeper-than-windows-would-take";
        MakeFolder(game);
      }
    }
    game += L"\\game";
    saves = game + L"\\saves";
    MakeFolder(game);
    MakeFolder(saves);
  }

  TempFolder base;
  std::wstring game;
  std::wstring saves;
  CurrentDirectoryKept kept;
};

// Runs a Linux program from this Wine process, as the player's file manager
// or a restore script does. Wine gives no handle to wait on: the caller
// waits for what it does.
bool RunLinux(const char* program, const std::wstring& arguments) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using DosName = WCHAR*(CDECL*)(LPCSTR);
  const auto dosName = reinterpret_cast<DosName>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
  if (dosName == nullptr) return false;
  WCHAR* const image = dosName(program);
  if (image == nullptr) return false;
  std::wstring line = L"program " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // From a short folder: Wine's start of a Linux program fails, and damages
  // the process, in a current directory past MAX_PATH.
  const bool started = CreateProcessW(image, &line[0], nullptr, nullptr, FALSE, 0, nullptr, L"C:\\",
                                      &startup, &process) != 0;
  HeapFree(GetProcessHeap(), 0, image);
  if (!started) return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The Linux name of a Windows path.
std::wstring UnixName(const std::wstring& path) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
  if (unixName == nullptr) return L"";
  char* const name = unixName(Literal(path).c_str());
  if (name == nullptr) return L"";
  const std::wstring wide = Wide(name);
  HeapFree(GetProcessHeap(), 0, name);
  return wide;
}

// Takes the save folder away, as a restore of a backup does before it puts
// the backup in its place. Under Wine only Linux programs can: a Windows
// program's delete or rename of a current directory fails with a sharing
// violation.
struct Going {
  const char* name;
  std::function<bool(const std::wstring& saves)> go;
};

const Going kGoings[] = {
    {"deleted from Linux with its files",
     [](const std::wstring& saves) {
       return RunLinux("/bin/rm", L"-rf -- \"" + UnixName(saves) + L"\"");
     }},
    {"renamed from Linux",
     [](const std::wstring& saves) {
       const std::wstring unix = UnixName(saves);
       return RunLinux("/bin/mv", L"-- \"" + unix + L"\" \"" + unix + L"-old\"");
     }},
};

TEST(FolderWatch, ReportsAChangeInACurrentDirectoryLongerThanMaxPath) {
  SaveFolder folder(true);
  ASSERT_GT(folder.saves.size(), static_cast<size_t>(MAX_PATH));
  // Under Wine the current directory may be that long; Windows refuses it.
  ASSERT_TRUE(SetCurrentDirectoryW(folder.saves.c_str()));
  ASSERT_GT(GetCurrentDirectoryW(0, nullptr), static_cast<DWORD>(MAX_PATH));
  Listener listener;
  FolderWatch watch;
  ASSERT_TRUE(watch.Start(listener.window(), kMessage));
  EXPECT_TRUE(watch.Alive());
  ASSERT_TRUE(WriteSave(folder.saves, L"party001.dat"));
  EXPECT_TRUE(listener.PumpUntil([&] { return listener.changed() > 0; }));
  EXPECT_EQ(listener.ended(), 0);
}

// Each way the folder goes, in a short and in a long path: the watch says it
// ended, a new one on the folder made again works, and a save written there
// then is reported.
TEST(FolderWatch, EndsWhenTheFolderGoesAndStartsAgainOnTheNewOne) {
  for (bool long_ : {false, true}) {
    for (const Going& going : kGoings) {
      SCOPED_TRACE(std::string(going.name) + (long_ ? ", long path" : ", short path"));
      SaveFolder folder(long_);
      ASSERT_TRUE(SetCurrentDirectoryW(folder.saves.c_str()));
      Listener listener;
      FolderWatch watch;
      ASSERT_TRUE(watch.Start(listener.window(), kMessage));
      ASSERT_TRUE(WriteSave(folder.saves, L"party001.dat"));
      ASSERT_TRUE(listener.PumpUntil([&] { return listener.changed() > 0; }));

      ASSERT_TRUE(going.go(folder.saves));
      ASSERT_TRUE(listener.PumpUntil([&] { return !Exists(folder.saves); }));
      EXPECT_TRUE(listener.PumpUntil([&] { return listener.ended() > 0; }));
      EXPECT_FALSE(watch.Alive());
      EXPECT_TRUE(watch.watching());

      // The backup put in its place; the current directory is still its path.
      ASSERT_TRUE(MakeFolder(folder.saves));
      ASSERT_TRUE(watch.Start(listener.window(), kMessage));
      EXPECT_TRUE(watch.Alive());
      const int changed = listener.changed();
      const int ended = listener.ended();
      ASSERT_TRUE(WriteSave(folder.saves, L"party002.dat"));
      EXPECT_TRUE(listener.PumpUntil([&] { return listener.changed() > changed; }));
      EXPECT_EQ(listener.ended(), ended);
    }
  }
}

// Where the game folder is swapped, which a Windows program may do too, no
// notification comes (the parent's watch moved with it); Alive() still sees
// that the path names another folder.
TEST(FolderWatch, IsNotAliveOnceAnotherFolderIsAtItsPath) {
  SaveFolder folder(false);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.saves.c_str()));
  Listener listener;
  FolderWatch watch;
  ASSERT_TRUE(watch.Start(listener.window(), kMessage));
  EXPECT_TRUE(watch.Alive());
  ASSERT_TRUE(MoveFileW(Literal(folder.game).c_str(), Literal(folder.game + L"-old").c_str()));
  ASSERT_TRUE(MakeFolder(folder.game));
  ASSERT_TRUE(MakeFolder(folder.saves));
  EXPECT_FALSE(watch.Alive());
  ASSERT_TRUE(watch.Start(listener.window(), kMessage));
  EXPECT_TRUE(watch.Alive());
}

// The parent's watch wakes for every subfolder of the game folder; one that
// comes or goes beside the save folder ends nothing.
TEST(FolderWatch, OtherFoldersBesideItEndNothing) {
  SaveFolder folder(false);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.saves.c_str()));
  Listener listener;
  FolderWatch watch;
  ASSERT_TRUE(watch.Start(listener.window(), kMessage));
  ASSERT_TRUE(MakeFolder(folder.game + L"\\backup"));
  ASSERT_TRUE(MoveFileW(Literal(folder.game + L"\\backup").c_str(),
                        Literal(folder.game + L"\\backup-1").c_str()));
  ASSERT_TRUE(RemoveDirectoryW(Literal(folder.game + L"\\backup-1").c_str()));
  // Its notifications come within a few milliseconds here: a second is far
  // beyond what the thread needs to have handled them.
  listener.PumpFor(1000);
  EXPECT_EQ(listener.ended(), 0);
  EXPECT_TRUE(watch.Alive());
  ASSERT_TRUE(WriteSave(folder.saves, L"party001.dat"));
  EXPECT_TRUE(listener.PumpUntil([&] { return listener.changed() > 0; }));
  EXPECT_EQ(listener.ended(), 0);
}

}  // namespace
