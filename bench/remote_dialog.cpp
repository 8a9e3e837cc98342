#include "bench/remote_dialog.h"

#include <cstdio>
#include <cstring>

#include "bench/bench_common.h"

namespace {

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam) {
  char name[16] = {};
  if (::IsWindowVisible(hwnd) && ::GetClassNameA(hwnd, name, sizeof name) > 0 &&
      std::strcmp(name, "#32770") == 0) {
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

StartedProgram::~StartedProgram() {
  if (process_.hProcess == nullptr) return;
  if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
    ::TerminateProcess(process_.hProcess, 99);
    ::WaitForSingleObject(process_.hProcess, 10000);
  }
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
}

bool StartedProgram::Start(const std::string& path, const std::string& folder) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::string commandLine = "\"" + path + "\"";
  if (!::CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process_)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", path.c_str(), ::GetLastError());
    process_ = {};
    return false;
  }
  return true;
}

HWND StartedProgram::WaitForDialog(const std::string& label, double timeoutSeconds) const {
  const double start = NowSeconds();
  for (;;) {
    HWND found = nullptr;
    // Only the main thread's windows: far fewer than all top-level ones.
    ::EnumThreadWindows(process_.dwThreadId, &FindDialog, reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) return found;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) {
      std::fprintf(stderr, "%s ended before its window showed\n", label.c_str());
      return nullptr;
    }
    if (NowSeconds() - start > timeoutSeconds) {
      std::fprintf(stderr, "%s showed no window in %.0f s\n", label.c_str(), timeoutSeconds);
      return nullptr;
    }
    ::Sleep(1);
  }
}

bool StartedProgram::Close(const std::string& label, HWND dialog) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  if (::WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "%s did not end on IDCANCEL\n", label.c_str());
    return false;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process_.hProcess, &status);
  if (status != 0) {
    std::fprintf(stderr, "%s ended with status %lu\n", label.c_str(), status);
    return false;
  }
  return true;
}

LRESULT SendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT unanswered) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 1000, &result)) {
    return unanswered;
  }
  return static_cast<LRESULT>(result);
}

std::wstring ControlText(HWND window) {
  wchar_t text[64] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof text[0],
                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &length)) {
    return std::wstring();
  }
  return std::wstring(text, length < 64 ? length : 63);
}

void ParseLabelled(const char* arg, std::string* label, std::string* path) {
  const char* equals = std::strchr(arg, '=');
  if (equals != nullptr) {
    label->assign(arg, equals);
    *path = equals + 1;
  } else {
    *label = *path = arg;
  }
}
