// reload_bench <game folder> <writes> <program>: how soon the program's
// window shows a current save that the game has saved over. Starts the
// program with the game folder as its current folder, makes the first save
// of its list current as a player would with the keys (Home in the save
// list), then rewrites that file's money as the game saves (open, write two
// bytes, close) and times each write to the money edit showing the new
// value, polled every millisecond through WM_GETTEXT. A write not shown
// within the time is counted and, after two in a row, the rest are not
// tried: a program that does not follow the folder ends in seconds. Ends
// the program with IDCANCEL (nothing is typed, so no question comes).
// Status 1 when the program or a file would not do what the run needs; a
// missed goal is printed, not a failure.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/remote_dialog.h"
#include "testsupport/party_offsets.h"
#include "ui/resource.h"

namespace {

// The window waits for the folder to be quiet this long before it reads it
// again: the part of each time that is by design.
constexpr double kQuietSeconds = 0.3;
constexpr double kGoalSeconds = 0.5;  // after the quiet period
constexpr double kShownTimeoutSeconds = 5;
constexpr double kStartTimeoutSeconds = 30;
// Between a write shown and the next one: the folder quiet again, as
// between two saves of the game.
constexpr DWORD kPauseMs = 500;
constexpr int kTimeoutsInARow = 2;

struct Save {
  std::string path;
  std::string name;
  int money = 0;
};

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

// As the game saves: the C run-time's fopen opens for reading and writing
// by others too. A sharing violation (the window reading with sharing
// refused) is waited out, up to a second.
bool WriteMoney(const std::string& path, int money, int* retries) {
  const double start = NowSeconds();
  for (;;) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_SHARING_VIOLATION && NowSeconds() - start < 1) {
        ++*retries;
        ::Sleep(1);
        continue;
      }
      std::fprintf(stderr, "cannot open %s for writing (error %lu)\n", path.c_str(), error);
      return false;
    }
    const unsigned char bytes[2] = {static_cast<unsigned char>(money & 0xFF),
                                    static_cast<unsigned char>(money >> 8)};
    DWORD put = 0;
    const bool ok = ::SetFilePointer(h, static_cast<LONG>(expected_layout::kAtMoney), nullptr,
                                     FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                    ::WriteFile(h, bytes, 2, &put, nullptr) && put == 2;
    ::CloseHandle(h);
    if (!ok) std::fprintf(stderr, "cannot write the money of %s\n", path.c_str());
    return ok;
  }
}

bool ListSaves(const std::string& folder, std::vector<Save>* saves) {
  const std::string pattern = folder + "\\save\\party???.dat";
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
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
  return !saves->empty();
}

// The save whose money the edit shows; its money tells it from the others.
const Save* Shown(const std::vector<Save>& saves, const std::wstring& text) {
  for (const Save& save : saves) {
    if (text == std::to_wstring(save.money)) return &save;
  }
  return nullptr;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at =
      static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[at];
}

