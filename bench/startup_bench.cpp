// startup_bench <game folder> <runs> <program> <baseline>: starts the two
// programs by turns with the game folder as their current folder and times
// each from CreateProcessA to the first visible dialog window of its main
// thread, then ends it with IDCANCEL and waits for it to exit. A program is
// "label=path" or a path. Prints medians and the ratio program/baseline, and
// for the program the time until its member panel is filled too (the stage
// combo, filled last, has its rows). Start-up times spread widely under
// Wine, so the ratio comes with the range that holds it in 90 % of
// resamplings of the starts: a ratio near the goal is within that noise.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace {

constexpr double kGoalRatio = 1.05;
constexpr double kTimeoutSeconds = 30;

struct Program {
  std::string label;
  std::string path;
  std::vector<double> shown;   // seconds from start to visible window
  std::vector<double> closed;  // seconds from IDCANCEL to process exit
  bool fills = false;          // the program, not the baseline: its panel fills
  std::vector<double> filled;  // seconds from start to the filled member panel
};

constexpr int kStageComboId = 1037;

struct Search {
  HWND found = nullptr;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam) {
  char name[16] = {};
  if (::IsWindowVisible(hwnd) && ::GetClassNameA(hwnd, name, sizeof name) > 0 &&
      std::strcmp(name, "#32770") == 0) {
    reinterpret_cast<Search*>(lParam)->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// One start; false with a message when the program did not show its
// window, did not end on IDCANCEL or ended with a status other than 0.
bool StartOnce(Program& program, const std::string& folder, bool record) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string commandLine = "\"" + program.path + "\"";
  const double start = NowSeconds();
  if (!::CreateProcessA(program.path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", program.path.c_str(), ::GetLastError());
    return false;
  }
  Search search;
  double shown = 0;
  bool ok = true;
  for (;;) {
    // Only the main thread's windows: far fewer than all top-level ones, so
    // the polling takes little from the program being measured.
    ::EnumThreadWindows(process.dwThreadId, &FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      shown = NowSeconds() - start;
      break;
    }
    if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
      std::fprintf(stderr, "%s ended before its window showed\n", program.label.c_str());
      ok = false;
      break;
    }
    if (NowSeconds() - start > kTimeoutSeconds) {
      std::fprintf(stderr, "%s showed no window in %.0f s\n", program.label.c_str(),
                   kTimeoutSeconds);
      ok = false;
      break;
    }
    ::Sleep(1);
  }
  double filled = 0;
  if (search.found != nullptr && program.fills) {
    HWND combo = ::GetDlgItem(search.found, kStageComboId);
    for (;;) {
      if (combo != nullptr && ::SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) {
        filled = NowSeconds() - start;
        break;
      }
      if (combo == nullptr || NowSeconds() - start > kTimeoutSeconds) {
        std::fprintf(stderr, "%s filled no member panel\n", program.label.c_str());
        ok = false;
        break;
      }
      ::Sleep(1);
    }
  }
  double closed = 0;
  if (search.found != nullptr) {
    const double closing = NowSeconds();
    ::PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "%s did not end on IDCANCEL\n", program.label.c_str());
      ok = false;
    }
    closed = NowSeconds() - closing;
  }
  if (::WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, 10000);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  if (ok && status != 0) {
    std::fprintf(stderr, "%s ended with status %lu\n", program.label.c_str(), status);
    ok = false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (ok && record) {
    program.shown.push_back(shown);
    program.closed.push_back(closed);
    if (program.fills) program.filled.push_back(filled);
  }
  return ok;
}

Program ParseProgram(const char* arg) {
  Program program;
  const char* equals = std::strchr(arg, '=');
  if (equals != nullptr) {
    program.label.assign(arg, equals);
    program.path = equals + 1;
  } else {
    program.label = program.path = arg;
  }
  return program;
}

double Min(const std::vector<double>& v) {
  double m = v.empty() ? 0 : v[0];
  for (double x : v) m = x < m ? x : m;
  return m;
}

double Max(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = x > m ? x : m;
  return m;
}

// The 5th and 95th percentiles of the ratio of medians over resamplings,
// with replacement, of each program's starts; the seed is fixed, so that a
// run's figures can be reproduced from its times.
void RatioRange(const std::vector<double>& a, const std::vector<double>& b, double* low,
                double* high) {
  constexpr int kResamplings = 2000;
  std::mt19937 random(12345);
  std::vector<double> ratios;
  std::vector<double> sa(a.size());
  std::vector<double> sb(b.size());
  for (int r = 0; r < kResamplings; ++r) {
    std::uniform_int_distribution<std::size_t> pickA(0, a.size() - 1);
    std::uniform_int_distribution<std::size_t> pickB(0, b.size() - 1);
    for (double& x : sa) x = a[pickA(random)];
    for (double& x : sb) x = b[pickB(random)];
    ratios.push_back(Median(sa) / Median(sb));
  }
  std::sort(ratios.begin(), ratios.end());
  *low = ratios[kResamplings / 20];
  *high = ratios[kResamplings - 1 - kResamplings / 20];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: startup_bench <game folder> <runs> <program> <baseline>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = std::atoi(argv[2]);
  Program programs[2] = {ParseProgram(argv[3]), ParseProgram(argv[4])};
  programs[0].fills = true;

  // One start each that is not counted: the first start of a program
  // also fills caches that every later one finds filled.
  for (Program& p : programs) {
    if (!StartOnce(p, folder, false)) return 1;
  }
  for (int run = 0; run < runs; ++run) {
    // Turns alternate which program goes first.
    for (int k = 0; k < 2; ++k) {
      if (!StartOnce(programs[(run + k) % 2], folder, true)) return 1;
    }
  }

  std::printf("%-24s %10s %8s %8s %10s\n", "program", "median ms", "min", "max", "close ms");
  for (const Program& p : programs) {
    std::printf("%-24s %10.1f %8.1f %8.1f %10.1f\n", p.label.c_str(), Median(p.shown) * 1e3,
                Min(p.shown) * 1e3, Max(p.shown) * 1e3, Median(p.closed) * 1e3);
  }
  std::printf("%s: member panel filled after %.1f ms (median)\n", programs[0].label.c_str(),
              Median(programs[0].filled) * 1e3);
  const double ratio = Median(programs[0].shown) / Median(programs[1].shown);
  std::printf("ratio %s/%s (medians of %d starts each): %.3f (goal <= %.2f): %s\n",
              programs[0].label.c_str(), programs[1].label.c_str(), runs, ratio, kGoalRatio,
              ratio <= kGoalRatio ? "met" : "MISSED");
  double low = 0;
  double high = 0;
  RatioRange(programs[0].shown, programs[1].shown, &low, &high);
  std::printf("  90 %% of resamplings of these starts give %.3f to %.3f\n", low, high);
  return 0;
}
