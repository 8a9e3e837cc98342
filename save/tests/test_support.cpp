/*
 * Makes the byte strings, files and editor state the save tests work with, and logs what reaches a
 * wrapped file. The probe logs an open, read or write before it decides whether to fail it, so a
 * refused call is in the log too. A successful seek leaves its offset for the next read or write,
 * which takes it and clears it. The counters behind the n-th faults run across opens and are not
 * reset.
 */
#include "test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "save/party_io.h"

// The engine's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// platform.
Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() & 0xFF);
  return bytes;
}

void WriteFileBytes(const char* name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + name);
}

Bytes ReadFileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + name);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites in place and does not grow bytes: offset plus the size of values must not pass the
// end.
void Put(Bytes& bytes, std::int64_t offset, const Bytes& values) {
  std::copy(values.begin(), values.end(), bytes.begin() + offset);
}

Bytes NameField(const char* name) {
  Bytes field(16, 0);
  // The terminator is not copied: "abc" gives three letters and 13 zeros, and 16 letters fill the
  // field. A longer name would run past it.
  std::memcpy(field.data(), name, std::strlen(name));
  return field;
}

Bytes SkillBytes(int value) {
  if (value == 255) return {255, 255, 255, 255};
  return {static_cast<std::uint8_t>(value), 0, 0, 0};
}

void PrintTo(const Access& access, std::ostream* os) {
  *os << access.kind << '@' << access.offset << '+' << access.size;
}

std::vector<Access> ProbeFile::Writes() const {
  std::vector<Access> writes;
  for (const Access& access : accesses) {
    if (access.kind == 'w') writes.push_back(access);
  }
  return writes;
}

OpenStatus ProbeFile::Open(const char* name, OpenMode mode) {
  opens.push_back(mode);
  // A seek made before this open must not be credited to the first access after it.
  seekedTo_ = -1;
  if (failOpen || (refuseWrite && mode != OpenMode::kRead)) return OpenStatus::kFailed;
  return inner_.Open(name, mode);
}

std::int64_t ProbeFile::Length() { return failLength ? -1 : inner_.Length(); }

bool ProbeFile::Seek(std::int64_t offset) {
  seekedTo_ = -1;
  // Counted before the test, so the first seek is 1 and a failSeekAt of 0 matches none. A seek
  // failed here does not reach the inner file.
  if (++seeks_ == failSeekAt || !inner_.Seek(offset)) return false;
  seekedTo_ = offset;
  return true;
}

std::int64_t ProbeFile::Read(void* buffer, std::size_t size) {
  // The size is the one asked for, not what the read delivers.
  accesses.push_back({'r', seekedTo_, size});
  seekedTo_ = -1;
  if (++reads_ == failReadAt) return -1;
  return inner_.Read(buffer, size);
}

bool ProbeFile::Write(const void* buffer, std::size_t size) {
  accesses.push_back({'w', seekedTo_, size});
  seekedTo_ = -1;
  // Fails before the inner file is touched, so none of the bytes arrive.
  if (++writes_ == failWriteAt) return false;
  return inner_.Write(buffer, size);
}

bool SameUpperBytes(const MemberRecord& a, const MemberRecord& b) {
  return std::memcmp(a.skillUpper, b.skillUpper, sizeof a.skillUpper) == 0;
}

bool SameHeldAll(const HeldState& a, const HeldState& b) {
  if (!SameHeld(a, b)) return false;
  for (int s = 0; s < kMemberSlotCount; ++s) {
    if (!SameUpperBytes(a.roster.members[s], b.roster.members[s])) return false;
  }
  return true;
}

std::unique_ptr<HeldState> MakeHeldState() {
  auto held = std::make_unique<HeldState>();
  held->catalogue.count = 1;
  CopyText(held->catalogue.fileNames[0], kVocabularyRowSize, kPartyName);
  held->catalogue.currentStage = 222;
  CopyText(held->catalogue.stageNames[0], kVocabularyRowSize, "held stage");
  held->basic = {-7, -8, -9};
  held->roster.count = -1;
  for (int s = 0; s < kMemberSlotCount; ++s) {
    MemberRecord& member = held->roster.members[s];
    // Slots count up from 200, so that two members changing places would show.
    member.character = static_cast<std::uint8_t>(200 + s);
    CopyText(member.name, kVocabularyRowSize, "held name");
    member.classIndex = 111;
    member.attribute = 112;
    member.level = 113;
    member.movement = 114;
    member.jump = 115;
    for (std::uint8_t& skill : member.skills) skill = 116;
    for (auto& upper : member.skillUpper) {
      for (std::uint8_t& byte : upper) byte = 117;
    }
  }
  return held;
}
