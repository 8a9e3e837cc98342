#include <windows.h>

#include "save/file.h"
#include "win32/cp932.h"

namespace {

DWORD DesiredAccess(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return GENERIC_READ;
    case OpenMode::kWrite:
      return GENERIC_WRITE;
    case OpenMode::kReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

// Only asked after a failed open: the attributes tell a read-only save
// from a folder the player may not write to.
FileState StateOf(const wchar_t* name) {
  const DWORD attributes = ::GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileState::kUnknown;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileState::kFolder;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? FileState::kReadOnlyFile : FileState::kFile;
}

OpenStatus StatusAfterFailure(const wchar_t* name, OpenMode mode, DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
      return FailedOpenStatus(OpenError::kSharing, FileState::kUnknown, mode);
    case ERROR_ACCESS_DENIED:
      return FailedOpenStatus(OpenError::kDenied, StateOf(name), mode);
    // Only the name is missing: a missing folder or disk is ERROR_PATH_NOT_FOUND
    // or ERROR_NOT_READY, and may come back.
    case ERROR_FILE_NOT_FOUND:
      return FailedOpenStatus(OpenError::kNotFound, FileState::kUnknown, mode);
    default:
      return FailedOpenStatus(OpenError::kOther, FileState::kUnknown, mode);
  }
}

// Windows does not read or write more than a DWORD's worth at once.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

CFile::~CFile() { Close(); }

OpenStatus CFile::Open(const char* name, OpenMode mode) { return OpenWith(name, mode, false); }

OpenStatus CFile::OpenShared(const char* name) { return OpenWith(name, OpenMode::kRead, true); }

OpenStatus CFile::OpenWith(const char* name, OpenMode mode, bool shared) {
  Close();
  // The name is Shift-JIS, relative to the current folder, which the W
  // functions keep whole whatever its characters. A name the directory
  // search could not put into code page 932 holds '?', which no file name
  // has: it fails to open rather than name another file.
  const WideText wide(name);
  // Share mode 0: no one else may open the file while we hold it; shared, the
  // game may open it for writing, or replace it, meanwhile. OPEN_EXISTING
  // never creates or truncates; a folder fails to open without backup semantics.
  const DWORD share = shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
  HANDLE handle = ::CreateFileW(wide.c_str(), DesiredAccess(mode), share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return StatusAfterFailure(wide.c_str(), mode, error);
  }
  handle_ = handle;
  return OpenStatus::kOk;
}

std::int64_t CFile::Length() {
  LARGE_INTEGER size;
  if (!IsOpen() || !::GetFileSizeEx(handle_, &size)) return -1;
  return size.QuadPart;
}

bool CFile::Seek(std::int64_t offset) {
  if (!IsOpen() || offset < 0) return false;
  LARGE_INTEGER position;
  position.QuadPart = offset;
  return ::SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) != 0;
}

std::int64_t CFile::Read(void* buffer, std::size_t size) {
  if (!IsOpen()) return -1;
  char* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    DWORD got = 0;
    if (!::ReadFile(handle_, out + done, static_cast<DWORD>(chunk), &got, nullptr)) return -1;
    if (got == 0) break;  // end of file
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

bool CFile::Write(const void* buffer, std::size_t size) {
  if (!IsOpen()) return false;
  const char* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    DWORD put = 0;
    if (!::WriteFile(handle_, in + done, static_cast<DWORD>(chunk), &put, nullptr) || put == 0) {
      return false;
    }
    done += put;
  }
  return true;
}

void CFile::Close() {
  if (!IsOpen()) return;
  ::CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

bool CFile::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
