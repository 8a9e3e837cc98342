/*
 * Starts a program, finds its dialog and drives it from outside with window messages, while
 * reading the save files straight from disk. ListSaves collects each save with its money, and
 * ChooseFirstSave then matches the text of the dialog's money edit against that list to learn
 * which save is current. Start has to succeed before WaitForDialog, whose window the later calls
 * and Close take. Waits are polled against a time limit and messages that need an answer carry a
 * timeout, so a hung program ends in an error rather than a stuck bench.
 */
#include "bench/remote_dialog.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_common.h"
#include "testsupport/party_offsets.h"
#include "ui/resource.h"

namespace {

// EnumThreadWindows callback: lParam points to the caller's HWND, which stays null unless a
// visible dialog is found. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam) {
  char name[16] = {};
  if (::IsWindowVisible(hwnd) && ::GetClassNameA(hwnd, name, sizeof name) > 0 &&
      std::strcmp(name, "#32770") == 0) {
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The money is two bytes, low byte first: 0x2C 0x01 reads as 44 + 256 = 300. *money means
// something only when the result is true.
bool ReadMoney(const std::string& path, int* money) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  unsigned char bytes[2] = {};
  DWORD got = 0;
  const bool ok = ::SetFilePointer(h, static_cast<LONG>(expected_layout::kAtMoney), nullptr,
                                   FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                  ::ReadFile(h, bytes, 2, &got, nullptr) && got == 2;
  ::CloseHandle(h);
  *money = bytes[0] | bytes[1] << 8;
  return ok;
}

// The save whose money the edit shows; its money tells it from the others.
const Save* Shown(const std::vector<Save>& saves, const std::wstring& text) {
  // The result points into the caller's vector, which must outlive it and stay unchanged. No
  // match, as with an empty edit, gives null.
  for (const Save& save : saves) {
    if (text == std::to_wstring(save.money)) return &save;
  }
  return nullptr;
}

}  // namespace

// Covers the early returns of a bench: a program still running is terminated, so none is left
// behind. After a normal Close only the handles remain to be released.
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
  // Quoted, so that a path with spaces stays one argument.
  std::string commandLine = "\"" + path + "\"";
  if (!::CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process_)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", path.c_str(), ::GetLastError());
    // Cleared so that the destructor sees no process to end.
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

// Posted, not sent, so the bench does not block on the dialog's handler. After a false result for
// a program that did not end, the destructor terminates it.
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

// The caller picks an unanswered value that no real answer it looks for can equal: ChooseFirstSave
// passes -1 where row 0 is the success.
LRESULT SendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT unanswered) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 1000, &result)) {
    return unanswered;
  }
  return static_cast<LRESULT>(result);
}

// An empty result means either an empty control or no answer within a second; pollers simply try
// again.
std::wstring ControlText(HWND window) {
  wchar_t text[64] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof text[0],
                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &length)) {
    return std::wstring();
  }
  // The buffer holds 63 characters and the terminator, so the length is capped at 63.
  return std::wstring(text, length < 64 ? length : 63);
}

// Splits at the first '=': "new=C:\a.exe" gives label "new" and path "C:\a.exe". A path that
// itself contains '=' therefore needs a label in front.
void ParseLabelled(const char* arg, std::string* label, std::string* path) {
  const char* equals = std::strchr(arg, '=');
  if (equals != nullptr) {
    label->assign(arg, equals);
    *path = equals + 1;
  } else {
    *label = *path = arg;
  }
}

// Appends to *saves without clearing it, so pass an empty vector; after a false result it may be
// partly filled.
bool ListSaves(const std::string& folder, std::vector<Save>* saves) {
  const std::string pattern = folder + "\\save\\party???.dat";
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "no party files to read in %s\\save\n", folder.c_str());
    return false;
  }
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    Save save;
    save.name = found.cFileName;
    save.path = folder + "\\save\\" + save.name;
    if (!ReadMoney(save.path, &save.money)) {
      std::fprintf(stderr, "cannot read the money of %s\n", save.path.c_str());
      ::FindClose(search);
      return false;
    }
    saves->push_back(save);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  if (saves->empty()) {
    std::fprintf(stderr, "no party files to read in %s\\save\n", folder.c_str());
    return false;
  }
  // Shown identifies a save by its money alone, so two equal amounts would make its answer
  // ambiguous.
  for (std::size_t i = 0; i < saves->size(); ++i) {
    for (std::size_t j = i + 1; j < saves->size(); ++j) {
      if ((*saves)[i].money == (*saves)[j].money) {
        std::fprintf(stderr, "%s and %s hold the same money: the edit cannot tell them apart\n",
                     (*saves)[i].name.c_str(), (*saves)[j].name.c_str());
        return false;
      }
    }
  }
  return true;
}

const Save* ChooseFirstSave(HWND dialog, const std::vector<Save>& saves, const std::string& label,
                            double timeoutSeconds) {
  HWND list = ::GetDlgItem(dialog, IDC_LIST_SAVE);
  HWND moneyEdit = ::GetDlgItem(dialog, IDC_EDIT_MONEY);
  if (list == nullptr || moneyEdit == nullptr) {
    std::fprintf(stderr, "%s has no save list or money edit\n", label.c_str());
    return nullptr;
  }
  // A key to the list itself: the dialog hands it on whichever control has
  // the focus.
  ::PostMessageA(list, WM_KEYDOWN, VK_HOME, 1);
  ::PostMessageA(list, WM_KEYUP, VK_HOME, 0xC0000001);
  const double choosing = NowSeconds();
  // The posted keys are handled in the program's own time, so both signs are polled: row 0
  // selected and the edit matching a listed save.
  for (;;) {
    // The first row, and the edit showing the money of one of the files.
    if (SendWaiting(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, -1) == 0) {
      const Save* current = Shown(saves, ControlText(moneyEdit));
      if (current != nullptr) return current;
    }
    if (NowSeconds() - choosing > timeoutSeconds) {
      std::fprintf(stderr, "%s: Home in the save list made no save current (money edit \"%ls\")\n",
                   label.c_str(), ControlText(moneyEdit).c_str());
      return nullptr;
    }
    ::Sleep(1);
  }
}
