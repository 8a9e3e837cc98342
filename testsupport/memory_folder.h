// A save folder held in memory, for the tests: the file and directory seams
// over named files and folders. Its opens fail as a real folder's do (a file
// in use, marked read-only, refused, missing, a folder), and on request a
// length, a seek or a read fails, a read comes short, a write fails after
// part of its bytes or a listing fails. It counts what the core did to it, and every call the
// seams' contracts do not allow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "save/directory.h"
#include "save/file.h"

class MemoryFolder final : public FileAccess, public DirectoryLister {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Why an existing file refuses an open.
  enum class Lock {
    kNone,
    kInUse,         // another program holds it open: every mode
    kReadOnly,      // marked read-only: the write modes only
    kAccessDenied,  // the system refuses it: every mode
  };

  // A file or a folder under name, in place of whatever the name held; a
  // new file has no lock.
  void PutFile(const std::string& name, Bytes bytes);
  void PutFolder(const std::string& name);
  void Remove(const std::string& name);
  // Only a file takes a lock.
  void SetLock(const std::string& name, Lock lock);

  // Null for a folder or a name the folder lacks.
  const Bytes* File(const std::string& name) const;
  bool IsFolder(const std::string& name) const;
  // Every name, files and folders alike, in std::string order.
  std::vector<std::string> Names() const;
  // Every name with what it holds, in the same order.
  struct Entry {
    bool folder = false;
    Bytes bytes;
  };
  std::map<std::string, Entry> Entries() const;

  // The n-th read (or write, Length, Seek) from now on, counted from 1,
  // fails. A failing write first writes its first part bytes, never all of
  // them; a failing seek leaves the position. The n-th read of ShortRead
  // delivers one byte fewer than it could, and nothing when it could
  // deliver nothing (then no fault fires); armed both ways, a read fails.
  void FailRead(int n);
  void ShortRead(int n);
  void FailWrite(int n, std::size_t part);
  void FailLength(int n);
  void FailSeek(int n);
  // The next n listings fail, each after visiting at most its first after
  // matches (0: at the start), as a folder that cannot be read.
  void FailListing(int n, int after = 0);
  void Disarm();

  // Since ResetCounts: opens asked for, Write calls (failed ones too),
  // whether an armed fault fired, inside a listing (a failed listing too) or
  // outside, and whether a write's did.
  void ResetCounts();
  int opens() const { return opens_; }
  int writes() const { return writes_; }
  bool fired() const { return fired_; }
  bool firedInListing() const { return firedInListing_; }
  bool writeFired() const { return writeFired_; }
  // Calls against the contracts since the folder was made: an access with no
  // file open, a read of a file opened for writing only or a write of one
  // opened for reading, an open while one is open, a seek before the start.
  int misuses() const { return misuses_; }

  OpenStatus Open(const char* name, OpenMode mode) override;
  std::int64_t Length() override;
  bool Seek(std::int64_t offset) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  // The names that match pattern as the Windows search does, each with its
  // size and the tick of its last change ('?' is one
  // character, a Shift-JIS pair too; case ignored: search_pattern.h), in the
  // order of the POSIX lister: case folded first, then byte by byte.
  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override;

 private:
  struct Node {
    bool folder = false;
    Bytes bytes;
    Lock lock = Lock::kNone;
    std::uint64_t lastWrite = 0;  // the folder's clock at its last change
  };

  Bytes* OpenBytes();
  void Fire();

  std::map<std::string, Node> nodes_;
  std::uint64_t clock_ = 0;  // one tick per change of any file
  bool open_ = false;
  std::string openName_;
  OpenMode mode_ = OpenMode::kRead;
  std::int64_t position_ = 0;
  bool listing_ = false;

  int readCountdown_ = 0;  // 0: no read fault armed
  int shortCountdown_ = 0;
  int writeCountdown_ = 0;
  int lengthCountdown_ = 0;
  int seekCountdown_ = 0;
  std::size_t writePart_ = 0;
  int failedListings_ = 0;  // listings still to fail
  int listingFailsAfter_ = 0;

  int opens_ = 0;
  int writes_ = 0;
  bool fired_ = false;
  bool firedInListing_ = false;
  bool writeFired_ = false;
  int misuses_ = 0;
};
