// Yrrn.exe as a player starts it: another process, watched and answered
// from outside through its windows. Texts are read in UTF-16, as the system
// draws them: a read through the narrow messages converts in the system's
// code page again and, on a Japanese system, would hide a program that sets
// its texts in the wrong one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/utf16.h"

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
  // Paths in UTF-8.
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
  std::wstring ListText(HWND list, int row, int column) const;
  // The label of a tree-view item, likewise.
  std::wstring TreeText(HWND tree, LPARAM item) const;

 private:
  PROCESS_INFORMATION process_ = {};
  DWORD startError_ = 0;
};

// A text of the program itself (code page 932), as the system shows it;
// Wide and Utf8 (testsupport/utf16.h) for the expected texts and failure
// messages.
std::wstring WideFrom932(const char* text);

// Window predicates and readers.
// The text of a window of any process, asked with WM_GETTEXT (an edit
// keeps its text to itself).
std::wstring WindowText(HWND window);
std::string ClassOf(HWND window);
// A message box is a #32770 with a static of id 0xFFFF holding its text;
// the text of any other window is "".
bool IsMessageBox(HWND window);
std::wstring MessageBoxText(HWND window);
// Whether window or one of its descendants has this text.
bool HasTextInside(HWND window, const std::wstring& text);
// The first descendant of this class, or nullptr.
HWND FindDescendant(HWND window, const char* className);
// The client rectangle of a list-view row, asked through memory of the
// list's process.
bool ListRowRect(HWND list, int row, RECT* rect);
// The part of a path after its last separator.
std::wstring LeafOf(const std::wstring& path);
// For failure messages: the program's windows with their descendants.
std::string Describe(const RemoteApp& app);
