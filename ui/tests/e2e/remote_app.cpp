/*
 * Drives a program in another process through its windows. A RemoteApp starts the program and
 * keeps its handles, and its window wait polls the visible top-level windows of that process until
 * a caller's test accepts one. Messages whose pointers the system carries across processes, such
 * as WM_GETTEXT, are sent directly. List view and tree view queries instead pass through a
 * RemoteBuffer: the request is written into the other process, the message is sent with that
 * address, and the answer is read back. The sends here have a timeout, so a hung program gives an
 * empty or zero answer rather than blocking the caller.
 */
#include "ui/tests/e2e/remote_app.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kPollMs = 20;

struct WindowsOf {
  DWORD processId;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
  auto* of = reinterpret_cast<WindowsOf*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == of->processId && IsWindowVisible(window)) of->windows.push_back(window);
  return TRUE;
}

struct Search {
  const std::function<bool(HWND)>* match;
  HWND found;
};

// Returning FALSE ends the enumeration, so the first match is the one kept.
BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  if (!(*search->match)(window)) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindChild(HWND window, const std::function<bool(HWND)>& match) {
  Search search{&match, nullptr};
  // EnumChildWindows visits every descendant, not only the children.
  EnumChildWindows(window, &MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// A timeout or failed send returns 0, which looks the same as a real answer of 0.
LRESULT SendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
  return static_cast<LRESULT>(result);
}

std::wstring WideFrom932(const char* text) {
  // With length -1 the size includes the terminating null, which the final resize drops: the two
  // bytes 83 5C give size 2 and a result of one character. A failed conversion gives size 0, and
  // the string comes out empty.
  const int size = MultiByteToWideChar(932, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(932, 0, text, -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

// --- remote memory -------------------------------------------------------------

RemoteBuffer::RemoteBuffer(HANDLE process, std::size_t size)
    : process_(process),
      address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
      size_(size) {}

// MEM_RELEASE requires size 0. The process handle is borrowed, so it must stay open until this has
// run.
RemoteBuffer::~RemoteBuffer() {
  if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

bool RemoteBuffer::Write(const void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return address_ != nullptr && offset + size <= size_ &&
         WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, &done) &&
         done == size;
}

bool RemoteBuffer::Read(void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return address_ != nullptr && offset + size <= size_ &&
         ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, &done) &&
         done == size;
}

// --- the program -----------------------------------------------------------------

RemoteApp::RemoteApp(const std::string& exe, const std::string& workingDirectory) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  const std::wstring program = Wide(exe);
  // The quotes keep a path with spaces as one argument. The string is not const because
  // CreateProcessW may write into the command line buffer.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      Wide(workingDirectory).c_str(), &startup, &process_)) {
    startError_ = GetLastError();
    // A null process handle marks "not started" for the destructor, Running and WaitForExit.
    process_ = {};
  }
}

RemoteApp::~RemoteApp() {
  if (process_.hProcess == nullptr) return;
  if (Running()) {
    TerminateProcess(process_.hProcess, 99);
    // TerminateProcess returns before the process is gone. Waiting keeps the program from
    // outlasting its working folder, which the Startup fixture destroys after its RemoteApp.
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool RemoteApp::Running() const {
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

long RemoteApp::WaitForExit(DWORD timeoutMs) {
  if (process_.hProcess == nullptr ||
      WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    // Stands for both a program that never started and one still running when the time is up.
    return -1;
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  return static_cast<long>(status);
}

std::vector<HWND> RemoteApp::Windows() const {
  WindowsOf of{process_.dwProcessId, {}};
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&of));
  return of.windows;
}

HWND RemoteApp::WaitForWindow(const std::function<bool(HWND)>& match, DWORD timeoutMs,
                              const std::function<void(HWND)>& seen) const {
  // The unsigned difference of tick counts stays right when the counter wraps: from 0xFFFFFFF0 to
  // 0x10 is 32 ms.
  const DWORD start = GetTickCount();
  for (;;) {
    // The last look comes after the program has ended or the time is up,
    // so that a window shown just before is not missed.
    const bool last = !Running() || GetTickCount() - start >= timeoutMs;
    for (HWND window : Windows()) {
      // Runs before the match and again on each poll, so the callback sees the matching window too
      // and must bear repeats.
      if (seen) seen(window);
      if (match(window)) return window;
    }
    if (last) return nullptr;
    Sleep(kPollMs);
  }
}

// GetFocus knows only the caller's own thread, so the focus is asked of the program's first
// thread.
HWND RemoteApp::FocusedWindow() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(process_.dwThreadId, &info)) return nullptr;
  return info.hwndFocus;
}

std::wstring RemoteApp::ListText(HWND list, int row, int column) const {
  constexpr std::size_t kTextSize = 512;
  // One block holds the LVITEMW at offset 0 and the text right behind it. pszText must be an
  // address in the other process, and both programs must have the same pointer size for the struct
  // to fit.
  RemoteBuffer remote(process_.hProcess, sizeof(LVITEMW) + kTextSize * sizeof(wchar_t));
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(remote.lparam(sizeof item));
  item.cchTextMax = kTextSize - 1;
  const wchar_t none[kTextSize] = {};
  if (!remote.Write(&item, sizeof item) || !remote.Write(none, sizeof none, sizeof item)) {
    return L"(no remote memory)";
  }
  SendWaiting(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), remote.lparam());
  wchar_t text[kTextSize] = {};
  // At most 511 characters go into a zeroed array of 512, so the text is terminated even if the
  // read fails.
  remote.Read(text, (kTextSize - 1) * sizeof(wchar_t), sizeof item);
  return text;
}

