// Shared helpers of the save tests: a probing FileAccess and the held editor
// state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/file.h"
#include "save/roster.h"
#include "save/stage.h"
#include "testsupport/party_offsets.h"
#include "testsupport/same_state.h"
#include "testsupport/temp_folder.h"

using Bytes = std::vector<std::uint8_t>;

// The tests check the core against positions written down apart from it.
using namespace expected_layout;

inline constexpr char kPartyName[] = "party001.dat";

Bytes RandomBytes(std::size_t size, std::uint32_t seed);
void WriteFileBytes(const char* name, const Bytes& bytes);
Bytes ReadFileBytes(const char* name);
void Put(Bytes& bytes, std::int64_t offset, const Bytes& values);

// The 16-byte name field as a write must leave it.
Bytes NameField(const char* name);
// A stored skill: r,0,0,0, or four 255s for no skill.
Bytes SkillBytes(int value);

// One read or write, with the offset of the seek right before it (-1 when
// there was none).
struct Access {
  char kind;  // 'r' or 'w'
  std::int64_t offset;
  std::size_t size;
  bool operator==(const Access& other) const {
    return kind == other.kind && offset == other.offset && size == other.size;
  }
};
void PrintTo(const Access& access, std::ostream* os);

// Wraps a real file: records opens and accesses, refuses write modes (a
// stand-in for a read-only file, which still opens for writing as root under
// Wine), fails every open as a disk that is not ready would (kFailed), and
// fails the n-th seek, read or write (counted from 1; 0 never).
struct ProbeFaults {
  bool refuseWrite = false;
  bool failOpen = false;
  bool failLength = false;
  int failSeekAt = 0;
  int failReadAt = 0;
  int failWriteAt = 0;
};

class ProbeFile final : public ForwardingFile, public ProbeFaults {
 public:
  explicit ProbeFile(FileAccess& inner) : ForwardingFile(inner) {}

  std::vector<OpenMode> opens;
  std::vector<Access> accesses;
  std::vector<Access> Writes() const;

  OpenStatus Open(const char* name, OpenMode mode) override;
  std::int64_t Length() override;
  bool Seek(std::int64_t offset) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;

 private:
  std::int64_t seekedTo_ = -1;
  int seeks_ = 0;
  int reads_ = 0;
  int writes_ = 0;
};

// SameHeld of testsupport/same_state.h, and the upper skill bytes too, which
// its SameRecord leaves out.
bool SameUpperBytes(const MemberRecord& a, const MemberRecord& b);
bool SameHeldAll(const HeldState& a, const HeldState& b);

// A held state whose catalogue names kPartyName as its only entry; the other
// values are set apart from what the test files hold, so that a change shows.
std::unique_ptr<HeldState> MakeHeldState();
