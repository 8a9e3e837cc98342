// A FileAccess decorator that records every write with the offset it went
// to, so that the bytes an operation writes can be told field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "save/file.h"

// Keeps its own position because a write call carries no offset: after Seek(100), writes of 4 and
// 2 bytes are recorded as {100, 4} and {104, 2}.
class CountingFile final : public ForwardingFile {
 public:
  struct WriteRecord {
    std::int64_t offset;
    std::size_t size;
  };

  explicit CountingFile(FileAccess& inner) : ForwardingFile(inner) {}

  OpenStatus Open(const char* name, OpenMode mode) override {
    // Counted before the result is known, so failed opens are included.
    ++opens_;
    position_ = 0;
    return inner_.Open(name, mode);
  }
  bool Seek(std::int64_t offset) override {
    const bool ok = inner_.Seek(offset);
    if (ok) position_ = offset;
    return ok;
  }
  std::int64_t Read(void* buffer, std::size_t size) override {
    const std::int64_t got = inner_.Read(buffer, size);
    if (got > 0) {
      position_ += got;
      bytesRead_ += got;
    }
    return got;
  }
  bool Write(const void* buffer, std::size_t size) override {
    // Recorded before the inner write, so a failed write is listed as well, though it does not
    // move position_.
    writes_.push_back({position_, size});
    const bool ok = inner_.Write(buffer, size);
    if (ok) position_ += static_cast<std::int64_t>(size);
    return ok;
  }

  // Leaves position_ alone, since resetting the counts does not move the inner file.
  void Reset() {
    writes_.clear();
    opens_ = 0;
    bytesRead_ = 0;
  }
  const std::vector<WriteRecord>& writes() const { return writes_; }
  int opens() const { return opens_; }
  std::int64_t bytesRead() const { return bytesRead_; }

 private:
  std::int64_t position_ = 0;
  std::vector<WriteRecord> writes_;
  int opens_ = 0;
  std::int64_t bytesRead_ = 0;
};
