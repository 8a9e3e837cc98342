/*
 * Implements the benchmark's clock, raw read loop and trace mark twice, once on the Win32 API and
 * once on POSIX calls, with one branch compiled per platform. Median is shared by both. The read
 * loops skip a file they cannot open, so a missing file lowers the sum instead of stopping the
 * run.
 */
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

#include <algorithm>

#include "bench/bench_common.h"

// Taken by value, so sorting leaves the caller's samples in run order. An even count averages the
// middle pair: {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

#ifdef _WIN32

#if defined(_WIN64)
const char kPlatformName[] = "Windows x86_64";
#else
const char kPlatformName[] = "Windows i686";
#endif
const char kFloorCalls[] = "CreateFileA, SetFilePointerEx, ReadFile (1 byte), CloseHandle";

double NowSeconds() {
  // Computed on the first call only; the counter's frequency is fixed while the system runs.
  static const double period = [] {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * period;
}

long RawReadLoop(const std::vector<std::string>& names, long offset) {
  long sum = 0;
  for (const std::string& name : names) {
    // The same access and share mode as CFile's read.
    HANDLE h = ::CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    LARGE_INTEGER position;
    position.QuadPart = offset;
    unsigned char byte = 0;
    DWORD got = 0;
    // Seeking past the end succeeds and the read then succeeds with got at 0, so got is tested
    // too.
    if (::SetFilePointerEx(h, position, nullptr, FILE_BEGIN) &&
        ::ReadFile(h, &byte, 1, &got, nullptr) && got == 1) {
      sum += byte;
    }
    ::CloseHandle(h);
  }
  return sum;
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

void TraceMark() {}

#else

const char kPlatformName[] = "native";
const char kFloorCalls[] = "open, lseek, read (1 byte), close";

double NowSeconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long RawReadLoop(const std::vector<std::string>& names, long offset) {
  long sum = 0;
  for (const std::string& name : names) {
    // The same flags as CFile's read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    unsigned char byte = 0;
    // At or past the end of the file read returns 0, and nothing is added.
    if (::lseek(fd, offset, SEEK_SET) == offset && ::read(fd, &byte, 1) == 1) sum += byte;
    ::close(fd);
  }
  return sum;
}

long ProcessId() { return static_cast<long>(::getpid()); }

void TraceMark() { static_cast<void>(::getppid()); }

#endif
