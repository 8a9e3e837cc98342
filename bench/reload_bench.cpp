// reload_bench [--noise <name>] <game folder> <writes> <program>: how soon
// the program's window shows a current save that the game has saved over.
// Starts the program with the game folder as its current folder, makes the
// first save of its list current as a player would with the keys (Home in
// the save list), then rewrites that file's money as the game saves (open,
// write two bytes, close) and times each write to the money edit showing
// the new value, polled every millisecond through WM_GETTEXT. A write not
// shown within the time is counted and, after two in a row, the rest are
// not tried: a program that does not follow the folder ends in seconds.
// Ends the program with IDCANCEL (nothing is typed, so no question comes).
//
// With --noise, a file of that name beside the saves (one that is no save,
// in the watched folder) is rewritten every 100 ms throughout, so that the
// folder is never quiet: the window must read it by its cap instead. The
// pauses between the writes then vary over a cap's length, so that the
// writes fall at every point of the window's wait.
//
// Status 1 when the program or a file would not do what the run needs; a
// missed goal is printed, not a failure.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// In a folder that never goes quiet the window reads it at most this long
// after the first change it has not read; the goal is this and kGoalSeconds.
constexpr double kCapSeconds = 2;
constexpr DWORD kNoisePeriodMs = 100;
// The noisy run's pauses: kPauseMs and k * kPauseStepMs modulo the cap, a
// step that goes through every tenth of the cap in 20 writes.
constexpr DWORD kPauseStepMs = 700;
constexpr double kShownTimeoutSeconds = 5;
constexpr double kStartTimeoutSeconds = 30;
// Between a write shown and the next one: the folder quiet again, as
// between two saves of the game.
constexpr DWORD kPauseMs = 500;
constexpr int kTimeoutsInARow = 2;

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

// Rewrites a file (CREATE_ALWAYS, 16 bytes, close) every kNoisePeriodMs on
// a thread of its own until stopped, as another program writing beside the
// saves would.
class Noise {
 public:
  ~Noise() { Stop(); }
  bool Start(const std::string& path) {
    path_ = path;
    stop_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stop_ == nullptr) return false;
    thread_ = ::CreateThread(nullptr, 0, &Noise::Run, this, 0, nullptr);
    return thread_ != nullptr;
  }
  void Stop() {
    if (thread_ != nullptr) {
      ::SetEvent(stop_);
      ::WaitForSingleObject(thread_, INFINITE);
      ::CloseHandle(thread_);
      thread_ = nullptr;
    }
    if (stop_ != nullptr) ::CloseHandle(stop_);
    stop_ = nullptr;
  }
  int rewrites() const { return rewrites_; }
  int failures() const { return failures_; }
  // From the first rewrite to the last, over the gaps between them.
  double MeanGapSeconds() const { return rewrites_ > 1 ? (last_ - first_) / (rewrites_ - 1) : 0; }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Noise*>(self)->Loop();
    return 0;
  }
  void Loop() {
    // Each rewrite kNoisePeriodMs after the last was due, not after it ended.
    double due = NowSeconds();
    for (;;) {
      HANDLE h = ::CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD put = 0;
      char bytes[16];
      std::snprintf(bytes, sizeof bytes, "%015d", rewrites_);
      if (h != INVALID_HANDLE_VALUE && ::WriteFile(h, bytes, sizeof bytes, &put, nullptr) &&
          put == sizeof bytes) {
        last_ = NowSeconds();
        if (rewrites_++ == 0) first_ = last_;
      } else {
        ++failures_;
      }
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
      due += kNoisePeriodMs / 1e3;
      const double wait = due - NowSeconds();
      if (::WaitForSingleObject(stop_, wait > 0 ? static_cast<DWORD>(wait * 1e3) : 0) !=
          WAIT_TIMEOUT) {
        return;
      }
    }
  }

  std::string path_;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  // Read by the main thread only after the thread has ended.
  int rewrites_ = 0;
  int failures_ = 0;
  double first_ = 0, last_ = 0;
};

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at =
      static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[at];
}