int Run(const std::string& folder, int writes, const std::string& label, const std::string& path) {
  std::vector<Save> saves;
  if (!ListSaves(folder, &saves)) {
    std::fprintf(stderr, "no party files to read in %s\\save\n", folder.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < saves.size(); ++i) {
    for (std::size_t j = i + 1; j < saves.size(); ++j) {
      if (saves[i].money == saves[j].money) {
        std::fprintf(stderr, "%s and %s hold the same money: the edit cannot tell them apart\n",
                     saves[i].name.c_str(), saves[j].name.c_str());
        return 1;
      }
    }
  }

  StartedProgram program;
  if (!program.Start(path, folder)) return 1;
  HWND dialog = program.WaitForDialog(label, kStartTimeoutSeconds);
  if (dialog == nullptr) return 1;
  HWND list = ::GetDlgItem(dialog, IDC_LIST_SAVE);
  HWND moneyEdit = ::GetDlgItem(dialog, IDC_EDIT_MONEY);
  if (list == nullptr || moneyEdit == nullptr) {
    std::fprintf(stderr, "%s has no save list or money edit\n", label.c_str());
    return 1;
  }
  // A key to the list itself: the dialog hands it on whichever control has
  // the focus, and the list reads a change by the keys at once.
  ::PostMessageA(list, WM_KEYDOWN, VK_HOME, 1);
  ::PostMessageA(list, WM_KEYUP, VK_HOME, 0xC0000001);
  const Save* current = nullptr;
  const double choosing = NowSeconds();
  while (current == nullptr) {
    // The first row, and the edit showing the money of one of the files.
    if (SendWaiting(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, -1) == 0) {
      current = Shown(saves, ControlText(moneyEdit));
    }
    if (current == nullptr) {
      if (NowSeconds() - choosing > kShownTimeoutSeconds) {
        std::fprintf(stderr,
                     "%s: Home in the save list made no save current (money edit \"%ls\")\n",
                     label.c_str(), ControlText(moneyEdit).c_str());
        return 1;
      }
      ::Sleep(1);
    }
  }

  std::printf(
      "reload under Wine, %s: %s current (Home in the save list), its money rewritten %d "
      "times (open, 2 bytes, close), one write first not counted\n",
      label.c_str(), current->name.c_str(), writes);
  std::vector<double> times;
  int timeouts = 0;
  int inARow = 0;
  int retries = 0;
  int money = current->money;
  int tried = 0;
  for (int k = 0; k <= writes && inARow < kTimeoutsInARow; ++k) {
    // Another value each time, in the editor's range.
    money = 1 + (money + 37) % 10000;
    if (!WriteMoney(current->path, money, &retries)) return 1;
    const double written = NowSeconds();
    const std::wstring want = std::to_wstring(money);
    double shown = -1;
    for (;;) {
      if (ControlText(moneyEdit) == want) {
        shown = NowSeconds() - written;
        break;
      }
      if (NowSeconds() - written > kShownTimeoutSeconds) break;
      if (::WaitForSingleObject(program.process(), 0) == WAIT_OBJECT_0) {
        std::fprintf(stderr, "%s ended while the bench waited\n", label.c_str());
        return 1;
      }
      ::Sleep(1);
    }
    if (k > 0) {
      ++tried;
      if (shown < 0) {
        ++timeouts;
      } else {
        times.push_back(shown);
      }
    }
    inARow = shown < 0 ? inARow + 1 : 0;
    ::Sleep(kPauseMs);
  }
  if (!program.Close(label, dialog)) return 1;

  std::printf(
      "  %d writes made, the first not counted; of the %d counted %d shown, %d not shown "
      "within %.0f s%s; %d opens refused sharing and tried again\n",
      tried + 1, tried, static_cast<int>(times.size()), timeouts, kShownTimeoutSeconds,
      inARow >= kTimeoutsInARow && tried < writes ? " (the rest not tried)" : "", retries);
  if (times.empty()) {
    std::printf(
        "reload after the folder is quiet, %s: no write shown within %.0f s (goal <= "
        "%.0f ms): MISSED\n",
        label.c_str(), kShownTimeoutSeconds, kGoalSeconds * 1e3);
    return 0;
  }
  std::vector<double> less;
  for (double t : times) less.push_back(t - kQuietSeconds);
  std::printf("  %-34s %10s %8s %8s %8s %8s\n", "ms", "median", "min", "10 %", "90 %", "max");
  std::printf("  %-34s %10.1f %8.1f %8.1f %8.1f %8.1f\n", "write to shown", Median(times) * 1e3,
              Percentile(times, 0) * 1e3, Percentile(times, 0.1) * 1e3,
              Percentile(times, 0.9) * 1e3, Percentile(times, 1) * 1e3);
  char title[64];
  std::snprintf(title, sizeof title, "less the quiet period (%.0f ms)", kQuietSeconds * 1e3);
  std::printf("  %-34s %10.1f %8.1f %8.1f %8.1f %8.1f\n", title, Median(less) * 1e3,
              Percentile(less, 0) * 1e3, Percentile(less, 0.1) * 1e3, Percentile(less, 0.9) * 1e3,
              Percentile(less, 1) * 1e3);
  const double median = Median(less);
  const bool met = timeouts == 0 && median <= kGoalSeconds;
  std::printf(
      "reload after the folder is quiet, %s: %.1f ms (median; every write shown: %s) "
      "(goal <= %.0f ms): %s\n",
      label.c_str(), median * 1e3, timeouts == 0 ? "yes" : "no", kGoalSeconds * 1e3,
      met ? "met" : "MISSED");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: reload_bench <game folder> <writes> <program>\n");
    return 2;
  }
  std::string label;
  std::string path;
  ParseLabelled(argv[3], &label, &path);
  return Run(argv[1], std::atoi(argv[2]), label, path);
}
