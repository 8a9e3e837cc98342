/*
 * Turns fuzz input into file names, a fault script and an in-memory file that fails on cue.
 * ReadSetup comes before ReadNames, which needs its counts. MemoryFile arms the folder's length,
 * seek and read faults once, decides open and write faults call by call, and logs sessions and
 * written ranges. Broken contracts abort through FUZZ_CHECK.
 */
#include "fuzz/memory_file.h"

#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_check.h"

// The first byte gives a length from 0 to limit: 9 with limit 4 gives 9 % 5 = 4. The text is
// shorter when the input runs out.
std::string ByteReader::Text(std::size_t limit) {
  const std::size_t length = Byte() % (limit + 1);
  std::string text;
  for (std::size_t i = 0; i < length && at_ < size_; ++i) text += static_cast<char>(Byte());
  return text;
}

std::vector<std::uint8_t> ByteReader::Rest() {
  std::vector<std::uint8_t> rest(data_ + at_, data_ + size_);
  // Nothing is left afterwards, so a second call returns an empty vector.
  at_ = size_;
  return rest;
}

// The order of the reads is the input format; moving one changes what every saved input means. In
// the first byte, 0x85 asks for 5 names and the crowd.
FuzzSetup ReadSetup(ByteReader& in) {
  FuzzSetup setup;
  const std::uint8_t names = in.Byte();
  setup.names = names & 7;
  setup.crowd = (names & 0x80) != 0;
  setup.faults.openFails = in.Word();
  setup.faults.inUse = in.Byte();
  setup.faults.refused = in.Byte();
  setup.faults.failLengthAt = in.Byte();
  setup.faults.failSeekAt = in.Byte();
  setup.faults.failReadAt = in.Byte();
  setup.faults.shortReadAt = in.Byte();
  setup.faults.failWriteAt = in.Byte();
  setup.faults.missing = in.Byte();
  return setup;
}

std::vector<std::string> ReadNames(ByteReader& in, const FuzzSetup& setup) {
  std::vector<std::string> names;
  for (int i = 0; i < setup.names; ++i) {
    const std::uint8_t head = in.Byte();
    std::string name;
    for (int k = 0; k < (head & 0x7F); ++k) name += static_cast<char>(in.Byte());
    // The high bit repeats the name until it has at least 600 characters: a 7-character name ends
    // at 602. An empty unit would never end the loop, hence "p".
    if (head & 0x80) {
      const std::string unit = name.empty() ? std::string("p") : name;
      while (name.size() < 600) name += unit;
    }
    names.push_back(name);
  }
  if (setup.crowd) {
    for (int i = 0; i < 140; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "party%03d.dat", i);
      names.push_back(name);
    }
  }
  return names;
}

namespace {
constexpr char kFileName[] = "party.dat";
}

MemoryFile::MemoryFile(MemoryFolder& folder, std::vector<std::uint8_t> bytes,
                       const FaultScript& faults, bool writable)
    : ForwardingFile(folder), folder_(folder), faults_(faults), writable_(writable) {
  folder_.PutFile(kFileName, std::move(bytes));
  folder_.FailLength(faults_.failLengthAt);
  folder_.FailSeek(faults_.failSeekAt);
  folder_.FailRead(faults_.failReadAt);
  folder_.ShortRead(faults_.shortReadAt);
}

const std::vector<std::uint8_t>& MemoryFile::bytes() const { return *folder_.File(kFileName); }

// After each access: no call against the contracts, and whether an armed
// fault fired in this open.
void MemoryFile::Checked() {
  FUZZ_CHECK(folder_.misuses() == 0);
  FUZZ_CHECK(!sessions_.empty());
  if (folder_.fired()) sessions_.back().faulted = true;
}

OpenStatus MemoryFile::Open(const char* name, OpenMode mode) {
  // An operation closes the file before it opens it again.
  FUZZ_CHECK(!folder_.IsOpen());
  FUZZ_CHECK(name != nullptr);
  const int n = opens_++;
  MemoryFolder::Lock lock = MemoryFolder::Lock::kNone;
  OpenStatus status = OpenStatus::kOk;  // kOk: the folder answers
  // Open number n, counted from 0, takes bit n % 32 here and bit n % 8 of the other masks. For n =
  // 9 those are bits 9 and 1. The other masks matter only when this bit is set.
  if ((faults_.openFails >> (n % 32)) & 1) {
    const bool inUse = (faults_.inUse >> (n % 8)) & 1;
    const bool refused = (faults_.refused >> (n % 8)) & 1;
    const bool missing = (faults_.missing >> (n % 8)) & 1;
    if (refused) {
      // Marked read-only, a read opens.
      lock = inUse ? MemoryFolder::Lock::kAccessDenied : MemoryFolder::Lock::kReadOnly;
    } else if (inUse) {
      lock = MemoryFolder::Lock::kInUse;
    } else {
      // Gone since the listing, or the disk or the network failed.
      status = missing ? OpenStatus::kMissing : OpenStatus::kFailed;
    }
  }
  // Set on every open, even to kNone, so that the lock of an earlier open does not linger.
  folder_.SetLock(kFileName, lock);
  folder_.ResetCounts();
  if (status == OpenStatus::kOk) status = folder_.Open(kFileName, mode);
  // Failed opens are logged too, under the caller's name, although the folder always opens
  // kFileName.
  sessions_.push_back({name, mode, status});
  position_ = 0;
  return status;
}

std::int64_t MemoryFile::Length() {
  const std::int64_t length = folder_.Length();
  Checked();
  if (length < 0) sessions_.back().lengthFailed = true;
  return length;
}

bool MemoryFile::Seek(std::int64_t offset) {
  // Every position of the layout is a fixed offset from the start: the
  // folder counts one before it as a misuse.
  const bool done = folder_.Seek(offset);
  Checked();
  if (done) position_ = offset;
  return done;
}

std::int64_t MemoryFile::Read(void* buffer, std::size_t size) {
  const std::int64_t got = folder_.Read(buffer, size);
  Checked();
  if (got > 0) position_ += got;
  return got;
}

bool MemoryFile::Write(const void* buffer, std::size_t size) {
  // The reads must never write.
  FUZZ_CHECK(writable_);
  // The scripted write stores half its bytes, then reports failure.
  if (++writes_ == faults_.failWriteAt) folder_.FailWrite(1, size / 2);
  const bool complete = folder_.Write(buffer, size);
  Checked();
  // A failed write counts the half that was stored: 10 bytes at position 100 log the range 100 to
  // 105, end excluded, and the position moves to 105.
  const std::int64_t count = static_cast<std::int64_t>(complete ? size : size / 2);
  if (count > 0) written_.emplace_back(position_, position_ + count);
  position_ += count;
  return complete;
}

ListResult ListedNames::ForEachMatch(const char* pattern, Visitor& visitor) {
  FUZZ_CHECK(std::strcmp(pattern, "party???.dat") == 0);
  visited_ = 0;
  for (std::size_t i = first_; i < names_.size(); ++i) {
    // Counted before the visit, so the entry at which the visitor stops is included. Stopping
    // early still returns kListed.
    ++visited_;
    // No stamp: every listing reads each file.
    if (!visitor.Visit(names_[i].c_str(), EntryStamp())) break;
  }
  return ListResult::kListed;
}
