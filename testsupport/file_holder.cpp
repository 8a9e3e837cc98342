/*
 * Takes a file as another program would, so that other opens are refused, and reads files whole.
 * Windows does it with share modes; elsewhere flock plays that role and binds only those who ask
 * for a lock. A holder has at most one file: each hold first releases the earlier one, and a
 * failed hold leaves nothing held.
 */
#include "testsupport/file_holder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#endif

#ifdef _WIN32

std::vector<std::uint8_t> FileContent(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  // Straight to the platform: under Wine each C run-time call costs a trip to its server.
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return bytes;
  // The files are smaller than the buffer: one read brings all, a short one ends it.
  char buffer[8192];
  DWORD got = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    // A file of 100 bytes ends here after one call; one of exactly 8192 needs a second call, which
    // delivers nothing.
    if (got < sizeof buffer) break;
  }
  ::CloseHandle(handle);
  return bytes;
}

bool GameCanOpen(const std::string& name) {
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a sharing conflict counts as a refusal. A missing file, for one, gives true.
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
  ::CloseHandle(handle);
  return true;
}

bool FileHolder::Hold(const char* name) {
  Release();
  // Share mode 0 refuses every later open while the handle lives, and this open itself fails if
  // someone already has the file open.
  handle_ =
      ::CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle_ != INVALID_HANDLE_VALUE;
}

bool FileHolder::HoldSharing(const char* name) {
  Release();
  // The write access matters to others: an open that shares reading only, such as the one in
  // FileContent, is refused meanwhile and gives no bytes.
  handle_ = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle_ != INVALID_HANDLE_VALUE;
}

void FileHolder::Release() {
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  // Reset so that a second Release, such as the destructor's, closes nothing.
  handle_ = INVALID_HANDLE_VALUE;
}

bool FileHolder::holding() const { return handle_ != INVALID_HANDLE_VALUE; }

// The name is not used: with sharing refused, the bytes can come only through the handle already
// held.
std::vector<std::uint8_t> FileHolder::Read(const std::string&) const {
  std::vector<std::uint8_t> bytes;
  LARGE_INTEGER start;
  start.QuadPart = 0;
  // An earlier Read left the position at the end, and without the rewind the next one would return
  // nothing.
  if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN)) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(handle_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

#else

std::vector<std::uint8_t> FileContent(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  // Opened at its end, so that tellg gives the size before the rewind.
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return bytes;
  bytes.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// A shared lock fails only against the exclusive one that stands in for
// share mode 0.
bool GameCanOpen(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  // A flock belongs to the open it was made through, so it conflicts even with a holder in this
  // same process. LOCK_NB makes it fail at once instead of waiting.
  const bool refused = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return !refused;
}

// The lock that CFile takes stands in for share mode 0 here.
bool FileHolder::Hold(const char* name) {
  Release();
  fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // The open may have worked and only the lock failed; the descriptor must go, or holding() would
  // say true.
  Release();
  return false;
}

bool FileHolder::HoldSharing(const char* name) {
  Release();
  fd_ = ::open(name, O_RDWR | O_CLOEXEC);
  if (fd_ >= 0 && ::flock(fd_, LOCK_SH | LOCK_NB) == 0) return true;
  Release();
  return false;
}

void FileHolder::Release() {
  // Closing the descriptor gives up its lock as well.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool FileHolder::holding() const { return fd_ >= 0; }

// The lock binds only those who ask for it.
std::vector<std::uint8_t> FileHolder::Read(const std::string& name) const {
  return FileContent(name);
}

#endif
