// Yrrn.exe as a player starts it: another process, watched and answered
// from outside through its windows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A message to a window of another process must not stall the test when
// that process hangs.
constexpr UINT kSendTimeoutMs = 5000;
// Sends a message within that time and returns its result (0 on timeout).
LRESULT SendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Memory inside another process, for messages whose lParam points to data.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, std::size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  LPARAM lparam(std::size_t offset = 0) const {
    return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset);
  }
  bool Write(const void* data, std::size_t size, std::size_t offset = 0) const;
  bool Read(void* data, std::size_t size, std::size_t offset = 0) const;

 private:
  HANDLE process_;
  void* address_;
  std::size_t size_;
};

// A started program. Ended with TerminateProcess if it still runs when the
// object goes.
class RemoteApp {
 public:
  RemoteApp(const std::string& exe, const std::string& workingDirectory);
  ~RemoteApp();
  RemoteApp(const RemoteApp&) = delete;
  RemoteApp& operator=(const RemoteApp&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD startError() const { return startError_; }
  bool Running() const;
  // The exit status, or -1 when the program still runs at the deadline.
  long WaitForExit(DWORD timeoutMs);

  // The program's visible top-level windows.
  std::vector<HWND> Windows() const;
  // Polls until a window satisfies match; nullptr at the deadline or when
  // the program has ended. Every window seen meanwhile goes to seen.
  HWND WaitForWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs,
                     const std::function<void(HWND)>& seen = nullptr) const;
  HWND FocusedWindow() const;

  HANDLE process() const { return process_.hProcess; }
  // The text of a list-view cell, read through memory of the program.
  std::string ListText(HWND list, int row, int column) const;
  // The label of a tree-view item, likewise.
  std::string TreeText(HWND tree, LPARAM item) const;

 private:
  PROCESS_INFORMATION process_ = {};
  DWORD startError_ = 0;
};

// Window predicates and readers; texts are Shift-JIS.
std::string WindowText(HWND window);
std::string ClassOf(HWND window);
// A message box is a #32770 with a static of id 0xFFFF holding its text;
// the text of any other window is "".
bool IsMessageBox(HWND window);
std::string MessageBoxText(HWND window);
// Whether window or one of its descendants has this text.
bool HasTextInside(HWND window, const std::string& text);
// The first descendant of this class, or nullptr.
HWND FindDescendant(HWND window, const char* className);
// The client rectangle of a list-view row, asked through memory of the
// list's process.
bool ListRowRect(HWND list, int row, RECT* rect);
// The part of a Shift-JIS path after its last separator; a 0x5C that
// trails a lead byte is part of a character, not a separator.
std::string LeafOf(const std::string& path);
// For failure messages: a Shift-JIS text in UTF-8, and the program's
// windows with their descendants.
std::string Utf8(const std::string& sjis);
std::string Describe(const RemoteApp& app);
