// While the window asks whether a logoff or shutdown may go on, the system
// shows why it waits: the question's text. Found at run time, since the
// functions came with Vista and the program also runs on XP.
#pragma once

#include <windows.h>

class ShutdownReason {
 public:
  // text: Shift-JIS.
  ShutdownReason(HWND window, const char* text);
  ~ShutdownReason();
  ShutdownReason(const ShutdownReason&) = delete;
  ShutdownReason& operator=(const ShutdownReason&) = delete;

 private:
  HWND window_;
  bool given_ = false;
};
