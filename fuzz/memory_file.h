// The platform seams held in memory: one party file whose opens and accesses
// fail as the fuzz input scripts, and a directory listing of names taken from
// the input. Both check that the core keeps to the seams' contracts.
// The listing is the fuzzers' own: it yields any name in the input's order,
// where a folder's search yields only names that match, sorted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "save/directory.h"
#include "save/file.h"
#include "testsupport/memory_folder.h"

// Takes the fuzz input from the front; zeros once it is used up.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Signed() { return static_cast<std::int8_t>(Byte()); }
  std::uint32_t Word() {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= std::uint32_t{Byte()} << (8 * i);
    return word;
  }
  // A length byte (modulo limit + 1), then that many bytes.
  std::string Text(std::size_t limit);
  std::vector<std::uint8_t> Rest();

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Which calls fail. Counters run over the whole input, from 1; 0 is never.
struct FaultScript {
  std::uint32_t openFails = 0;  // bit n % 32: the n-th open (from 0) fails
  // Bit n % 8 of each says why such an open fails: neither, the file is
  // missing (kMissing) when missing says so, else the disk or the network
  // failed (kFailed); inUse, another program holds it; refused, it is
  // marked read-only (kReadOnly for a write mode; then a read opens); both,
  // the system refuses it (kAccessDenied).
  std::uint8_t inUse = 0;
  std::uint8_t refused = 0;
  std::uint8_t missing = 0;
  std::uint8_t failLengthAt = 0;
  std::uint8_t failSeekAt = 0;
  std::uint8_t failReadAt = 0;   // delivers -1
  std::uint8_t shortReadAt = 0;  // delivers one byte fewer than it could
  std::uint8_t failWriteAt = 0;  // writes half the bytes, then reports failure
};

// The header that both party harnesses start with: 13 bytes.
struct FuzzSetup {
  FaultScript faults;
  int names = 0;       // how many names the input holds, 0..7
  bool crowd = false;  // then 140 more, beyond what the catalogue keeps
};
FuzzSetup ReadSetup(ByteReader& in);
// Each name: a length byte (bit 7: stretched to 600 bytes, beyond a text
// field), then its bytes.
std::vector<std::string> ReadNames(ByteReader& in, const FuzzSetup& setup);

// One open of the file and what happened until the next.
struct Session {
  std::string name;
  OpenMode mode;
  OpenStatus status;
  bool lengthFailed = false;
  bool faulted = false;  // any fault after the open, Length's included
};

// The one party file of a MemoryFolder under every name the core opens, its
// opens failing as the script says and its accesses as the folder is armed
// to; the folder's contract checks abort at the call that breaks them.
class MemoryFile final : public ForwardingFile {
 public:
  // writable false: any Write aborts, for the harness of the reads.
  MemoryFile(MemoryFolder& folder, std::vector<std::uint8_t> bytes, const FaultScript& faults,
             bool writable);

  OpenStatus Open(const char* name, OpenMode mode) override;
  std::int64_t Length() override;
  bool Seek(std::int64_t offset) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;

  // A write behind the end lengthens bytes(), as a real file would grow.
  const std::vector<std::uint8_t>& bytes() const;
  const std::vector<Session>& sessions() const { return sessions_; }
  // [begin, end) of each write since the last ClearLog.
  const std::vector<std::pair<std::int64_t, std::int64_t>>& written() const { return written_; }
  void ClearLog() {
    sessions_.clear();
    written_.clear();
  }

 private:
  void Checked();

  MemoryFolder& folder_;
  FaultScript faults_;
  bool writable_;
  std::int64_t position_ = 0;  // the folder's, followed for the log of writes
  int opens_ = 0;
  int writes_ = 0;
  std::vector<Session> sessions_;
  std::vector<std::pair<std::int64_t, std::int64_t>> written_;
};

// Lists the names from first on: a rebuild after files were removed.
class ListedNames final : public DirectoryLister {
 public:
  explicit ListedNames(std::vector<std::string> names) : names_(std::move(names)) {}
  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override;

  void ListFrom(std::size_t first) { first_ = first < names_.size() ? first : names_.size(); }
  std::size_t count() const { return names_.size() - first_; }
  const std::string& name(std::size_t i) const { return names_[first_ + i]; }
  std::size_t visited() const { return visited_; }

 private:
  std::vector<std::string> names_;
  std::size_t first_ = 0;
  std::size_t visited_ = 0;
};
