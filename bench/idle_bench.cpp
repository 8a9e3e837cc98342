// idle_bench [--hold <name>] <game folder> <seconds> <program> <baseline>:
// the processor time each program takes while it sits idle. Starts the
// program in the game folder, where nothing changes meanwhile, and the
// baseline in its save folder (so that the two are told apart by their
// current folders), waits for their windows, lets them settle, then takes
// the processor time of each over the same stretch, so that both see the
// same load.
//
// With --hold, the save of that name is held as the game holds the file it
// saves into: once the program's window shows, the first save is made
// current (Home in the save list, as the reload bench does), then this
// process opens the named one, which must be another, with share mode 0,
// writes its money bytes back as they were (a change the program's watch
// sees, while the file stays byte for byte the same) and keeps it open
// until the stretch is over. The program's read of the folder thus finds a
// save held that is not current.
//
// The time is the kernel's count for the Linux process that Wine runs the
// program in, read from /proc through drive Z: (utime and stime of its
// stat, in ticks of 10 ms): it holds every thread, ended ones too. Under
// Wine, GetProcessTimes of another process does not give that count, while
// GetThreadTimes reads it per thread: the sum over the process's threads
// is printed beside it as a check that /proc was read for the right one.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/remote_dialog.h"
#include "testsupport/party_offsets.h"

namespace {

constexpr double kStartTimeoutSeconds = 30;
// After the window shows, what a start does last (the member panel's fill)
// and what the system does for a new window are over within this.
constexpr DWORD kSettleMs = 5000;
// Linux counts /proc times in ticks of 1/100 s.
constexpr double kTickSeconds = 0.01;
// utime and stime are each whole ticks at both readings: a difference of
// two readings is off by less than two ticks, one of two programs' by less
// than four.
constexpr double kResolutionSeconds = 4 * kTickSeconds;

double Seconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<double>(v.QuadPart) * 1e-7;
}

std::string ReadWhole(const std::string& path) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // /proc files tell no size: read to the end.
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(h);
  return text;
}

bool FolderId(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileInformationByHandle(h, info) != 0;
  ::CloseHandle(h);
  return ok;
}

