#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>

#include "save/file.h"

namespace {

// ENOENT also comes when the folder itself is gone (a disk taken out): only
// a folder that is there tells that the file is missing.
bool FolderOfIsThere(const char* name) {
  const char* slash = std::strrchr(name, '/');
  std::string folder = slash == nullptr ? std::string(".") : std::string(name, slash - name + 1);
  struct stat info;
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

OpenError ErrorOf(int error, const char* name) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return OpenError::kDenied;
    case ENOENT:
      return FolderOfIsThere(name) ? OpenError::kNotFound : OpenError::kOther;
    default:
      return OpenError::kOther;
  }
}

// Only asked after a failed open. POSIX has no read-only mark: a file that
// nobody may write stands for one.
FileState StateOf(const char* name) {
  struct stat info;
  if (::stat(name, &info) != 0) return FileState::kUnknown;
  if (S_ISDIR(info.st_mode)) return FileState::kFolder;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? FileState::kFile
                                                        : FileState::kReadOnlyFile;
}

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kWrite:
      return O_WRONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

CFile::~CFile() { Close(); }

OpenStatus CFile::Open(const char* name, OpenMode mode) { return OpenWith(name, mode, false); }

OpenStatus CFile::OpenShared(const char* name) { return OpenWith(name, OpenMode::kRead, true); }

OpenStatus CFile::OpenWith(const char* name, OpenMode mode, bool shared) {
  Close();
  // Never O_CREAT or O_TRUNC: only an existing file opens, and it keeps its length.
  int fd;
  do {
    fd = ::open(name, OpenFlags(mode) | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    // A folder opened for writing fails with EISDIR.
    const bool stated = error == EACCES || error == EPERM || error == EROFS || error == EISDIR;
    return FailedOpenStatus(ErrorOf(error, name), stated ? StateOf(name) : FileState::kUnknown,
                            mode);
  }

  struct stat info;
  const bool stated = ::fstat(fd, &info) == 0;
  if (!stated || !S_ISREG(info.st_mode)) {
    const bool folder = stated && S_ISDIR(info.st_mode);
    ::close(fd);
    return folder ? OpenStatus::kMissing : OpenStatus::kFailed;
  }
  // An exclusive lock stands in for Windows' share mode 0; a shared one still
  // finds a program that holds the file whole.
  if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    const OpenError error = errno == EWOULDBLOCK ? OpenError::kSharing : OpenError::kOther;
    ::close(fd);
    return FailedOpenStatus(error, FileState::kUnknown, mode);
  }
  fd_ = fd;
  // The fstat of the type check also told the length: one call less per open.
  length_ = info.st_size;
  position_ = 0;
  return OpenStatus::kOk;
}

std::int64_t CFile::Length() {
  if (fd_ < 0) return -1;
  if (length_ >= 0) return length_;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return -1;
  return info.st_size;
}

// Seek only moves our position: for a regular file lseek takes every offset
// an off_t holds, so the call would tell nothing more.
bool CFile::Seek(std::int64_t offset) {
  if (fd_ < 0 || offset < 0 || offset > std::numeric_limits<off_t>::max()) return false;
  position_ = offset;
  return true;
}

std::int64_t CFile::Read(void* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  char* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  bool failed = false;
  while (done < size) {
    const ssize_t got = ::pread(fd_, out + done, size - done, static_cast<off_t>(position_ + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  // Where read(2) would have left the file offset.
  position_ += static_cast<std::int64_t>(done);
  return failed ? -1 : static_cast<std::int64_t>(done);
}

bool CFile::Write(const void* buffer, std::size_t size) {
  if (fd_ < 0) return false;
  length_ = -1;  // a write may lengthen the file
  const char* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  bool failed = false;
  while (done < size) {
    const ssize_t put = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(position_ + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      failed = true;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  position_ += static_cast<std::int64_t>(done);
  return !failed;
}

void CFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);  // also drops the lock
  fd_ = -1;
  length_ = -1;
}

bool CFile::IsOpen() const { return fd_ >= 0; }
