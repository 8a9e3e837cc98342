/*
 * Gives the system a reason for a blocked shutdown while the object lives, looking both functions
 * up by name and withdrawing in the destructor only a reason that was accepted.
 */
#include "ui/shutdown_reason.h"

#include "win32/cp932.h"

namespace {

using CreateReason = BOOL(WINAPI*)(HWND, LPCWSTR);
using DestroyReason = BOOL(WINAPI*)(HWND);

FARPROC User32(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  return user32 != nullptr ? ::GetProcAddress(user32, name) : nullptr;
}

}  // namespace

ShutdownReason::ShutdownReason(HWND window, const char* text) : window_(window) {
  const auto create =
      reinterpret_cast<CreateReason>(reinterpret_cast<void*>(User32("ShutdownBlockReasonCreate")));
  // Where the function is missing, given_ stays false and the destructor does nothing.
  if (create != nullptr) given_ = create(window_, WideText(text).c_str()) != FALSE;
}

ShutdownReason::~ShutdownReason() {
  if (!given_) return;
  const auto destroy = reinterpret_cast<DestroyReason>(
      reinterpret_cast<void*>(User32("ShutdownBlockReasonDestroy")));
  if (destroy != nullptr) destroy(window_);
}