// The WINEPREFIX entry of a process's Linux environment, or "".
std::string PrefixOf(const std::string& procEntry) {
  const std::string environment = ReadWhole(procEntry + "\\environ");
  for (std::size_t at = 0; at < environment.size();) {
    const std::size_t end = environment.find('\0', at);
    const std::string entry = environment.substr(at, end - at);
    if (entry.compare(0, 11, "WINEPREFIX=") == 0) return entry;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::string();
}

// The Linux processes of this prefix whose current folder is the folder.
std::vector<long> UnixPidsIn(const std::string& folder) {
  std::vector<long> pids;
  BY_HANDLE_FILE_INFORMATION want;
  const std::string prefix = PrefixOf("Z:\\proc\\self");
  if (prefix.empty() || !FolderId(folder, &want)) return pids;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA("Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return pids;
  do {
    char* end = nullptr;
    const long pid = std::strtol(found.cFileName, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string entry = std::string("Z:\\proc\\") + found.cFileName;
    BY_HANDLE_FILE_INFORMATION cwd;
    if (FolderId(entry + "\\cwd", &cwd) && cwd.nFileIndexLow == want.nFileIndexLow &&
        cwd.nFileIndexHigh == want.nFileIndexHigh &&
        cwd.dwVolumeSerialNumber == want.dwVolumeSerialNumber && PrefixOf(entry) == prefix) {
      pids.push_back(pid);
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return pids;
}

// utime + stime of /proc/<pid>/stat, or -1.
double ProcSeconds(long pid) {
  const std::string stat = ReadWhole("Z:\\proc\\" + std::to_string(pid) + "\\stat");
  // The name in parentheses may hold spaces; the fields after it start at
  // the third, the state.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::size_t at = close + 1;
  while (fields.size() < 13) {
    at = stat.find_first_not_of(' ', at);
    if (at == std::string::npos) return -1;
    const std::size_t end = stat.find(' ', at);
    fields.push_back(stat.substr(at, end - at));
    at = end;
  }
  // Fields 14 and 15.
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * kTickSeconds;
}

// The sum of the kernel and user times of the process's threads, and
// their ids.
double ThreadSeconds(DWORD processId, std::set<DWORD>* threads) {
  threads->clear();
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  double sum = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    FILETIME created, exited, kernel, user;
    if (::GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
      sum += Seconds(kernel) + Seconds(user);
      threads->insert(entry.th32ThreadID);
    }
    ::CloseHandle(thread);
  }
  ::CloseHandle(snapshot);
  return sum;
}

// Opens the file without sharing and writes its money bytes back through
// the handle; the handle, or INVALID_HANDLE_VALUE with a message.
HANDLE HoldAndTouch(const std::string& path) {
  std::wstring wide(path.size() + 1, L'\0');
  const int length =
      ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  if (length <= 0) return INVALID_HANDLE_VALUE;
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot hold %s (error %lu)\n", path.c_str(), ::GetLastError());
    return h;
  }
  const LONG at = static_cast<LONG>(expected_layout::kAtMoney);
  unsigned char bytes[2] = {};
  DWORD got = 0, put = 0;
  if (::SetFilePointer(h, at, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !::ReadFile(h, bytes, 2, &got, nullptr) || got != 2 ||
      ::SetFilePointer(h, at, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !::WriteFile(h, bytes, 2, &put, nullptr) || put != 2) {
    std::fprintf(stderr, "cannot write %s back as it was (error %lu)\n", path.c_str(),
                 ::GetLastError());
    ::CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// True when another open of the file, shared every way, is refused for
// sharing: the hold is still there.
bool StillHeld(const std::string& path) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

struct Idle {
  std::string label;
  std::string path;
  std::string folder;
  StartedProgram program;
  HWND dialog = nullptr;
  long unixPid = 0;
  double procBefore = 0, procAfter = 0;
  double threadsBefore = 0, threadsAfter = 0;
  std::set<DWORD> threadIdsBefore, threadIdsAfter;
  double Proc() const { return procAfter - procBefore; }
  double Threads() const { return threadsAfter - threadsBefore; }
};

}  // namespace

int main(int argc, char** argv) {
  std::string holdName;
  if (argc == 7 && std::strcmp(argv[1], "--hold") == 0) {
    holdName = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 5 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr,
                 "usage: idle_bench [--hold <name>] <game folder> <seconds> <program> "
                 "<baseline>\n");
    return 2;
  }
  const int seconds = std::atoi(argv[2]);
  Idle idle[2];
  ParseLabelled(argv[3], &idle[0].label, &idle[0].path);
  ParseLabelled(argv[4], &idle[1].label, &idle[1].path);
  idle[0].folder = argv[1];
  idle[1].folder = std::string(argv[1]) + "\\save";
  for (Idle& p : idle) {
    if (!p.program.Start(p.path, p.folder)) return 1;
    p.dialog = p.program.WaitForDialog(p.label, kStartTimeoutSeconds);
    if (p.dialog == nullptr) return 1;
  }
  const std::string heldPath = std::string(argv[1]) + "\\save\\" + holdName;
  HANDLE held = INVALID_HANDLE_VALUE;
  const Save* current = nullptr;
  std::vector<Save> saves;
  if (!holdName.empty()) {
    if (!ListSaves(argv[1], &saves)) return 1;
    current = ChooseFirstSave(idle[0].dialog, saves, idle[0].label, kStartTimeoutSeconds);
    if (current == nullptr) return 1;
    if (current->path == heldPath) {
      std::fprintf(stderr, "%s is the current save: hold another\n", holdName.c_str());
      return 1;
    }
    held = HoldAndTouch(heldPath);
    if (held == INVALID_HANDLE_VALUE) return 1;
  }
  ::Sleep(kSettleMs);
  for (Idle& p : idle) {
    const std::vector<long> pids = UnixPidsIn(p.folder);
    if (pids.size() != 1) {
      std::fprintf(stderr, "%s: %d Linux processes of this prefix in %s, not one\n",
                   p.label.c_str(), static_cast<int>(pids.size()), p.folder.c_str());
      return 1;
    }
    p.unixPid = pids[0];
  }
  for (Idle& p : idle) {
    p.procBefore = ProcSeconds(p.unixPid);
    p.threadsBefore = ThreadSeconds(p.program.processId(), &p.threadIdsBefore);
  }
  const double start = NowSeconds();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  const double wall = NowSeconds() - start;
  for (Idle& p : idle) {
    p.procAfter = ProcSeconds(p.unixPid);
    p.threadsAfter = ThreadSeconds(p.program.processId(), &p.threadIdsAfter);
  }
  const bool heldThroughout = held == INVALID_HANDLE_VALUE || StillHeld(heldPath);
  bool ok = true;
  for (Idle& p : idle) ok = p.program.Close(p.label, p.dialog) && ok;
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  if (!heldThroughout) {
    std::fprintf(stderr, "%s was not held to the end of the stretch\n", heldPath.c_str());
    return 1;
  }
  for (const Idle& p : idle) {
    if (p.procBefore < 0 || p.procAfter < 0 || p.threadsBefore < 0 || p.threadsAfter < 0) {
      std::fprintf(stderr, "%s: its processor time could not be read\n", p.label.c_str());
      return 1;
    }
  }

  if (holdName.empty()) {
    std::printf(
        "idle under Wine: processor time over %.1f s, %.0f s after the windows showed, "
        "nothing changing in the folder\n",
        wall, kSettleMs / 1e3);
  } else {
    std::printf(
        "idle beside a held save under Wine: processor time over %.1f s; %s current (Home in "
        "the save list), then save\\%s held by another program (CreateFileW, share mode 0) "
        "and written back as it was, %.0f s before the stretch, held to its end\n",
        wall, current->name.c_str(), holdName.c_str(), kSettleMs / 1e3);
  }
  std::printf("  %-24s %8s %10s %8s %16s %22s\n", "program", "ms", "% of core", "threads",
              "GetThreadTimes", "since start: /proc, GTT");
  for (const Idle& p : idle) {
    std::printf("  %-24s %8.0f %10.3f %8d %13.0f ms %11.0f, %6.0f ms%s\n", p.label.c_str(),
                p.Proc() * 1e3, p.Proc() / wall * 100, static_cast<int>(p.threadIdsAfter.size()),
                p.Threads() * 1e3, p.procAfter * 1e3, p.threadsAfter * 1e3,
                p.threadIdsBefore == p.threadIdsAfter ? "" : " (threads changed)");
    // The same kernel counts by another road: apart by more than their
    // resolution, /proc was read for another process.
    if (p.threadIdsBefore == p.threadIdsAfter && (p.Proc() - p.Threads() > kResolutionSeconds ||
                                                  p.Threads() - p.Proc() > kResolutionSeconds)) {
      std::fprintf(stderr, "%s: /proc (Linux pid %ld) and its threads' times disagree\n",
                   p.label.c_str(), p.unixPid);
      ok = false;
    }
  }
  const bool met = idle[0].Proc() <= idle[1].Proc() + kResolutionSeconds;
  std::printf(
      "idle%s %s: %.0f ms against %s %.0f ms over %.0f s (goal: no more than the bare "
      "dialog, within %.0f ms, the counts' resolution): %s\n",
      holdName.empty() ? "" : " beside a held save,", idle[0].label.c_str(), idle[0].Proc() * 1e3,
      idle[1].label.c_str(), idle[1].Proc() * 1e3, wall, kResolutionSeconds * 1e3,
      met ? "met" : "MISSED");
  return ok ? 0 : 1;
}