int Run(const std::string& folder, int writes, const std::string& label, const std::string& path,
        const std::string& noiseName) {
  std::vector<Save> saves;
  if (!ListSaves(folder, &saves)) return 1;
  const bool noisy = !noiseName.empty();

  StartedProgram program;
  if (!program.Start(path, folder)) return 1;
  HWND dialog = program.WaitForDialog(label, kStartTimeoutSeconds);
  if (dialog == nullptr) return 1;
  HWND moneyEdit = ::GetDlgItem(dialog, IDC_EDIT_MONEY);
  const Save* current = ChooseFirstSave(dialog, saves, label, kShownTimeoutSeconds);
  if (current == nullptr) return 1;

  Noise noise;
  const std::string noisePath = folder + "\\save\\" + noiseName;
  if (noisy) {
    if (!noise.Start(noisePath)) {
      std::fprintf(stderr, "cannot start rewriting %s\n", noisePath.c_str());
      return 1;
    }
    std::printf(
        "reload in a noisy folder under Wine, %s: save\\%s rewritten every %lu ms "
        "throughout; %s current (Home in the save list), its money rewritten %d times (open, 2 "
        "bytes, close), one write first not counted, %lu ms and a varying part of %.0f ms "
        "between a write shown and the next\n",
        label.c_str(), noiseName.c_str(), kNoisePeriodMs, current->name.c_str(), writes, kPauseMs,
        kCapSeconds * 1e3);
  } else {
    std::printf(
        "reload under Wine, %s: %s current (Home in the save list), its money rewritten %d "
        "times (open, 2 bytes, close), one write first not counted\n",
        label.c_str(), current->name.c_str(), writes);
  }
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
    const DWORD capMs = static_cast<DWORD>(kCapSeconds * 1e3);
    ::Sleep(noisy ? kPauseMs + static_cast<DWORD>(k) * kPauseStepMs % capMs : kPauseMs);
  }
  noise.Stop();
  if (!program.Close(label, dialog)) return 1;

  std::printf(
      "  %d writes made, the first not counted; of the %d counted %d shown, %d not shown "
      "within %.0f s%s; %d opens refused sharing and tried again\n",
      tried + 1, tried, static_cast<int>(times.size()), timeouts, kShownTimeoutSeconds,
      inARow >= kTimeoutsInARow && tried < writes ? " (the rest not tried)" : "", retries);
  if (noisy) {
    std::printf("  save\\%s rewritten %d times, %.1f ms apart on average, %d rewrites failed\n",
                noiseName.c_str(), noise.rewrites(), noise.MeanGapSeconds() * 1e3,
                noise.failures());
    ::DeleteFileA(noisePath.c_str());
  }
  const double goal = noisy ? kCapSeconds + kGoalSeconds : kGoalSeconds;
  if (times.empty()) {
    std::printf("%s, %s: no write shown within %.0f s (goal <= %.0f ms): MISSED\n",
                noisy ? "reload in a noisy folder" : "reload after the folder is quiet",
                label.c_str(), kShownTimeoutSeconds, goal * 1e3);
    return 0;
  }
  std::printf("  %-34s %10s %8s %8s %8s %8s\n", "ms", "median", "min", "10 %", "90 %", "max");
  std::printf("  %-34s %10.1f %8.1f %8.1f %8.1f %8.1f\n", "write to shown", Median(times) * 1e3,
              Percentile(times, 0) * 1e3, Percentile(times, 0.1) * 1e3,
              Percentile(times, 0.9) * 1e3, Percentile(times, 1) * 1e3);
  if (noisy) {
    // Every write, not the median: the cap bounds each wait.
    const double max = Percentile(times, 1);
    const bool met = timeouts == 0 && max <= goal;
    std::printf(
        "reload in a noisy folder, %s: %.1f ms median, %.1f ms max (every write shown: %s) "
        "(goal <= %.0f ms each, the %.0f ms cap and %.0f ms): %s\n",
        label.c_str(), Median(times) * 1e3, max * 1e3, timeouts == 0 ? "yes" : "no", goal * 1e3,
        kCapSeconds * 1e3, kGoalSeconds * 1e3, met ? "met" : "MISSED");
    return 0;
  }
  std::vector<double> less;
  for (double t : times) less.push_back(t - kQuietSeconds);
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
  std::string noiseName;
  if (argc == 6 && std::strcmp(argv[1], "--noise") == 0) {
    noiseName = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 4 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: reload_bench [--noise <name>] <game folder> <writes> <program>\n");
    return 2;
  }
  std::string label;
  std::string path;
  ParseLabelled(argv[3], &label, &path);
  return Run(argv[1], std::atoi(argv[2]), label, path, noiseName);
}
