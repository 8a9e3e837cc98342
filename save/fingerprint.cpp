/*
 * Boils an open file down to its length and a wrapping 64-bit sum of terms, one for each byte at
 * its position. ReadWhole hands the file on in runs, Summer adds up the terms of each run, and
 * TakeFingerprint joins the sum to the length; ReadFingerprint puts an open and a close around
 * that. The caller's fingerprint changes only when the whole file was read.
 */
#include "save/fingerprint.h"

#include "save/party_io.h"

// The byte fills the low eight bits below the position: position 2 with byte 5 packs to 517,
// position 5 with byte 2 to 1282.
std::uint64_t ByteTerm(std::int64_t position, std::uint8_t byte) {
  // splitmix64's finaliser over position and byte: every bit of both reaches
  // every bit of the term.
  std::uint64_t z = (static_cast<std::uint64_t>(position) << 8 | byte) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t BytesTerm(std::int64_t position, const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) {
    sum += ByteTerm(position + static_cast<std::int64_t>(i), bytes[i]);
  }
  return sum;
}

bool ReadWhole(FileAccess& file, std::int64_t length, ByteRuns& runs) {
  if (length < 0 || !file.Seek(0)) return false;
  std::uint8_t buffer[4096];
  std::int64_t at = 0;
  while (at < length) {
    const std::int64_t left = length - at;
    const std::size_t want = left < static_cast<std::int64_t>(sizeof buffer)
                                 ? static_cast<std::size_t>(left)
                                 : sizeof buffer;
    const std::int64_t got = file.Read(buffer, want);
    // A read may return less than was asked, and the loop goes on from there; zero means the file
    // ended before length.
    if (got <= 0 || got > static_cast<std::int64_t>(want)) return false;
    runs.Run(at, buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return true;
}

namespace {

class Summer final : public ByteRuns {
 public:
  void Run(std::int64_t position, const std::uint8_t* bytes, std::size_t size) override {
    sum += BytesTerm(position, bytes, size);
  }
  std::uint64_t sum = 0;
};

}  // namespace

bool TakeFingerprint(FileAccess& file, Fingerprint& fingerprint) {
  const std::int64_t length = file.Length();
  Summer summer;
  if (!ReadWhole(file, length, summer)) return false;
  fingerprint.length = length;
  fingerprint.sum = summer.sum;
  return true;
}

Outcome ReadFingerprint(FileAccess& file, const char* name, Fingerprint& fingerprint,
                        OpenMode mode) {
  const Outcome opened = OpenPartyFile(file, name, mode);
  if (opened != Outcome::kDone) return opened;
  Fingerprint taken;
  if (!TakeFingerprint(file, taken)) return CloseWith(file, Outcome::kIoFailed);
  file.Close();
  fingerprint = taken;
  return Outcome::kDone;
}
