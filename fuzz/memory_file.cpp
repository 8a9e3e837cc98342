#include "fuzz/memory_file.h"

#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_check.h"

std::string ByteReader::Text(std::size_t limit) {
  const std::size_t length = Byte() % (limit + 1);
  std::string text;
  for (std::size_t i = 0; i < length && at_ < size_; ++i) text += static_cast<char>(Byte());
  return text;
}

std::vector<std::uint8_t> ByteReader::Rest() {
  std::vector<std::uint8_t> rest(data_ + at_, data_ + size_);
  at_ = size_;
  return rest;
}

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

void MemoryFile::Fault() {
  FUZZ_CHECK(!sessions_.empty());
  sessions_.back().faulted = true;
}

OpenStatus MemoryFile::Open(const char* name, OpenMode mode) {
  // An operation closes the file before it opens it again.
  FUZZ_CHECK(!open_);
  FUZZ_CHECK(name != nullptr);
  const int n = opens_++;
  OpenStatus status = OpenStatus::kOk;
  if ((faults_.openFails >> (n % 32)) & 1) {
    const bool inUse = (faults_.inUse >> (n % 8)) & 1;
    const bool refused = (faults_.refused >> (n % 8)) & 1;
    const bool missing = (faults_.missing >> (n % 8)) & 1;
    if (!refused) {
      status = inUse ? OpenStatus::kInUse : missing ? OpenStatus::kMissing : OpenStatus::kFailed;
    } else if (inUse) {
      status = OpenStatus::kAccessDenied;
    } else if (mode != OpenMode::kRead) {
      status = OpenStatus::kReadOnly;
    }
  }
  sessions_.push_back({name, mode, status});
  open_ = status == OpenStatus::kOk;
  mode_ = mode;
  position_ = 0;
  return status;
}

std::int64_t MemoryFile::Length() {
  FUZZ_CHECK(open_);
  if (++lengths_ == faults_.failLengthAt) {
    Fault();
    sessions_.back().lengthFailed = true;
    return -1;
  }
  return static_cast<std::int64_t>(bytes_.size());
}

bool MemoryFile::Seek(std::int64_t offset) {
  FUZZ_CHECK(open_);
  // Every position of the layout is a fixed offset from the start.
  FUZZ_CHECK(offset >= 0);
  if (++seeks_ == faults_.failSeekAt) {
    Fault();
    return false;
  }
  position_ = offset;
  return true;
}

std::int64_t MemoryFile::Read(void* buffer, std::size_t size) {
  FUZZ_CHECK(open_);
  FUZZ_CHECK(mode_ != OpenMode::kWrite);
  if (++reads_ == faults_.failReadAt) {
    Fault();
    return -1;
  }
  const std::int64_t end = static_cast<std::int64_t>(bytes_.size());
  std::size_t count = position_ < end ? static_cast<std::size_t>(end - position_) : 0;
  if (count > size) count = size;
  if (reads_ == faults_.shortReadAt && count > 0) {
    Fault();
    --count;
  }
  if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += static_cast<std::int64_t>(count);
  return static_cast<std::int64_t>(count);
}

bool MemoryFile::Write(const void* buffer, std::size_t size) {
  // The reads must never write.
  FUZZ_CHECK(writable_);
  FUZZ_CHECK(open_);
  FUZZ_CHECK(mode_ != OpenMode::kRead);
  std::size_t count = size;
  bool complete = true;
  if (++writes_ == faults_.failWriteAt) {
    Fault();
    count = size / 2;
    complete = false;
  }
  if (count == 0) return complete;
  const std::size_t end = static_cast<std::size_t>(position_) + count;
  if (end > bytes_.size()) bytes_.resize(end, 0);
  std::memcpy(bytes_.data() + position_, buffer, count);
  written_.emplace_back(position_, static_cast<std::int64_t>(end));
  position_ = static_cast<std::int64_t>(end);
  return complete;
}

void ListedNames::ForEachMatch(const char* pattern, Visitor& visitor) {
  FUZZ_CHECK(std::strcmp(pattern, "party???.dat") == 0);
  visited_ = 0;
  for (std::size_t i = first_; i < names_.size(); ++i) {
    ++visited_;
    // No stamp: every listing reads each file.
    if (!visitor.Visit(names_[i].c_str(), EntryStamp())) break;
  }
}