std::wstring RemoteApp::TreeText(HWND tree, LPARAM item) const {
  constexpr std::size_t kTextSize = 512;
  RemoteBuffer remote(process_.hProcess, sizeof(TVITEMW) + kTextSize * sizeof(wchar_t));
  TVITEMW query = {};
  // Unlike LVM_GETITEMTEXTW, this message returns only what the mask asks for, and the item
  // travels inside the struct.
  query.mask = TVIF_TEXT;
  query.hItem = reinterpret_cast<HTREEITEM>(item);
  query.pszText = reinterpret_cast<wchar_t*>(remote.lparam(sizeof query));
  query.cchTextMax = kTextSize - 1;
  const wchar_t none[kTextSize] = {};
  if (!remote.Write(&query, sizeof query) || !remote.Write(none, sizeof none, sizeof query)) {
    return L"(no remote memory)";
  }
  SendWaiting(tree, TVM_GETITEMW, 0, remote.lparam());
  wchar_t text[kTextSize] = {};
  remote.Read(text, (kTextSize - 1) * sizeof(wchar_t), sizeof query);
  return text;
}

// --- windows -----------------------------------------------------------------------

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      kSendTimeoutMs, &length);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The class #32770 is shared by all standard dialogs, so the control whose text MessageBoxText
// reads must be there too.
bool IsMessageBox(HWND window) {
  return ClassOf(window) == "#32770" && GetDlgItem(window, 0xFFFF) != nullptr;
}

std::wstring MessageBoxText(HWND window) {
  return IsMessageBox(window) ? WindowText(GetDlgItem(window, 0xFFFF)) : L"";
}

// Compares whole texts of descendants at any depth; the window's own text does not count.
bool HasTextInside(HWND window, const std::wstring& text) {
  return FindChild(window, [&](HWND child) { return WindowText(child) == text; }) != nullptr;
}

HWND FindDescendant(HWND window, const char* className) {
  return FindChild(window, [&](HWND child) { return ClassOf(child) == className; });
}

// Takes only a window, so it also serves callers without a RemoteApp, and opens its own process
// handle. The rectangle is in the list's client coordinates and is left untouched on failure.
bool ListRowRect(HWND list, int row, RECT* rect) {
  DWORD processId = 0;
  GetWindowThreadProcessId(list, &processId);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return false;
  RECT bounds = {};
  // The field is input first: it names which rectangle is wanted, and the control then overwrites
  // it.
  bounds.left = LVIR_BOUNDS;
  bool ok = false;
  {
    // The inner block frees the remote memory before the handle it needs is closed.
    RemoteBuffer remote(process, sizeof bounds);
    DWORD_PTR result = 0;
    ok = remote.Write(&bounds, sizeof bounds) &&
         SendMessageTimeoutW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), remote.lparam(),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &result) &&
         result != 0 && remote.Read(&bounds, sizeof bounds);
  }
  CloseHandle(process);
  if (ok) *rect = bounds;
  return ok;
}

// "C:\game\save" gives "save"; a path without a separator comes back whole, and one ending in a
// separator gives an empty name.
std::wstring LeafOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L'\\');
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

namespace {
BOOL CALLBACK DescribeChild(HWND child, LPARAM context) {
  auto* out = reinterpret_cast<std::string*>(context);
  *out += "    " + ClassOf(child) + " id " + std::to_string(GetDlgCtrlID(child)) + " \"" +
          Utf8(WindowText(child)) + "\"\n";
  return TRUE;
}
}  // namespace

std::string Describe(const RemoteApp& app) {
  std::string out = app.Running() ? "windows of the running program:\n" : "the program has ended\n";
  for (HWND window : app.Windows()) {
    out += "  " + ClassOf(window) + " \"" + Utf8(WindowText(window)) + "\"\n";
    EnumChildWindows(window, &DescribeChild, reinterpret_cast<LPARAM>(&out));
  }
  return out;
}
