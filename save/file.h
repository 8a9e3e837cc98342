// The file seam: every party file access goes through a FileAccess, so that
// tests can count bytes, refuse modes or fail a step. CFile is the real one.
#pragma once

#include <cstddef>
#include <cstdint>

enum class OpenMode { kRead, kWrite, kReadWrite };

enum class OpenStatus {
  kOk,
  kInUse,         // another process holds the file open (sharing violation)
  kReadOnly,      // a write mode on a file marked read-only
  kAccessDenied,  // the system refused the mode for another reason
  kMissing,       // no such file in a folder that is there, or a folder in its place
  kFailed,        // anything else: a folder or disk that is not there, a network error, ...
};

// What a failed open tells, in terms both platforms share.
enum class OpenError {
  kSharing,   // ERROR_SHARING_VIOLATION; the lock is taken on POSIX
  kDenied,    // ERROR_ACCESS_DENIED; EACCES, EPERM or EROFS on POSIX
  kNotFound,  // ERROR_FILE_NOT_FOUND; ENOENT on POSIX while the file's folder is there
  kOther,
};
// What the file's attributes say, looked up after the failure: a file
// marked read-only is FILE_ATTRIBUTE_READONLY on Windows, and on POSIX a
// regular file that nobody may write.
enum class FileState { kUnknown, kFolder, kFile, kReadOnlyFile };

// The status of an open that failed. The players' fix differs: a read-only
// mark they can clear themselves, a refusal needs the program started
// another way.
OpenStatus FailedOpenStatus(OpenError error, FileState state, OpenMode mode);

class FileAccess {
 public:
  virtual ~FileAccess() = default;

  // Opens an existing file without sharing; never creates or truncates.
  virtual OpenStatus Open(const char* name, OpenMode mode) = 0;
  // Opens an existing file for reading while others may still read, write
  // or delete it: for reads the player did not ask for, which must not make
  // the game's own save fail. Files that know no sharing open for reading.
  virtual OpenStatus OpenShared(const char* name) { return Open(name, OpenMode::kRead); }
  // Length of the open file, or -1 when it cannot be told.
  virtual std::int64_t Length() = 0;
  // Seek from the start of the file.
  virtual bool Seek(std::int64_t offset) = 0;
  // Bytes read, or -1 on a read error; fewer than asked at the end of the file.
  virtual std::int64_t Read(void* buffer, std::size_t size) = 0;
  // True when all bytes were written.
  virtual bool Write(const void* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

// Hands every call to the inner file: the base of the decorators, so that
// each overrides only what it changes.
class ForwardingFile : public FileAccess {
 public:
  explicit ForwardingFile(FileAccess& inner) : inner_(inner) {}

  OpenStatus Open(const char* name, OpenMode mode) override { return inner_.Open(name, mode); }
  OpenStatus OpenShared(const char* name) override { return inner_.OpenShared(name); }
  std::int64_t Length() override { return inner_.Length(); }
  bool Seek(std::int64_t offset) override { return inner_.Seek(offset); }
  std::int64_t Read(void* buffer, std::size_t size) override { return inner_.Read(buffer, size); }
  bool Write(const void* buffer, std::size_t size) override { return inner_.Write(buffer, size); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }

 protected:
  FileAccess& inner_;
};

// The platform's file: CreateFileA with share mode 0 and OPEN_EXISTING on
// Windows, open(2) without O_CREAT/O_TRUNC plus an exclusive lock elsewhere.
class CFile final : public FileAccess {
 public:
  CFile() = default;
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  OpenStatus Open(const char* name, OpenMode mode) override;
  OpenStatus OpenShared(const char* name) override;
  std::int64_t Length() override;
  bool Seek(std::int64_t offset) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;
  void Close() override;
  bool IsOpen() const override;

 private:
  OpenStatus OpenWith(const char* name, OpenMode mode, bool shared);
#ifdef _WIN32
  void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
  int fd_ = -1;
  // The length fstat told at the open, until a write; -1 when unknown.
  std::int64_t length_ = -1;
  // Where the next read or write goes: pread/pwrite need no seek call.
  std::int64_t position_ = 0;
#endif
};
