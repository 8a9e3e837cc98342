// A file's length and a sum over its bytes by position: equal fingerprints
// mean, beyond reasonable doubt, equal files. Because the sum adds one term
// per byte, the terms of a few known bytes can be taken out or put in
// without reading the file again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/file.h"
#include "save/outcome.h"

struct Fingerprint {
  std::int64_t length = -1;  // -1: none taken
  std::uint64_t sum = 0;

  bool operator==(const Fingerprint& other) const {
    return length == other.length && sum == other.sum;
  }
  bool operator!=(const Fingerprint& other) const { return !(*this == other); }
};

// The term of one byte at one position.
std::uint64_t ByteTerm(std::int64_t position, std::uint8_t byte);
// The terms of size bytes from position on.
std::uint64_t BytesTerm(std::int64_t position, const std::uint8_t* bytes, std::size_t size);

// Calls back with each run of the open file's bytes, from its start; then
// leaves the position undefined. False when the file could not be read whole.
class ByteRuns {
 public:
  virtual ~ByteRuns() = default;
  virtual void Run(std::int64_t position, const std::uint8_t* bytes, std::size_t size) = 0;
};
bool ReadWhole(FileAccess& file, std::int64_t length, ByteRuns& runs);

// The fingerprint of the open file.
bool TakeFingerprint(FileAccess& file, Fingerprint& fingerprint);
// Opens the party file (for reading unless mode says otherwise), takes its
// fingerprint and closes it.
Outcome ReadFingerprint(FileAccess& file, const char* name, Fingerprint& fingerprint,
                        OpenMode mode = OpenMode::kRead);
